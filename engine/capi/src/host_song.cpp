// Source B, the song with its placement and play state, and the choice of
// the analysed sound across the interface.
#include <cmath>

#include "boundary.h"
#include "host.h"

namespace orvelune::capi {
namespace {

// The media facade's notes on source B are cleared only after the renderer has taken the new file.
// A refused load returns earlier and leaves them as they were.
ov_status loadSourceB(ov_host_handle& host, const char* bytes, std::uint64_t length) {
  const std::optional<std::string> path = pathString(bytes, length);
  if (!path) return fail(OV_STATUS_INVALID_ARGUMENT, kInvalidPathText);
  Error error;
  // A missing file is the renderer's refusal like any other.
  if (!host.renderer->loadSourceBMediaAtURL(*path, &error)) return mediaLoadError(*path, error);
  mediaClearSourceB(host);
  return OV_STATUS_OK;
}

// Resets the same facade notes as a successful load does, after the renderer has let go of its
// media. It succeeds whether or not a source B was loaded.
ov_status clearSourceB(ov_host_handle& host) {
  host.renderer->clearSourceB();
  mediaClearSourceB(host);
  return OV_STATUS_OK;
}

ov_status loadAudioFile(ov_host_handle& host, const char* bytes, std::uint64_t length) {
  const std::optional<std::string> path = pathString(bytes, length);
  if (!path) return fail(OV_STATUS_INVALID_ARGUMENT, kInvalidPathText);
  Error error;
  // The refusal is sorted by tests for pictures and movies, so a refused file that is neither
  // comes back as unsupported, with the renderer's own message.
  if (!host.renderer->loadAudioFileAtURL(*path, &error)) return mediaLoadError(*path, error);
  return OV_STATUS_OK;
}

ov_status setSongPlacement(ov_host_handle& host, double in, double out, double offset, bool inRender) {
  const bool finite = std::isfinite(in) && std::isfinite(out) && std::isfinite(offset);
  // The in and out points may not be negative, but the offset may: 2, 10 and -1.5 are accepted,
  // while an in point of -1 is refused. Only signs are looked at here, not which point comes
  // first.
  if (!finite || in < 0 || out < 0) return fail(OV_STATUS_INVALID_ARGUMENT, "invalid song placement");
  // Both setters run after the tests, so a refused placement changes neither the points nor the
  // render flag.
  host.renderer->setAudioFileIn(in, out, offset);
  host.renderer->setAudioFileInRender(inRender);
  return OV_STATUS_OK;
}

ov_status seekAudioFile(ov_host_handle& host, double seconds) {
  // -0 compares equal to 0 and is taken.
  if (!std::isfinite(seconds) || seconds < 0) return fail(OV_STATUS_INVALID_ARGUMENT, "invalid song time");
  host.renderer->seekAudioFileToTime(seconds);
  return OV_STATUS_OK;
}

ov_status setAudioSource(ov_host_handle& host, std::uint32_t source) {
  // The choices are 0 to 3. The number is passed to the renderer unchanged, so a new choice there
  // needs this bound raised.
  if (source > 3) return fail(OV_STATUS_INVALID_ARGUMENT, "unknown audio source");
  Error error;
  // The device is asked of the media facade on every call, so a device chosen since the last call
  // takes effect when the source is set again.
  if (!host.renderer->setAudioSource(source, mediaAudioDeviceUID(host), &error)) {
    // The error may come without a message; the fixed text keeps the caller from getting an empty
    // one.
    return fail(OV_STATUS_UNAVAILABLE, error.message.empty() ? std::string("audio source failed") : error.message);
  }
  return OV_STATUS_OK;
}

}  // namespace
}  // namespace orvelune::capi

using namespace orvelune::capi;

extern "C" {

OV_CAPI_EXPORT ov_status ov_host_load_source_b(ov_host_handle* host, const char* path, uint64_t length) {
  return withHost(host, [&](ov_host_handle& h) { return loadSourceB(h, path, length); });
}

OV_CAPI_EXPORT ov_status ov_host_clear_source_b(ov_host_handle* host) {
  return withHost(host, [&](ov_host_handle& h) { return clearSourceB(h); });
}

OV_CAPI_EXPORT ov_status ov_host_load_audio_file(ov_host_handle* host, const char* path, uint64_t length) {
  return withHost(host, [&](ov_host_handle& h) { return loadAudioFile(h, path, length); });
}

OV_CAPI_EXPORT ov_status ov_host_set_audio_source(ov_host_handle* host, uint32_t source) {
  return withHost(host, [&](ov_host_handle& h) { return setAudioSource(h, source); });
}

// Does not ask whether a song is loaded: the wish goes to the renderer and the call succeeds
// either way.
OV_CAPI_EXPORT ov_status ov_host_set_audio_file_playing(ov_host_handle* host, bool playing) {
  return withHost(host, [&](ov_host_handle& h) {
    h.renderer->setAudioFilePlaying(playing);
    return OV_STATUS_OK;
  });
}

OV_CAPI_EXPORT ov_status ov_host_set_song_placement(ov_host_handle* host, double in, double out, double offset,
                                                    bool in_render) {
  return withHost(host, [&](ov_host_handle& h) { return setSongPlacement(h, in, out, offset, in_render); });
}

OV_CAPI_EXPORT ov_status ov_host_seek_audio_file(ov_host_handle* host, double seconds) {
  return withHost(host, [&](ov_host_handle& h) { return seekAudioFile(h, seconds); });
}

}  // extern "C"
