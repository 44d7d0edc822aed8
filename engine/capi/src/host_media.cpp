// Loading a still or a movie into the host's renderer, clearing it, the media
// record, and the check of a session's saved media.
#include <filesystem>

#include "boundary.h"
#include "host.h"
#include "orvelune/media/media_file_kinds.h"
#include "orvelune/media/video_source.h"

namespace orvelune::capi {

// A file that is recognisably a picture or a movie was refused by the system;
// anything else is a kind of file this build does not play.
ov_status mediaLoadError(const std::filesystem::path& file, const Error& error) {
  // One match is enough. A file that passes none of the three tests is reported as unsupported,
  // and this function has no third status to give.
  const bool known = media::sniffImageFormat(file) || media::namesImageType(file) || media::namesMovieType(file);
  return fail(known ? OV_STATUS_UNAVAILABLE : OV_STATUS_UNSUPPORTED, &error);
}

namespace {

bool fileExists(const std::string& path) {
  std::error_code error;
  // The overload with an error code does not throw when the file system refuses the query. It
  // returns false then, so such a path is reported as not found.
  return std::filesystem::exists(path, error);
}

// The slot and the generation change only after the renderer has accepted the file. On any failure
// the slot keeps its source and mediaGeneration its number.
ov_status loadMedia(ov_host_handle& host, const char* bytes, std::uint64_t length) {
  const std::optional<std::string> path = pathString(bytes, length);
  if (!path) return fail(OV_STATUS_INVALID_ARGUMENT, kInvalidPathText);
  if (!fileExists(*path)) return fail(OV_STATUS_NOT_FOUND, "no such file: " + *path);
  preview::OVLPreviewRenderer& renderer = *host.renderer;
  Error error;
  if (!renderer.loadMediaAtURL(*path, &error)) {
    // Loading may already have stopped what was shown, unless a movie still
    // plays as it did.
    const auto& current = host.mediaSlot->source;
    // The player is held weakly, so lock gives null once it is gone. Testing renderer.video()
    // first keeps two nulls from counting as the same player. Only when the movie's own player is
    // still the renderer's does the thumbnail source stay as it is.
    const bool moviePlaysOn = current && current->kind == OV_MEDIA_MOVIE && renderer.video() &&
                              current->player.lock() == renderer.video();
    if (!moviePlaysOn) host.thumbnailSource->advance();
    return mediaLoadError(*path, error);
  }
  host.thumbnailSource->advance();
  // Dropping the slot's pointer may not end the old source, since a block queued on the main queue
  // can still share it. It is therefore told to stop first.
  if (host.mediaSlot->source) host.mediaSlot->source->stopObserving();
  auto source = std::make_shared<MediaSource>();
  // Counts from 1, so 0 means nothing was ever loaded or cleared. Load, clear, load gives the two
  // sources the numbers 1 and 3.
  source->generation = ++host.mediaGeneration;
  mediaNoteSourceReplaced(host);
  source->renderer = host.renderer;
  source->player = renderer.video();
  source->url = *path;
  // The renderer holds a video after a successful load only for a movie, so its presence decides
  // the kind.
  source->kind = renderer.video() ? OV_MEDIA_MOVIE : OV_MEDIA_STILL;
  source->listeners = host.listeners[std::size_t(ListenerKind::Media)];
  source->main = exec::mainQueue();
  // Published once the fields are filled, because the renderer's frame callback reads the source
  // through this slot.
  host.mediaSlot->source = source;
  if (source->kind == OV_MEDIA_MOVIE) source->observeMovie();
  // A still shows at once.
  source->main->async([source] { source->emitReadyIfShown(); });
  return OV_STATUS_OK;
}

// The source leaves the slot before the renderer is cleared, so a frame reported during the
// clearing finds no source. A number is used up even when nothing was loaded.
ov_status clearMedia(ov_host_handle& host) {
  host.thumbnailSource->advance();
  if (host.mediaSlot->source) host.mediaSlot->source->stopObserving();
  host.mediaSlot->source.reset();
  ++host.mediaGeneration;
  host.renderer->clearMedia();
  return OV_STATUS_OK;
}

ov_status mediaInfo(ov_host_handle& host, ov_media_info* out) {
  if (out == nullptr || out->size < sizeof(ov_media_info)) {
    return fail(OV_STATUS_INVALID_ARGUMENT, "out must be an ov_media_info");
  }
  // An empty host is no error: the caller gets OV_STATUS_OK and a record that is zero except for
  // its size.
  if (host.mediaSlot->source) {
    *out = host.mediaSlot->source->info();
  } else {
    *out = ov_media_info{};
    out->size = sizeof(ov_media_info);
  }
  return OV_STATUS_OK;
}

// A check alone: the slot, the generation and the thumbnail source are left untouched, so what is
// loaded stays loaded. The audio flag goes to the renderer as given.
ov_status validateSessionAsset(ov_host_handle& host, const char* bytes, std::uint64_t length, bool audio) {
  const std::optional<std::string> path = pathString(bytes, length);
  if (!path) return fail(OV_STATUS_INVALID_ARGUMENT, kInvalidPathText);
  if (!fileExists(*path)) return fail(OV_STATUS_NOT_FOUND, "session asset is missing");
  Error error;
  if (!host.renderer->validateSessionAssetAtURL(*path, audio, &error)) return mediaLoadError(*path, error);
  return OV_STATUS_OK;
}

}  // namespace
}  // namespace orvelune::capi

using namespace orvelune::capi;

extern "C" {

OV_CAPI_EXPORT ov_status ov_host_load_media(ov_host_handle* host, const char* path, uint64_t length) {
  return withHost(host, [&](ov_host_handle& h) { return loadMedia(h, path, length); });
}

OV_CAPI_EXPORT ov_status ov_host_media_info(ov_host_handle* host, ov_media_info* out) {
  return withHost(host, [&](ov_host_handle& h) { return mediaInfo(h, out); });
}

OV_CAPI_EXPORT ov_status ov_host_clear_media(ov_host_handle* host) {
  return withHost(host, [&](ov_host_handle& h) { return clearMedia(h); });
}

OV_CAPI_EXPORT ov_status ov_host_validate_session_asset(ov_host_handle* host, const char* path, uint64_t length,
                                                        bool audio) {
  return withHost(host, [&](ov_host_handle& h) { return validateSessionAsset(h, path, length, audio); });
}

}  // extern "C"
