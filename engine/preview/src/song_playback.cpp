// The song: loading it, its player, its placement against the movie or the
// clock, keeping the player in step, seeking, and its level curve.
#include <algorithm>
#include <cmath>

#include "audio_readings.h"
#include "orvelune/log.h"
#include "orvelune/media/movie_sound.h"
#include "orvelune/media/song_player.h"
#include "orvelune/media/video_source.h"
#include "orvelune/preview/preview_renderer.h"
#include "song_playback.h"
#include "song_timing.h"

namespace orvelune::preview {

namespace {

// A placement must be longer than this for the player to loop it.
constexpr double kShortestLoop = 0.05;
constexpr double kShortestPass = 0.01;
// Movie mode: how far the player may stray, how far ahead it is restarted,
// and how long it is then left alone.
constexpr double kMovieSyncTolerance = 0.06;
constexpr double kMovieSyncLead = 0.12;
constexpr double kMovieSyncRest = 0.3;
// Clock mode: drift the player may have from the clock's idea of the song.
constexpr double kClockDriftTolerance = 0.06;
constexpr double kPlacementRest = 0.3;
constexpr double kSeekLanded = 0.05;

}  // namespace

Error audioError(int code, std::string message) { return Error{ORVELUNE_BUNDLE_ID ".audio", code, std::move(message)}; }

// Checks the file before touching any state, so a refused file leaves the present song as it is.
// After that the song becomes ready in steps: a player without a loop at once, then the length,
// which rebuilds the player and may give it a loop, and separately the analysis.
bool OVLPreviewRenderer::loadAudioFileAtURL(const std::filesystem::path& url, Error* error) {
  const media::SongProblem problem = media::songProblem(url);
  if (problem != media::SongProblem::None) {
    if (error != nullptr) {
      *error = problem == media::SongProblem::NoSound ? audioError(4, "It has no sound for the modulators to follow.")
                                                      : audioError(3, "Could not open the audio file.");
    }
    return false;
  }
  SongPlayback& song = *song_;
  if (song.player) song.player->pause();
  song.player.reset();
  song.looping = false;
  song.url = url;
  song.length = 0;
  const std::uint64_t asset = ++song.asset;
  // The old analysis is told to stop through the flag it was given; the new one gets a flag of its
  // own, so it does not start out cancelled.
  if (song.cancel) song.cancel->store(true);
  song.cancel = std::make_shared<std::atomic<bool>>(false);
  song.fileAudio.reset();
  song.shifted.reset();
  song.placed.reset();
  song.seeking = false;
  song.in = song.out = song.offset = 0;
  song.playing = false;

  const std::weak_ptr<OVLPreviewRenderer> weak = weak_from_this();
  songQueue_->async([weak, main = main_, url, asset] {
    const double duration = media::songDuration(url);
    main->async([weak, asset, duration] {
      auto self = weak.lock();
      // The load number is compared on return, so a length from an earlier load of the same file
      // is dropped too.
      if (!self || self->song_->asset != asset) return;
      self->song_->length = duration > 0 && std::isfinite(duration) ? duration : 0;
      self->rebuildSongPlayer();
      if (self->onAudioChanged) self->onAudioChanged();
    });
  });
  songQueue_->async([weak, main = main_, url, cancel = media::CancelFlag(song.cancel)] {
    std::shared_ptr<const AudioTrack> track = media::OVLAnalyzeMovieAudio(url, cancel);
    main->async([weak, url, track = std::move(track)] {
      auto self = weak.lock();
      if (!self || self->song_->url != url) return;
      self->song_->fileAudio = track;
      self->placeAudioFile();
      ++self->sourceGeneration_;
      self->needsDisplay();
      if (self->onAudioChanged) self->onAudioChanged();
    });
  });
  rebuildSongPlayer();
  if (!setAudioSource(3, std::nullopt, error)) return false;
  log::write(log::Level::Info, "preview", "audio file %s", url.filename().string().c_str());
  return true;
}

const std::filesystem::path& OVLPreviewRenderer::audioFileURL() const { return song_->url; }
bool OVLPreviewRenderer::audioFileReady() const { return song_->fileAudio != nullptr; }
double OVLPreviewRenderer::audioFileDuration() const { return song_->length; }
double OVLPreviewRenderer::audioFileIn() const { return song_->in; }
double OVLPreviewRenderer::audioFileOut() const { return song_->out; }
double OVLPreviewRenderer::audioFileOffset() const { return song_->offset; }
bool OVLPreviewRenderer::audioFileSeeking() const { return song_->seeking; }
bool OVLPreviewRenderer::songPlayerExists() const { return song_->player != nullptr; }

double OVLPreviewRenderer::audioFileTime() const { return song_->player ? song_->player->currentTime() : 0; }

bool OVLPreviewRenderer::audioFilePlaying() const {
  if (video_) return song_->player && song_->player->rate() != 0;
  return song_->playing;
}

// Records the wish and pauses at once, but does not start the player: without a movie,
// advanceSongWithClock does that on its next call.
void OVLPreviewRenderer::setAudioFilePlaying(bool playing) {
  song_->playing = playing;
  if (!playing && song_->player) song_->player->pause();
  updateDisplayLink();
}

double OVLPreviewRenderer::songEnd() const { return preview::songEnd(song_->length, song_->in, song_->out); }

double OVLPreviewRenderer::songTimeForMovieTime(double movieSeconds) const {
  // Movie time 12 with offset 5 and in point 30 gives song time 37.
  return movieSeconds - song_->offset + song_->in;
}

double OVLPreviewRenderer::songTimeForClock(double clockSeconds) const {
  return preview::songTimeForClock(clockSeconds, song_->in, songEnd(), song_->origin);
}

// The loop is handed to the player when it is made, so a change of range, length or mode is met
// with a new player. Anchor and seek state describe the old one and are reset with it.
void OVLPreviewRenderer::rebuildSongPlayer() {
  SongPlayback& song = *song_;
  if (song.url.empty()) return;
  // Read before the pause, so that a player that was moving can be started again below.
  const double rate = song.player ? song.player->rate() : 0;
  if (song.player) song.player->pause();
  const double end = songEnd();
  std::optional<media::SongLoop> loop;
  if (!video_ && song.length > 0 && end - song.in > kShortestLoop) loop = media::SongLoop{song.in, end};
  song.player = songPlayers_(song.url, loop);
  song.looping = loop.has_value();
  song.loopIn = song.in;
  song.loopEnd = end;
  song.seeking = false;
  song.originSet = false;
  song.awaitingStart = true;
  song.shifted.reset();
  if (rate != 0 && !video_ && song.playing && song.player) song.player->play();
}

// Placing anew also drops the shifted track and the clock anchor, which were worked out from the
// old placement; in clock mode the next advance rebuilds them.
void OVLPreviewRenderer::placeAudioFile() {
  SongPlayback& song = *song_;
  song.placed = song.fileAudio ? media::OVLPlaceAudioTrack(song.fileAudio, song.in, song.out, song.offset) : nullptr;
  song.shifted.reset();
  song.originSet = false;
}

void OVLPreviewRenderer::setAudioFileIn(double in, double out, double offset) {
  invalidatePerformHits();
  song_->in = std::max(in, 0.0);
  song_->out = out;
  song_->offset = offset;
  placeAudioFile();
  // The time of the change is noted because a running loop is rebuilt only once the range has
  // stayed put for more than 0.3 s. Dragging a point therefore does not make a new player at every
  // step.
  song_->rangeChangedAt = audioClockSeconds();
  ++sourceGeneration_;
  needsDisplay();
}

void OVLPreviewRenderer::advanceAudioFileAt(double) {
  SongPlayback& song = *song_;
  if (audioSource() != 3 || !song.player) return;
  // While a seek is under way neither mode steers the player; each call only looks whether it has
  // landed.
  if (song.seeking) {
    finishAudioFileSeekIfLanded();
    return;
  }
  const double end = songEnd();
  if (video_) {
    advanceSongWithMovie(end);
  } else {
    advanceSongWithClock(end);
  }
}

void OVLPreviewRenderer::advanceSongWithMovie(double end) {
  SongPlayback& song = *song_;
  // A player left over from clock mode would jump back at its loop end, so it is swapped for a
  // plain one.
  if (song.looping) rebuildSongPlayer();
  media::SongPlayer& player = *song.player;
  const double p = player.currentTime();
  const double t = songTimeForMovieTime(video_->player().currentTime());
  const double rate = video_->player().rate();
  if (t >= song.in && t < end && rate != 0) {
    const double now = clock_->now();
    const bool apart = player.rate() != rate || std::abs(p - t) > kMovieSyncTolerance;
    // With the movie at song time 40 and rate 1, the player is told to be at 40.12 when the clock
    // reads 0.12 s later. It is then left alone until 0.42 s from now, so that one correction
    // settles before the next is judged.
    if (player.status() == media::SongPlayer::Status::ReadyToPlay && apart && now >= song.syncGrace) {
      // Started a moment ahead, so the player is ready when the movie gets there.
      player.setRate(rate, t + kMovieSyncLead * rate, now + kMovieSyncLead);
      song.syncGrace = now + kMovieSyncLead + kMovieSyncRest;
    }
  } else if (player.rate() != 0) {
    player.pause();
  }
}

void OVLPreviewRenderer::advanceSongWithClock(double end) {
  SongPlayback& song = *song_;
  const double c = audioClockSeconds();
  if (!song.looping) {
    if (song.length > 0 && end - song.in > kShortestLoop) rebuildSongPlayer();
  } else if ((song.loopIn != song.in || song.loopEnd != end) && c - song.rangeChangedAt > kPlacementRest) {
    // A placement that keeps changing rebuilds the player once it rests.
    rebuildSongPlayer();
  }
  media::SongPlayer& player = *song.player;
  if (!song.playing) {
    if (player.rate() != 0) player.pause();
    song.originSet = false;
    return;
  }
  if (player.rate() == 0) player.play();
  const double n = end - song.in;
  if (!(n > kShortestPass)) return;
  const double p = player.currentTime();
  if (song.originSet) {
    const double s = songTimeForClock(c);
    if (!recordWithSong_ && !(p < song.in + 0.1) && !(p > end - 0.1)) {
      // The player is the master: the clock's idea of the song follows what
      // is heard.
      const double drift = songLoopDrift(p, s, n);
      // If the player is 0.1 s ahead, the drift is 0.1 and the origin moves back by 0.1, which
      // brings the expected song time forward to what is heard.
      if (std::abs(drift) > kClockDriftTolerance) {
        song.origin -= drift;
        song.shifted.reset();
      }
    }
  } else {
    // Not moving yet.
    if (song.awaitingStart && p <= song.in + 0.005) return;
    // With the clock at 100, the in point at 30 and the player at 32, the pass began at 98.
    song.origin = c - (std::clamp(p, song.in, end) - song.in);
    song.originSet = true;
    song.awaitingStart = false;
    song.shifted.reset();
  }
  if (!song.fileAudio) return;
  // k plus the in point is the clock time at which this pass began. It stays the same throughout a
  // pass, so the track is placed again only when the loop wraps or the range or anchor changes.
  const double k = songPassStart(c, song.origin, n, song.in);
  if (!song.shifted || k != song.shiftedOffset) {
    song.shifted = media::OVLPlaceAudioTrack(song.fileAudio, song.in, song.out, song.in + k);
    song.shiftedOffset = k;
  }
}

void OVLPreviewRenderer::seekAudioFileTo(double seconds) {
  SongPlayback& song = *song_;
  if (!song.player) return;
  song.seekFrom = audioFileTime();
  song.seekTarget = seconds;
  // Each seek takes a new serial, so that the callback of one overtaken by a later seek is
  // ignored.
  const std::uint64_t serial = ++song.seekSerial;
  song.seeking = true;
  song.player->seek(seconds, [weak = weak_from_this(), main = main_, serial](bool) {
    main->async([weak, serial] {
      auto self = weak.lock();
      if (self && self->song_->seekSerial == serial) self->finishAudioFileSeekIfLanded();
    });
  });
}

void OVLPreviewRenderer::finishAudioFileSeekIfLanded() {
  SongPlayback& song = *song_;
  if (!song.seeking || !song.player) return;
  // Landing is judged by where the player is, not by the seek's report.
  if (std::abs(song.player->currentTime() - song.seekTarget) > kSeekLanded) return;
  // Cleared before advancing, as advanceAudioFileAt would otherwise call straight back into this
  // method. The anchor is dropped because the player now stands elsewhere in the song.
  song.seeking = false;
  song.originSet = false;
  song.shifted.reset();
  advanceAudioFileAt(clock_->now());
  performHitGeneration();
  invalidatePerformHits();
}

void OVLPreviewRenderer::seekAudioFileToTime(double seconds) {
  SongPlayback& song = *song_;
  if (!song.player || video_) return;
  const double end = songEnd();
  // The target stays 0.01 s short of the end: with a range of 30 to 50, a request for 60 goes to
  // 49.99.
  const double last = end - 0.01 > song.in ? end - 0.01 : song.in;
  seekAudioFileTo(seconds < song.in ? song.in : std::min(seconds, last));
  // A seek may land on the in point itself, so the anchor must not wait for the player to move
  // past it.
  song.awaitingStart = false;
}

void OVLPreviewRenderer::restartAudioFile() {
  if (!song_->player) return;
  song_->awaitingStart = true;
  seekAudioFileTo(song_->in);
  setAudioFilePlaying(true);
}

std::vector<float> OVLPreviewRenderer::audioFileLevels() const {
  return overallLevelsOf(song_->fileAudio.get());
}

}  // namespace orvelune::preview
