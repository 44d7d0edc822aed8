// The operations over the media facade: the analysed sound, live inputs,
// outputs and recording; the camera installer and the computer's services.
#include <string>

#include "ov_core/utf8.h"
#include "ov_host/media_documents.h"
#include "ov_host/output_documents.h"
#include "ov_host_native/native_host.h"

namespace ov_host_native {

using ov_host::HostError;
using ov_host::HostErrorKind;
namespace media = ov_host::media;

namespace {

// The decoder's own wording, with the index of the first byte that fails.
std::string utf8_error(std::string_view text) {
  // Steps over whole sequences until one has length 0, which marks a bad start. For two ASCII
  // letters followed by a bad byte, the index goes 0, 1, 2 and the message ends with 2.
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t length = ov_core::utf8::sequence_length(text, at);
    if (length == 0) break;
    at += length;
  }
  return "invalid utf-8 sequence from index " + std::to_string(at);
}

// Turns an engine JSON text into a typed record. The text argument is already copied by
// taken_text, so the reader works on memory this function owns. T is deduced from the reader,
// which is why callers name no type.
template <class T>
HostResult<T> snapshot(HostResult<std::string> text, media::ReadResult<T> (*read)(std::string_view)) {
  // An engine failure is passed on as it is, and the reader does not run.
  if (!text) return ov_core::err(text.error());
  auto record = read(*text);
  // Text that arrived but does not parse gets the media snapshot error, which keeps it apart from
  // a failed engine call.
  if (!record) return ov_core::err(media::invalid_media_snapshot(record.error()));
  return std::move(record).value();
}

}  // namespace

// For texts handed to the application as they are, with no JSON reader behind them to refuse bad
// bytes.
HostResult<std::string> NativeHost::utf8_text(ov_string text) const {
  auto copy = taken_text(text);
  // A failed copy skips this test and is returned below with its own error.
  if (copy && !ov_core::utf8::is_valid(*copy)) return ov_core::err(HostError{HostErrorKind::Internal, utf8_error(*copy)});
  return copy;
}

// ---- Sound ----

HostResult<ov_host::AudioState> NativeHost::audio_state() {
  return snapshot(taken_text(api_.audio_state_json(media_)), media::read_audio_state);
}

// An empty list is a success; an error means the text could not be had or read.
HostResult<std::vector<ov_host::AudioDevice>> NativeHost::audio_devices() {
  return snapshot(taken_text(api_.audio_devices_json(media_)), media::read_audio_devices);
}

HostResult<void> NativeHost::set_audio_device(const std::optional<std::string>& uid) {
  // No device is the empty text, never a null pointer with a length.
  const std::string text = uid.value_or(std::string());
  // The local string keeps the bytes alive until the engine call returns.
  return check(api_.set_audio_device(media_, text.c_str(), text.size()));
}

HostResult<void> NativeHost::configure_audio_analysis(double hit_sensitivity, double hit_gap, bool hits_gated,
                                                      bool wanted, const ov_host::Values& values) {
  ov_audio_analysis_config config{};
  // The record is zeroed and then states its own size, so a field not set here reaches the engine
  // as zero.
  config.size = sizeof config;
  config.sensitivity = hit_sensitivity;
  config.minimum_gap = hit_gap;
  config.baseline = hits_gated ? 1 : 0;
  config.fast_refresh = wanted ? 1 : 0;
  // Borrowed from the caller for the length of this call, as a pointer with a count and no
  // terminator.
  config.values = values.data();
  config.value_count = values.size();
  return check(api_.configure_audio_analysis(media_, &config));
}

HostResult<std::vector<double>> NativeHost::audio_waveform(bool song_file) {
  // Shares its reader with perform_file_hits: both texts are plain lists of numbers.
  return snapshot(taken_text(api_.audio_waveform_json(media_, song_file)), media::read_numbers);
}

HostResult<std::vector<double>> NativeHost::perform_file_hits(double sensitivity, double minimum_gap) {
  return snapshot(taken_text(api_.file_hits_json(media_, sensitivity, minimum_gap)), media::read_numbers);
}

HostResult<void> NativeHost::restart_audio_file() { return check(api_.restart_song(media_)); }

HostResult<void> NativeHost::clear_audition_history() { return check(api_.clear_audition_history(media_)); }

// The engine takes the running flag last, while this interface takes it first.
HostResult<void> NativeHost::set_midi_clock(bool running, double bpm, double beat) {
  return check(api_.set_midi_clock(media_, bpm, beat, running));
}

// ---- Live inputs ----

bool NativeHost::screen_capture_access() { return api_.screen_capture_access(); }

HostResult<void> NativeHost::start_live_discovery() { return check(api_.start_discovery(media_)); }

