// Live recording across the interface: file names, start and stop, the
// recording-state document, and showing a finished file.
#include "media_recording.h"

#include <ctime>
#include <nlohmann/json.hpp>

#include "boundary.h"
#include "media_facade.h"
#include "media_json.h"
#include "orvelune/preview/preview_renderer.h"
#include "reveal_file.h"

namespace orvelune::capi {

namespace {

constexpr const char* kBadPath = "invalid recording path";

nlohmann::json optionalText(const std::optional<std::string>& text) {
  return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

// Starts a recording and keeps its path and error in the media state, where recordingStateDocument
// reads them. A bad path or a busy renderer returns before either is touched, so the running
// recording's entries survive a refused start.
ov_status startRecording(ov_media* media, const char* bytes, std::uint64_t length) {
  MediaState* state = checkedMedia(media);
  if (state == nullptr) return failDeadMedia();
  const std::optional<std::string> path = pathString(bytes, length);
  if (!path) return fail(OV_STATUS_INVALID_ARGUMENT, kBadPath);
  const auto renderer = state->renderer.lock();
  if (renderer->recordingFinishing() || renderer->isRecording()) {
    return fail(OV_STATUS_BUSY, "recording already active or finishing");
  }
  // Both are set before the renderer starts, because a failure may be reported during the start.
  // Clearing the error afterwards would wipe out that report, and the check below would miss it.
  state->recordingPath = *path;
  state->recordingError.reset();
  Error error;
  if (!renderer->startRecordingToURL(*path, &error)) {
    // A failed start leaves no path but keeps the error for the state document. An empty message
    // is replaced, so the host gets some text rather than a blank error.
    state->recordingPath.reset();
    state->recordingError = error.message.empty() ? std::string("unknown native error") : error.message;
    state->notify(OV_MEDIA_NOTIFICATION_RECORDING);
    return fail(OV_STATUS_UNAVAILABLE, *state->recordingError);
  }
  // The writer may already have given up during the start.
  if (state->recordingError) return fail(OV_STATUS_UNAVAILABLE, *state->recordingError);
  state->notify(OV_MEDIA_NOTIFICATION_RECORDING);
  return OV_STATUS_OK;
}

// Success means that the stop has been requested, not that the file is complete; a host follows
// the "finishing" flag of the state document for that.
ov_status stopRecording(ov_media* media) {
  MediaState* state = checkedMedia(media);
  if (state == nullptr) return failDeadMedia();
  const auto renderer = state->renderer.lock();
  // Tested first, so that a second stop during finishing is answered with busy whether or not the
  // renderer still counts as recording.
  if (renderer->recordingFinishing()) return fail(OV_STATUS_BUSY, "recording is finishing");
  if (!renderer->isRecording()) return fail(OV_STATUS_NOT_FOUND, "no recording is active");
  // The end is reported through the renderer's recording reports.
  renderer->stopRecordingWithCompletion(nullptr);
  return OV_STATUS_OK;
}

}  // namespace

std::string recordingFileName(std::time_t now) {
  std::tm utc{};
  gmtime_r(&now, &utc);
  char name[64];
  // tm_year counts from 1900 and tm_mon from 0, hence the additions. Time 0 gives "Orvelune
  // 1970-01-01 000000.mov", 30 characters, well within the buffer. Two calls within the same
  // second give the same name.
  std::snprintf(name, sizeof name, "Orvelune %04d-%02d-%02d %02d%02d%02d.mov", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return name;
}

nlohmann::json recordingStateDocument(MediaState& state) {
  const auto renderer = state.renderer.lock();
  // Read once and used for both flags, so "recording" and "finishing" are never true together in
  // one document.
  const bool finishing = renderer->recordingFinishing();
  const std::string& warning = renderer->recordingSpaceWarning();
  return {
      {"recording", renderer->isRecording() && !finishing},
      {"finishing", finishing},
      {"seconds", renderer->recordedSeconds()},
      {"space_warning", warning.empty() ? nlohmann::json(nullptr) : nlohmann::json(warning)},
      {"error", optionalText(state.recordingError)},
      {"path", optionalText(state.recordingPath)},
      {"dropped_frames", renderer->droppedLiveRenderFrames()},
  };
}

}  // namespace orvelune::capi

using namespace orvelune::capi;

extern "C" {

OV_CAPI_EXPORT ov_string ov_media_recording_filename(void) {
  return guardedString([] { return ownedString(recordingFileName(std::time(nullptr))); });
}

// Needs no media handle, so a file can still be shown after its media is gone. The text from
// revealFile becomes the error message.
OV_CAPI_EXPORT ov_status ov_media_reveal_recording(const char* path, uint64_t length) {
  return guarded([&]() -> ov_status {
    const std::optional<std::string> file = pathString(path, length);
    if (!file) return fail(OV_STATUS_INVALID_ARGUMENT, kBadPath);
    if (const std::optional<std::string> failure = revealFile(*file)) return fail(OV_STATUS_UNAVAILABLE, *failure);
    return OV_STATUS_OK;
  });
}

OV_CAPI_EXPORT ov_status ov_media_start_recording(ov_media* media, const char* path, uint64_t length) {
  return guarded([&] { return startRecording(media, path, length); });
}

OV_CAPI_EXPORT ov_status ov_media_stop_recording(ov_media* media) {
  return guarded([&] { return stopRecording(media); });
}

OV_CAPI_EXPORT ov_string ov_media_recording_state_json(ov_media* media) {
  return guardedString([&] {
    MediaState* state = checkedMedia(media);
    if (state == nullptr) {
      failDeadMedia();
      return kFailedString;
    }
    return json(recordingStateDocument(*state));
  });
}

}  // extern "C"
