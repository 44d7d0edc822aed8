// Source B, the song with its placement and play state, and the choice of
// the analysed sound.
#include <string>

#include "ov_host_native/native_host.h"

namespace ov_host_native {

HostResult<void> NativeHost::load_source_b(const std::filesystem::path& path) {
  // The path text is a named local because the engine receives only a pointer and a length, so the
  // bytes must live until the call returns.
  const std::string text = path.string();
  return check(api_.load_source_b(host_, text.data(), text.size()));
}

HostResult<void> NativeHost::clear_source_b() { return check(api_.clear_source_b(host_)); }

HostResult<void> NativeHost::load_audio_file(const std::filesystem::path& path) {
  const std::string text = path.string();
  return check(api_.load_audio_file(host_, text.data(), text.size()));
}

HostResult<void> NativeHost::set_audio_source(ov_host::AudioSource source) {
  // The host's enum is translated first, as the engine takes its own numbering: Off 0, Movie 1,
  // Input 2, File 3.
  return check(api_.set_audio_source(host_, ov_host::engine_audio_source(source)));
}

HostResult<void> NativeHost::set_audio_file_playing(bool playing) {
  return check(api_.set_audio_file_playing(host_, playing));
}

// The engine tells the values apart by position alone: {1.5, 9, -2, true} must arrive as start,
// end, offset, in_render.
HostResult<void> NativeHost::set_song_placement(const ov_host::SongPlacement& placement) {
  return check(
      api_.set_song_placement(host_, placement.start, placement.end, placement.offset, placement.in_render));
}

HostResult<void> NativeHost::seek_audio_file(double seconds) { return check(api_.seek_audio_file(host_, seconds)); }

}  // namespace ov_host_native