// The kind crosses as its number, so the values of LiveKind must agree with the engine's
// numbering.
HostResult<std::vector<ov_host::LiveSource>> NativeHost::live_sources(ov_host::LiveKind kind) {
  return snapshot(taken_text(api_.live_sources_json(media_, static_cast<std::uint32_t>(kind))),
                  media::read_live_sources);
}

// The result carries no sources. Lists of screen sources reach the application as a notification,
// decoded by events::decode_notification.
HostResult<void> NativeHost::fetch_screen_sources() { return check(api_.fetch_screen_sources(media_)); }

// The identifier goes as a pointer and a length, so it needs no terminator.
HostResult<void> NativeHost::start_live(std::uint32_t slot, const ov_host::LiveSource& source) {
  // The kind and identifier name the input; name and detail only describe it.
  return check(api_.start_live(media_, slot, static_cast<std::uint32_t>(source.kind), source.id.data(),
                               source.id.size()));
}

// The slot is passed on unchecked, and a refusal comes back through the status.
HostResult<void> NativeHost::stop_live(std::uint32_t slot) { return check(api_.stop_live(media_, slot)); }

HostResult<void> NativeHost::set_live_orientation(bool flip, bool mirror) {
  return check(api_.set_live_orientation(media_, flip, mirror));
}

// Reads the same document format as the live notification, since both go through read_live_state.
HostResult<ov_host::LiveState> NativeHost::live_state() {
  return snapshot(taken_text(api_.live_state_json(media_)), media::read_live_state);
}

// ---- Outputs ----

HostResult<std::vector<ov_host::OutputCapability>> NativeHost::output_capabilities() {
  return snapshot(taken_text(api_.output_capabilities_json(media_)), media::read_output_capabilities);
}

HostResult<std::vector<ov_host::Screen>> NativeHost::screens() {
  return snapshot(taken_text(api_.screens_json(media_)), media::read_screens);
}

HostResult<ov_host::OutputState> NativeHost::output_state() {
  return snapshot(taken_text(api_.output_state_json(media_)), media::read_output_state);
}

// Flattens the configuration into the engine's C record. The enums cross as numbers, so their
// values must agree with the engine's.
HostResult<void> NativeHost::configure_output(const ov_host::OutputConfig& config) {
  ov_output_config record{};
  record.size = sizeof record;
  record.kind = static_cast<std::uint32_t>(config.kind);
  record.enabled = config.enabled ? 1 : 0;
  // This and the name below point into config, which outlives the call. Each goes with its length,
  // so an empty string is a length of 0.
  record.screen_id = config.screen_id.data();
  record.screen_id_length = config.screen_id.size();
  record.fit = static_cast<std::uint32_t>(config.fit);
  record.name = config.ndi_name.data();
  record.name_length = config.ndi_name.size();
  return check(api_.configure_output(media_, &record));
}

HostResult<void> NativeHost::set_output_height(std::uint32_t height) {
  return check(api_.set_output_height(media_, height));
}

HostResult<void> NativeHost::set_background_rendering(bool on) {
  return check(api_.set_background_rendering(media_, on));
}

HostResult<void> NativeHost::identify_display() { return check(api_.identify_display(media_)); }

// Asks the computer and not the facade, so no handle is passed.
HostResult<std::string> NativeHost::computer_name() { return utf8_text(api_.computer_name()); }

// ---- Recording ----

HostResult<std::string> NativeHost::recording_filename() { return utf8_text(api_.recording_filename()); }

HostResult<void> NativeHost::reveal_recording(const std::filesystem::path& path) {
  // Named, because the pointer passed below would dangle if it came from a temporary that ended
  // before the call.
  const std::string text = path.string();
  return check(api_.reveal_recording(text.data(), text.size()));
}

// Success means the engine accepted the start; how the recording goes on is read with
// recording_state or heard as a notification.
HostResult<void> NativeHost::start_recording(const std::filesystem::path& path) {
  const std::string text = path.string();
  return check(api_.start_recording(media_, text.data(), text.size()));
}

HostResult<void> NativeHost::stop_recording() { return check(api_.stop_recording(media_)); }

HostResult<ov_host::RecordingState> NativeHost::recording_state() {
  return snapshot(taken_text(api_.recording_state_json(media_)), media::read_recording_state);
}

// ---- The camera installer ----

HostResult<ov_host::CameraInstallState> NativeHost::state() {
  // Done by hand where the others use snapshot, because unreadable text here becomes a camera
  // install error and not a media snapshot error.
  auto text = taken_text(api_.camera_install_state_json());
  if (!text) return ov_core::err(text.error());
  auto state = media::read_camera_install_state(*text);
  if (!state) return ov_core::err(media::invalid_camera_install_state(state.error()));
  return std::move(state).value();
}

// Installing and removing are the same engine call, and its flag is true for removal.
HostResult<void> NativeHost::install() { return check(api_.camera_install(false)); }

HostResult<void> NativeHost::remove() { return check(api_.camera_install(true)); }

}  // namespace ov_host_native
