/*
 * Parses JSON text into output state, output capabilities, screens, recording state and the camera
 * install state. Most readers are tables of keys and storing lambdas run by read_record, and the
 * output state is put together from the frame share, display, NDI and camera readers. The install
 * state is read by hand, because it may be either a bare string or an object with one key. The
 * public functions run their reader through read_document, which turns a thrown ReadFailure into
 * an error result.
 */
#include <array>
#include <limits>

#include "document_reading.h"
#include "ov_core/json/record.h"
#include "ov_host/output_documents.h"

namespace ov_host::media {
namespace {

using ov_core::json::Field;
using ov_core::json::JsonReader;
using ov_core::json::Positional;
using ov_core::json::Token;

// This and the two tables below turn names into enum values by position, so each has to keep the
// order of its enum. "Ndi", for one, is at index 1 and is cast to the OutputKind with value 1.
constexpr std::array<std::string_view, 4> kKindNames{"FrameShare", "Ndi", "VirtualCamera", "Display"};
constexpr std::array<std::string_view, 3> kFitNames{"Fit", "Fill", "Stretch"};
constexpr std::array<std::string_view, 7> kInstallNames{"Unavailable", "NotInstalled",       "Installing", "NeedsApproval",
                                                        "MoveToApplications", "Installed", "Failed"};
// Zero-based position of "Failed" in kInstallNames. It has to move with that entry, since
// read_install uses it to tell which variant carries a message.
constexpr std::size_t kFailed = 6;

constexpr std::uint64_t kU64 = std::numeric_limits<std::uint64_t>::max();
// Given as the limit for the output height, so that the narrowing cast to 32 bits in read_state
// loses nothing: 4294967295 is the largest value let through.
constexpr std::uint64_t kU32 = std::numeric_limits<std::uint32_t>::max();

// Shared by the display and camera records, so both know the same fit names.
OutputFit read_fit(JsonReader& in) { return static_cast<OutputFit>(ov_core::json::read_unit_variant(in, kFitNames)); }

FrameShareState read_frame_share(JsonReader& in) {
  using R = FrameShareState;
  static constexpr std::array<Field<R>, 2> kFields{{
      {"enabled", true, [](JsonReader& in, R& r) { r.enabled = in.read_bool(); }},
      {"has_clients", true, [](JsonReader& in, R& r) { r.has_clients = in.read_bool(); }},
  }};
  return ov_core::json::read_record(in, kFields, "struct FrameShareState", Positional::accepted);
}

DisplayState read_display(JsonReader& in) {
  using R = DisplayState;
  static constexpr std::array<Field<R>, 4> kFields{{
      {"enabled", true, [](JsonReader& in, R& r) { r.enabled = in.read_bool(); }},
      {"screen_id", true, [](JsonReader& in, R& r) { r.screen_id = in.read_string(); }},
      {"active_screen_id", true, [](JsonReader& in, R& r) { r.active_screen_id = in.read_string(); }},
      {"fit", true, [](JsonReader& in, R& r) { r.fit = read_fit(in); }},
  }};
  return ov_core::json::read_record(in, kFields, "struct DisplayState", Positional::accepted);
}

NdiState read_ndi(JsonReader& in) {
  using R = NdiState;
  static constexpr std::array<Field<R>, 5> kFields{{
      {"enabled", true, [](JsonReader& in, R& r) { r.enabled = in.read_bool(); }},
      {"name", true, [](JsonReader& in, R& r) { r.name = in.read_string(); }},
      {"connections", true, [](JsonReader& in, R& r) { r.connections = in.read_unsigned(kU64, "u64"); }},
      {"on_program", true, [](JsonReader& in, R& r) { r.on_program = in.read_bool(); }},
      {"problem", false, [](JsonReader& in, R& r) { r.problem = in.read_string(); }},
  }};
  return ov_core::json::read_record(in, kFields, "struct NdiState", Positional::accepted);
}

CameraState read_camera(JsonReader& in) {
  using R = CameraState;
  static constexpr std::array<Field<R>, 4> kFields{{
      {"enabled", true, [](JsonReader& in, R& r) { r.enabled = in.read_bool(); }},
      {"fit", true, [](JsonReader& in, R& r) { r.fit = read_fit(in); }},
      {"device_found", true, [](JsonReader& in, R& r) { r.device_found = in.read_bool(); }},
      {"connected", true, [](JsonReader& in, R& r) { r.connected = in.read_bool(); }},
  }};
  return ov_core::json::read_record(in, kFields, "struct CameraState", Positional::accepted);
}

// The four nested readers work on the same JsonReader and leave it just after their own value, so
// a fault inside one of them ends the read of the whole state.
OutputState read_state(JsonReader& in) {
  using R = OutputState;
  // The size counts the entries, so it has to go up with each new key; extra entries do not
  // compile.
  static constexpr std::array<Field<R>, 6> kFields{{
      {"frame_share", true, [](JsonReader& in, R& r) { r.frame_share = read_frame_share(in); }},
      {"display", true, [](JsonReader& in, R& r) { r.display = read_display(in); }},
      {"ndi", true, [](JsonReader& in, R& r) { r.ndi = read_ndi(in); }},
      {"camera", true, [](JsonReader& in, R& r) { r.camera = read_camera(in); }},
      {"height", true,
       [](JsonReader& in, R& r) { r.height = static_cast<std::uint32_t>(in.read_unsigned(kU32, "u32")); }},
      {"background_rendering", true, [](JsonReader& in, R& r) { r.background_rendering = in.read_bool(); }},
  }};
  return ov_core::json::read_record(in, kFields, "struct OutputState", Positional::accepted);
}

// The kind goes by its position in kKindNames, the availability by a plain flag. The caller reads
// a list of these and keeps whatever kinds the text gives, without adding absent ones.
OutputCapability read_capability(JsonReader& in) {
  using R = OutputCapability;
  static constexpr std::array<Field<R>, 2> kFields{{
      {"kind", true,
       [](JsonReader& in, R& r) { r.kind = static_cast<OutputKind>(ov_core::json::read_unit_variant(in, kKindNames)); }},
      {"available", true, [](JsonReader& in, R& r) { r.available = in.read_bool(); }},
  }};
  return ov_core::json::read_record(in, kFields, "struct OutputCapability", Positional::accepted);
}

Screen read_screen(JsonReader& in) {
  using R = Screen;
  static constexpr std::array<Field<R>, 8> kFields{{
      {"id", true, [](JsonReader& in, R& r) { r.id = in.read_string(); }},
      {"name", true, [](JsonReader& in, R& r) { r.name = in.read_string(); }},
      {"is_main", true, [](JsonReader& in, R& r) { r.is_main = in.read_bool(); }},
      {"x", true, [](JsonReader& in, R& r) { r.x = in.read_number(); }},
      {"y", true, [](JsonReader& in, R& r) { r.y = in.read_number(); }},
      {"width", true, [](JsonReader& in, R& r) { r.width = in.read_number(); }},
      {"height", true, [](JsonReader& in, R& r) { r.height = in.read_number(); }},
      {"scale", true, [](JsonReader& in, R& r) { r.scale = in.read_number(); }},
  }};
  return ov_core::json::read_record(in, kFields, "struct Screen", Positional::accepted);
}

RecordingState read_recording(JsonReader& in) {
  using R = RecordingState;
  static constexpr std::array<Field<R>, 7> kFields{{
      {"recording", true, [](JsonReader& in, R& r) { r.recording = in.read_bool(); }},
      {"finishing", true, [](JsonReader& in, R& r) { r.finishing = in.read_bool(); }},
      {"seconds", true, [](JsonReader& in, R& r) { r.seconds = in.read_number(); }},
      {"space_warning", false, [](JsonReader& in, R& r) { r.space_warning = in.read_string(); }},
      {"error", false, [](JsonReader& in, R& r) { r.error = in.read_string(); }},
      {"path", false, [](JsonReader& in, R& r) { r.path = in.read_string(); }},
      {"dropped_frames", true, [](JsonReader& in, R& r) { r.dropped_frames = in.read_unsigned(kU64, "u64"); }},
  }};
  return ov_core::json::read_record(in, kFields, "struct RecordingState", Positional::accepted);
}

// Finds the position of a name by exact, case-sensitive comparison; the caller casts it to Kind.
// There is no return after the loop, so this depends on fail never coming back.
std::size_t install_variant(JsonReader& in, const std::string& name) {
  for (std::size_t i = 0; i < kInstallNames.size(); ++i) {
    if (kInstallNames[i] == name) return i;
  }
  // Lists the known names for the message, each in backticks and with a comma before all but the
  // first: `Unavailable`, `NotInstalled` and so on. Built from the table, it stays right when a
  // name is added.
  std::string expected;
  for (std::size_t i = 0; i < kInstallNames.size(); ++i) {
    expected += (i > 0 ? ", `" : "`") + std::string(kInstallNames[i]) + "`";
  }
  in.fail("unknown variant `" + name + "`, expected one of " + expected);
}

// Takes two forms. A bare string such as "Installed" names a variant without content; an object
// with a single key gives the variant and its content, as in {"Failed":"no space"} or
// {"Installed":null}. The message stays empty for all variants but Failed.
CameraInstallState read_install(JsonReader& in) {
  using Kind = CameraInstallState::Kind;
  if (in.peek() == Token::string) {
    // Noted before read_string moves the reader on, so that the fault below points at the start of
    // the string and not past its end.
    const std::size_t at = in.position();
    const std::size_t index = install_variant(in, in.read_string());
    // Failed carries its text, so only the object form gives it.
    if (index == kFailed) in.fail_at(at, "invalid type: unit variant, expected newtype variant");
    return {static_cast<Kind>(index), {}};
  }
  in.begin_object("variant identifier");
  std::string name;
  // An empty object names no variant and fails here.
  if (!in.next_member(name)) in.fail("invalid value: map, expected map with a single key");
  const std::size_t index = install_variant(in, name);
  CameraInstallState state{static_cast<Kind>(index), {}};
  // The content has to be read according to the variant: a string for Failed, null for the others.
  // So {"Installed":"x"} is refused, as is {"Failed":null}.
  if (index == kFailed) {
    state.message = in.read_string();
  } else {
    in.read_null();
  }
  std::string other;
  // A second key is refused, even a repeat of the first. When there is none, this same call takes
  // the reader past the closing brace, which expect_end in read_document needs.
  if (in.next_member(other)) in.fail("invalid value: map, expected map with a single key");
  return state;
}

}  // namespace

ReadResult<OutputState> read_output_state(std::string_view text) { return read_document(text, read_state); }

ReadResult<std::vector<OutputCapability>> read_output_capabilities(std::string_view text) {
  // The lambda binds the element reader to read_list, as read_document passes its reader nothing
  // but the JsonReader.
  return read_document(text, [](JsonReader& in) { return ov_core::json::read_list<OutputCapability>(in, read_capability); });
}

ReadResult<std::vector<Screen>> read_screens(std::string_view text) {
  return read_document(text, [](JsonReader& in) { return ov_core::json::read_list<Screen>(in, read_screen); });
}

ReadResult<RecordingState> read_recording_state(std::string_view text) {
  return read_document(text, read_recording);
}

ReadResult<CameraInstallState> read_camera_install_state(std::string_view text) {
  return read_document(text, read_install);
}

}  // namespace ov_host::media
