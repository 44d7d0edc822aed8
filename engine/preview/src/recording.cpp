// Live recording as the renderer adds to the live output's writer: the
// disk-space gate, holding the recording until the song or the movie is at
// its start, where the song stood at the first frame, and laying the song
// into the finished file.
#include <cmath>

#include "orvelune/log.h"
#include "orvelune/media/disk_space.h"
#include "orvelune/media/video_source.h"
#include "orvelune/output/live_output.h"
#include "orvelune/preview/preview_renderer.h"
#include "recording_rules.h"

namespace orvelune::preview {

namespace {

// Keeps the output's own domain and code, unlike previewError, which sets the renderer's.
Error fromOutput(const output::OVLOutputError& error) { return Error{error.domain, error.code, error.message}; }

}  // namespace

bool OVLPreviewRenderer::startRecordingToURL(const std::filesystem::path& url, Error* error) {
  // Cleared first, so a warning from an earlier recording doesn't show up with this one.
  recordingSpaceWarning_.clear();
  const std::int64_t available = availableBytes_ ? availableBytes_(url) : media::OVLAvailableBytes(url);
  const RecordingSpace space = recordingSpaceFor(available);
  // Low space can refuse the recording or just warn. A refusal returns before the output has been
  // touched.
  if (space.refusal) {
    if (error != nullptr) *error = previewError(*space.refusal);
    return false;
  }
  if (space.warning) recordingSpaceWarning_ = *space.warning;

  const std::optional<RecordingSong> song = recordingSong();
  recordWithSong_ = song.has_value();
  output::OVLOutputError refused;
  if (!output_->startRecording(url, exportInputURLs(), &refused)) {
    // Undone on refusal, or followRecordingSync would go on as if a recording with a song were
    // running.
    recordWithSong_ = false;
    if (error != nullptr) *error = fromOutput(refused);
    return false;
  }
  // NaN means the start isn't known yet; followRecordingSync fills it in once frames are written.
  recordSync_ = std::numeric_limits<double>::quiet_NaN();

  if (recordWithSong_) {
    // Nothing is written until picture and sound start together.
    output_->setRecordingHeld(true);
    // followRecordingHold measures the length of the hold from here.
    recordHeldSince_ = clock_->now();
    if (video_) {
      // The movie has to reach its start before the hold ends. The host's seek handler is used
      // where there is one, so the host takes part in the jump.
      recordingWaitsForZero_ = true;
      if (onTransportSeek) {
        onTransportSeek(0);
      } else {
        seekMovieToZeroForRecording();
      }
      video_->player().play();
    } else {
      restartSongForRecording();
    }
  }
  updateOutputTimer();
  publishOutputForce(true);
  return true;
}

void OVLPreviewRenderer::stopRecordingWithCompletion(RecordingCompletion done) {
  recordingFinishing_ = true;
  // Listeners are told twice: now, with no file, that finishing has begun, and at the end with the
  // file and any error.
  if (onRecordingChanged) onRecordingChanged(true, {}, std::nullopt);

  auto finish = [weak = weak_from_this(), done = std::move(done)](const std::filesystem::path& url,
                                                                  const std::optional<Error>& error) {
    if (auto self = weak.lock()) {
      self->recordingFinishing_ = false;
      if (self->onRecordingChanged) self->onRecordingChanged(false, url, error);
    }
    // Called even if the renderer has gone by then, so whoever waits for the file still gets an
    // answer.
    if (done) done(url, error);
  };

  const bool withSong = recordWithSong_;
  recordWithSong_ = false;
  recordingWaitsForZero_ = false;
  std::vector<media::OVLSongSegment> segments;
  std::filesystem::path songURL;
  if (withSong) {
    // Worked out before the output is told to stop and carried along by value, so the later
    // completion doesn't depend on what song is loaded by then.
    segments = songSegmentsForRecording(output_->recordedSeconds());
    if (const auto song = recordingSong()) songURL = song->url;
  }

  output_->stopRecording([finish = std::move(finish), segments = std::move(segments), songURL](
                             const std::filesystem::path& url, const std::optional<output::OVLOutputError>& failure) {
    // Without a file, after a failure or with no song to lay in, the result is reported as it is.
    if (url.empty() || failure || segments.empty() || songURL.empty()) {
      finish(url, failure ? std::optional(fromOutput(*failure)) : std::nullopt);
      return;
    }
    media::OVLMuxSongIntoMovie(url, songURL, segments,
                               [finish, url](const std::optional<media::AudioError>& muxFailure,
                                             const std::vector<std::string>&) {
                                 if (!muxFailure) {
                                   finish(url, std::nullopt);
                                   return;
                                 }
                                 // The recording is kept without the song; the
                                 // user hears of it with the file.
                                 const std::string message =
                                     "couldn't lay the song onto the recording: " + muxFailure->message;
                                 log::write(log::Level::Error, "preview", "%s", message.c_str());
                                 // Passes on both the file and an error, so an error here doesn't
                                 // mean the recording is lost.
                                 finish(url, previewError(message));
                               });
  });
  updateOutputTimer();
}

std::vector<media::OVLSongSegment> OVLPreviewRenderer::songSegmentsForRecording(double recordedSeconds) const {
  const std::optional<RecordingSong> song = recordingSong();
  if (!song) return {};
  RecordedSong placement{song->songIn, song->songEnd, std::nullopt};
  // Set only with a movie, where recordSync_ is a time on the movie's clock. Without one
  // recordSync_ is already a song time, and no offset is needed.
  if (video_) placement.movieOffset = song->songOffset;
  return preview::songSegmentsForRecording(recordedSeconds, recordSync_, placement);
}

bool OVLPreviewRenderer::isRecording() const { return output_->recording(); }

double OVLPreviewRenderer::recordedSeconds() const { return output_->recordedSeconds(); }

std::uint64_t OVLPreviewRenderer::droppedLiveRenderFrames() const { return output_->droppedRenderFrames(); }

void OVLPreviewRenderer::followRecordingHold() {
  // Does nothing once the hold has ended, so it can be called again and again.
  if (!output_->recordingHeld()) return;
  const std::optional<RecordingSong> song = recordingSong();
  // The decision rests on whether there is a movie, whether its start is still awaited, the clock,
  // whether the song has started and how long the hold has lasted.
  const HoldRelease release = recordingHoldRelease({video_ != nullptr, recordingWaitsForZero_, clockSeconds(),
                                                    song && song->started, clock_->now() - recordHeldSince_});
  if (!release.release) return;
  output_->setRecordingHeld(false);
  if (release.stopWaitingForZero) recordingWaitsForZero_ = false;
}

void OVLPreviewRenderer::followRecordingSync() {
  // The output's start time is NaN until recording has really begun, and before that there is
  // nothing to measure from.
  if (!recordWithSong_ || std::isnan(output_->recordStartClockSeconds())) return;
  const double recorded = output_->recordedSeconds();
  // During the first second each call refines the estimate, and after that it stays fixed. If none
  // was made in that second, the first later call still sets it.
  if (!std::isnan(recordSync_) && recorded >= 1) return;
  // Counts back from now: with the clock at 12.5 and 0.5 seconds recorded, the first frame was at
  // 12.0.
  const double startedAt = clockSeconds() - recorded;
  recordSync_ = video_ ? startedAt : songTimeForRecordingClock(startedAt);
}

}  // namespace orvelune::preview
