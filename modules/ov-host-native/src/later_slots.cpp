// Operations whose engine side this host does not reach yet: each says so
// rather than pretending to work.
#include "ov_host_native/native_host.h"

namespace ov_host_native {

namespace {

// Stands for a failure of whatever result type the calling method returns. The conversion is a
// template, so the compiler picks T from the return type and one helper serves strings, lists,
// records and void alike.
struct Unbuilt {
  // A borrowed pointer, copied into the message during the conversion. The callers pass string
  // literals, which live for the whole run.
  const char* operation;
  template <class T>
  operator HostResult<T>() const {
    // Unsupported lets a caller tell an absent operation from one that failed. With "stop_live"
    // the message reads "stop_live is not available on this host yet".
    return ov_core::err(ov_host::HostError{ov_host::HostErrorKind::Unsupported,
                                           std::string(operation) + " is not available on this host yet"});
  }
};

// Returns the helper and not a result, so the conversion happens in each method's return
// statement.
Unbuilt unbuilt(const char* operation) { return {operation}; }

}  // namespace

// The methods from here on touch neither the engine nor any member, so calling them leaves the
// host unchanged and gives the same answer each time.
HostResult<std::string> NativeHost::recording_filename() { return unbuilt("recording_filename"); }
HostResult<std::string> NativeHost::computer_name() { return unbuilt("computer_name"); }
HostResult<void> NativeHost::reveal_recording(const std::filesystem::path&) { return unbuilt("reveal_recording"); }
// Its bool cannot carry the Unsupported error, so it answers that there is no access.
bool NativeHost::screen_capture_access() { return false; }
// The text passed is the method's own name, written by hand, so it has to be changed along with
// the method.
HostResult<void> NativeHost::clear_audition_history() { return unbuilt("clear_audition_history"); }
HostResult<void> NativeHost::load_source_b(const std::filesystem::path&) { return unbuilt("load_source_b"); }
HostResult<void> NativeHost::clear_source_b() { return unbuilt("clear_source_b"); }
HostResult<void> NativeHost::load_audio_file(const std::filesystem::path&) { return unbuilt("load_audio_file"); }
HostResult<void> NativeHost::set_audio_source(ov_host::AudioSource) { return unbuilt("set_audio_source"); }
HostResult<void> NativeHost::set_audio_file_playing(bool) { return unbuilt("set_audio_file_playing"); }
HostResult<void> NativeHost::set_song_placement(const ov_host::SongPlacement&) { return unbuilt("set_song_placement"); }
HostResult<void> NativeHost::seek_audio_file(double) { return unbuilt("seek_audio_file"); }
HostResult<ov_host::AudioState> NativeHost::audio_state() { return unbuilt("audio_state"); }
HostResult<std::vector<ov_host::AudioDevice>> NativeHost::audio_devices() { return unbuilt("audio_devices"); }
HostResult<void> NativeHost::set_audio_device(const std::optional<std::string>&) { return unbuilt("set_audio_device"); }
// The parameters are unnamed because their values are ignored; even invalid ones get the
// Unsupported answer.
HostResult<void> NativeHost::configure_audio_analysis(double, double, bool, bool, const ov_host::Values&) {
  return unbuilt("configure_audio_analysis");
}
HostResult<std::vector<double>> NativeHost::audio_waveform(bool) { return unbuilt("audio_waveform"); }
HostResult<std::vector<double>> NativeHost::perform_file_hits(double, double) { return unbuilt("perform_file_hits"); }
HostResult<void> NativeHost::restart_audio_file() { return unbuilt("restart_audio_file"); }
HostResult<void> NativeHost::set_midi_clock(bool, double, double) { return unbuilt("set_midi_clock"); }
HostResult<void> NativeHost::start_live_discovery() { return unbuilt("start_live_discovery"); }
// An error and not an empty list, so a caller does not take it to mean that no source was found.
HostResult<std::vector<ov_host::LiveSource>> NativeHost::live_sources(ov_host::LiveKind) {
  return unbuilt("live_sources");
}
HostResult<void> NativeHost::fetch_screen_sources() { return unbuilt("fetch_screen_sources"); }
HostResult<void> NativeHost::start_live(std::uint32_t, const ov_host::LiveSource&) { return unbuilt("start_live"); }
HostResult<void> NativeHost::stop_live(std::uint32_t) { return unbuilt("stop_live"); }
HostResult<void> NativeHost::set_live_orientation(bool, bool) { return unbuilt("set_live_orientation"); }
HostResult<ov_host::LiveState> NativeHost::live_state() { return unbuilt("live_state"); }
// Fails as a whole, where an empty list would claim that the outputs had been looked at.
HostResult<std::vector<ov_host::OutputCapability>> NativeHost::output_capabilities() {
  return unbuilt("output_capabilities");
}
HostResult<std::vector<ov_host::Screen>> NativeHost::screens() { return unbuilt("screens"); }
HostResult<ov_host::OutputState> NativeHost::output_state() { return unbuilt("output_state"); }
HostResult<void> NativeHost::configure_output(const ov_host::OutputConfig&) { return unbuilt("configure_output"); }
HostResult<void> NativeHost::set_output_height(std::uint32_t) { return unbuilt("set_output_height"); }
HostResult<void> NativeHost::set_background_rendering(bool) { return unbuilt("set_background_rendering"); }
HostResult<void> NativeHost::identify_display() { return unbuilt("identify_display"); }
HostResult<void> NativeHost::start_recording(const std::filesystem::path&) { return unbuilt("start_recording"); }
// Fails even though no recording can have been started here, so a caller that stops as a
// precaution must expect the error.
HostResult<void> NativeHost::stop_recording() { return unbuilt("stop_recording"); }
HostResult<ov_host::RecordingState> NativeHost::recording_state() { return unbuilt("recording_state"); }
// The three installer methods put "camera" in their text, because the bare names state, install
// and remove would not tell a reader of the message what was meant.
HostResult<ov_host::CameraInstallState> NativeHost::state() { return unbuilt("camera state"); }
HostResult<void> NativeHost::install() { return unbuilt("camera install"); }
HostResult<void> NativeHost::remove() { return unbuilt("camera remove"); }

}  // namespace ov_host_native
