/*
 * Parses JSON text into live sources, the live state and the list of screen sources. Each record
 * has a static table of keys and storing lambdas that read_record works through, and the state and
 * screen readers reuse the source reader for their nested values. The public functions hand one of
 * these readers to read_document, so a fault at any depth ends the whole read and comes back as an
 * error result, without a half-filled record.
 */
#include <array>
#include <limits>

#include "document_reading.h"
#include "ov_core/json/record.h"
#include "ov_host/media_documents.h"

namespace ov_host::media {
namespace {

using ov_core::json::Field;
using ov_core::json::JsonReader;
using ov_core::json::Positional;

// Indexes into this table are cast to LiveKind, so the order has to follow the enum's values:
// "Window" is at index 2 and becomes the enumerator with value 2. A new kind needs its name at the
// matching position.
constexpr std::array<std::string_view, 4> kKindNames{"Camera", "Display", "Window", "FrameShare"};

LiveSource read_source(JsonReader& in) {
  using R = LiveSource;
  static constexpr std::array<Field<R>, 4> kFields{{
      {"kind", true,
       [](JsonReader& in, R& r) {
         // The cast itself checks nothing; it depends on read_unit_variant giving back an index
         // into kKindNames.
         r.kind = static_cast<LiveKind>(ov_core::json::read_unit_variant(in, kKindNames));
       }},
      {"id", true, [](JsonReader& in, R& r) { r.id = in.read_string(); }},
      {"name", true, [](JsonReader& in, R& r) { r.name = in.read_string(); }},
      {"detail", true, [](JsonReader& in, R& r) { r.detail = in.read_string(); }},
  }};
  return ov_core::json::read_record(in, kFields, "struct LiveSource", Positional::accepted);
}

// Shared by the plain source list and the "sources" key of read_screens, so both take the same
// element form.
std::vector<LiveSource> read_sources(JsonReader& in) { return ov_core::json::read_list<LiveSource>(in, read_source); }

// Both sources go through read_source. has_source_b is stored as its own key says and is not
// derived from whether source_b was given.
LiveState read_state(JsonReader& in) {
  using R = LiveState;
  // The size has to be raised along with a new entry, as more entries than 16 do not compile.
  static constexpr std::array<Field<R>, 16> kFields{{
      {"live", true, [](JsonReader& in, R& r) { r.live = in.read_bool(); }},
      {"window_stalled", true, [](JsonReader& in, R& r) { r.window_stalled = in.read_bool(); }},
      {"has_source_b", true, [](JsonReader& in, R& r) { r.has_source_b = in.read_bool(); }},
      {"source_a", false, [](JsonReader& in, R& r) { r.source_a = read_source(in); }},
      {"source_b", false, [](JsonReader& in, R& r) { r.source_b = read_source(in); }},
      {"width", true, [](JsonReader& in, R& r) { r.width = in.read_number(); }},
      {"height", true, [](JsonReader& in, R& r) { r.height = in.read_number(); }},
      {"is_hdr", true, [](JsonReader& in, R& r) { r.is_hdr = in.read_bool(); }},
      {"latency_ms", true, [](JsonReader& in, R& r) { r.latency_ms = in.read_number(); }},
      {"latency_peak_ms", true, [](JsonReader& in, R& r) { r.latency_peak_ms = in.read_number(); }},
      {"arrival_ms", true, [](JsonReader& in, R& r) { r.arrival_ms = in.read_number(); }},
      {"latency_samples", true,
       [](JsonReader& in, R& r) { r.latency_samples = in.read_unsigned(std::numeric_limits<std::uint64_t>::max(), "u64"); }},
      {"flip", true, [](JsonReader& in, R& r) { r.flip = in.read_bool(); }},
      {"mirror", true, [](JsonReader& in, R& r) { r.mirror = in.read_bool(); }},
      {"ended", false, [](JsonReader& in, R& r) { r.ended = in.read_string(); }},
      {"source_b_ended", false, [](JsonReader& in, R& r) { r.source_b_ended = in.read_string(); }},
  }};
  return ov_core::json::read_record(in, kFields, "struct LiveState", Positional::accepted);
}

ScreenSourcesEvent read_screens(JsonReader& in) {
  using R = ScreenSourcesEvent;
  static constexpr std::array<Field<R>, 2> kFields{{
      {"sources", true, [](JsonReader& in, R& r) { r.sources = read_sources(in); }},
      {"error", false, [](JsonReader& in, R& r) { r.error = in.read_string(); }},
  }};
  // The name passed here is a plain string that differs from the C++ type, so renaming
  // ScreenSourcesEvent does not call for changing it.
  return ov_core::json::read_record(in, kFields, "struct NativeScreens", Positional::accepted);
}

}  // namespace

ReadResult<LiveSource> read_live_source(std::string_view text) { return read_document(text, read_source); }
ReadResult<std::vector<LiveSource>> read_live_sources(std::string_view text) {
  return read_document(text, read_sources);
}
ReadResult<LiveState> read_live_state(std::string_view text) { return read_document(text, read_state); }
ReadResult<ScreenSourcesEvent> read_screen_sources(std::string_view text) {
  return read_document(text, read_screens);
}

}  // namespace ov_host::media
