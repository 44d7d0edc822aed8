// Loading media into the preview, the movie transport, session assets, the
// unprocessed picture and the still export.
#include "ov_host_native/native_host.h"

namespace ov_host_native {

using ov_host::MediaInfo;
using ov_host::MediaKind;

HostResult<MediaInfo> NativeHost::load_media(const std::filesystem::path& path) {
  const std::string& bytes = path.native();
  // The reference points at the path's own string, which outlives the call, and the length goes
  // along separately, so nothing here relies on a terminating zero.
  if (auto loaded = check(api_.load_media(host_, bytes.data(), bytes.size())); !loaded) {
    return ov_core::err(loaded.error());
  }
  // A second engine call describes what was just loaded, so an error returned from here can also
  // mean that the load succeeded and only reading its description failed.
  return media_info();
}

HostResult<MediaInfo> NativeHost::media_info() {
  ov_media_info info{};
  info.size = sizeof info;
  if (auto read = check(api_.media_info(host_, &info)); !read) return ov_core::err(read.error());
  // Kinds other than still and movie, including values this code does not know, come out as None,
  // so callers never see a raw engine number.
  const MediaKind kind = info.kind == OV_MEDIA_STILL   ? MediaKind::Still
                         : info.kind == OV_MEDIA_MOVIE ? MediaKind::Movie
                                                       : MediaKind::None;
  return MediaInfo{kind, info.width, info.height, info.hdr != 0, info.duration, info.frame_rate, info.generation};
}

HostResult<void> NativeHost::clear_media() { return check(api_.clear_media(host_)); }

HostResult<void> NativeHost::validate_session_asset(const std::filesystem::path& path, bool audio) {
  const std::string& bytes = path.native();
  return check(api_.validate_session_asset(host_, bytes.data(), bytes.size(), audio));
}

HostResult<void> NativeHost::play() { return check(api_.transport_play(host_)); }

HostResult<void> NativeHost::pause() { return check(api_.transport_pause(host_)); }

HostResult<void> NativeHost::seek(double seconds) { return check(api_.transport_seek(host_, seconds)); }

HostResult<void> NativeHost::step_frames(std::int32_t count) { return check(api_.transport_step(host_, count)); }

HostResult<std::optional<ov_host::TransportState>> NativeHost::transport_state() {
  ov_transport_state state{};
  state.size = sizeof state;
  // The raw status is kept instead of going straight through check, because one non-OK value has
  // to become an empty optional and not an error. Callers must therefore tell three results apart:
  // an error, success without a transport, and success with a state.
  const ov_status status = api_.transport_state(host_, &state);
  // No movie is not a failure: a still or nothing is loaded.
  if (status == OV_STATUS_NOT_FOUND) return std::optional<ov_host::TransportState>();
  if (auto read = check(status); !read) return ov_core::err(read.error());
  return std::optional(
      ov_host::TransportState{state.time, state.duration, state.frame_rate, state.playing != 0, state.seeking != 0});
}

HostResult<void> NativeHost::set_shows_original(bool on) { return check(api_.set_shows_original(host_, on)); }

HostResult<ExportedStill> NativeHost::export_still(const std::filesystem::path& path, bool overwrite) {
  const std::string& bytes = path.native();
  std::uint32_t flags = 0;
  // The engine fills flags during the call, and they are read only once the status is known to be
  // good. One bit is looked at, so other bits set by the engine do not change the result.
  if (auto written = check(api_.export_still(host_, bytes.data(), bytes.size(), overwrite, &flags)); !written)
    return ov_core::err(written.error());
  return ExportedStill{(flags & OV_EXPORT_DRAWN_SMALLER) != 0};
}

}  // namespace ov_host_native
