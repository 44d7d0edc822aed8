// The analysed sound: choosing its source (the movie's soundtrack, the live
// input or the song), analysing the soundtrack, the track every reading
// uses with the MIDI clock laid over it, and the readings themselves.
#include <algorithm>

#include "orvelune/audio_hits.h"
#include "orvelune/media/audio_input.h"
#include "orvelune/media/movie_sound.h"
#include "orvelune/media/video_source.h"
#include "orvelune/modulation.h"
#include "orvelune/parameter_schema.h"
#include "orvelune/preview/preview_renderer.h"
#include "song_playback.h"
#include "sound_selection.h"

namespace orvelune::preview {

namespace {

// Seconds of input analysis the modulators look back on.
constexpr double kInputSnapshotSeconds = 23;

}  // namespace

// A rate below 1 counts as 1, so an unset rate cannot divide by zero: frame 90 is 3 seconds at a
// rate of 30, and 90 seconds at a rate of 0.
double OVLPreviewRenderer::audioClockSeconds() const { return double(clockIndex_) / std::max(clockRate_, 1.0); }

std::int64_t OVLPreviewRenderer::audioSource() const { return sound_->source; }

bool OVLPreviewRenderer::setAudioSource(std::int64_t source, const std::optional<std::string>& deviceUID,
                                        Error* error) {
  if (source == kSoundSong && song_->url.empty()) {
    if (error != nullptr) *error = audioError(2, "Load an audio file first.");
    return false;
  }
  // The input opens before anything stops: one that cannot be opened leaves
  // the sound followed as it was.
  std::shared_ptr<media::OVLAudioInput> input;
  if (source == kSoundInput) {
    media::AudioError failure;
    input = media::OVLAudioInput::create(audioInputs_, deviceUID.value_or(""), &failure);
    if (!input) {
      if (error != nullptr) *error = Error{failure.domain, failure.code, failure.message};
      return false;
    }
  }
  // Hits found in the old sound must not run on into the new one, so the cursor and the generation
  // are reset before the source changes.
  invalidatePerformHits();
  if (audioInput_) audioInput_->stop();
  // For any source but the input, the local pointer is still null here, so this also lets go of
  // the input that was just stopped.
  audioInput_ = std::move(input);
  // The new input's sequence and clock frame could happen to match the old snapshot's, and
  // analysisAudio would then go on serving the old input's sound.
  sound_->inputSnapshot.reset();
  if (source != kSoundSong && song_->player) song_->player->pause();
  sound_->source = source;
  ++sourceGeneration_;
  updateDisplayLink();
  needsDisplay();
  if (onAudioChanged) onAudioChanged();
  return true;
}

bool OVLPreviewRenderer::movieAudioReady() const { return video_ && sound_->movieAudio; }
bool OVLPreviewRenderer::movieAudioAnalyzing() const { return video_ && sound_->movieAnalyzing; }

// Drops the old movie's analysis at once, analyses the new one on the soundtrack queue and stores
// the result on the main queue. A null track ends the analysis too: the movie is then neither
// ready nor analysing.
void OVLPreviewRenderer::analyzeSoundtrackOf(const std::filesystem::path& movie) {
  cancelSoundtrackAnalysis();
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  sound_->movieCancel = cancel;
  sound_->movieAudio.reset();
  sound_->movieAnalyzing = true;
  soundtrackQueue_->async([weak = weak_from_this(), main = main_, movie, cancel = media::CancelFlag(cancel)] {
    std::shared_ptr<const AudioTrack> track = media::OVLAnalyzeMovieAudio(movie, cancel);
    main->async([weak, movie, track = std::move(track)] {
      auto self = weak.lock();
      // A result for a movie no longer loaded is dropped. movieAnalyzing is left as it is, since
      // it may by now speak for a newer movie; with no movie loaded, movieAudioAnalyzing answers
      // false whatever it holds.
      if (!self || self->sourceURL_ != movie || !self->video_) return;
      self->sound_->movieAudio = track;
      self->sound_->movieAnalyzing = false;
      ++self->sourceGeneration_;
      self->needsDisplay();
      if (self->onAudioChanged) self->onAudioChanged();
    });
  });
}

void OVLPreviewRenderer::cancelSoundtrackAnalysis() {
  if (sound_->movieCancel) sound_->movieCancel->store(true);
  sound_->movieCancel.reset();
}

// The track as analysed, without the MIDI clock, or null where there is nothing to read. A song is
// read as placed against the movie while one is loaded, and as shifted otherwise.
std::shared_ptr<const AudioTrack> OVLPreviewRenderer::analysisAudio() {
  SoundSelection& sound = *sound_;
  switch (sound.source) {
    case kSoundSong: return video_ ? song_->placed : song_->shifted;
    case kSoundInput: {
      if (!audioInput_) return nullptr;
      // At most one snapshot a clock frame, and only of new analysis.
      const std::uint64_t sequence = audioInput_->sequence();
      // A snapshot is shared only while both the clock frame and the sequence stand still. Two
      // readings at frame 120 and sequence 50 get the same object; frame 121 or sequence 51 takes
      // a new one.
      if (!sound.inputSnapshot || sound.snapshotIndex != clockIndex_ || sound.snapshotSequence != sequence) {
        sound.snapshotSequence = sequence;
        sound.snapshotIndex = clockIndex_;
        sound.inputSnapshot = audioInput_->snapshotSeconds(kInputSnapshotSeconds, audioClockSeconds());
      }
      return sound.inputSnapshot;
    }
    case kSoundMovie: return video_ ? sound.movieAudio : nullptr;
    default: return nullptr;
  }
}

// What levels, tempo and modulators read. Hit detection goes to analysisAudio instead, so a
// running MIDI clock does not reach it.
std::shared_ptr<const AudioTrack> OVLPreviewRenderer::currentAudio() {
  std::shared_ptr<const AudioTrack> analysis = analysisAudio();
  if (!sound_->midi.running) return analysis;
  return midiClockOverlay(analysis, sound_->midi, clock_->now(), audioClockSeconds());
}

void OVLPreviewRenderer::setMIDIClock(double bpm, double beat, bool running) {
  // The time of arrival is kept beside the beat, and currentAudio hands over the present time with
  // it, so the overlay can tell how old the beat is.
  sound_->midi = MidiClock{bpm, beat, clock_->now(), running};
}

std::vector<media::AudioDeviceInfo> OVLPreviewRenderer::audioInputDevices() const {
  return audioInputs_ ? audioInputs_->inputDevices() : std::vector<media::AudioDeviceInfo>{};
}

std::optional<std::array<double, 5>> OVLPreviewRenderer::currentAudioLevels() {
  const std::shared_ptr<const AudioTrack> track = currentAudio();
  // No track, or no frame at the clock's time, gives no levels at all rather than zeros.
  const AudioFrame* frame = track ? track->at(audioClockSeconds()) : nullptr;
  if (frame == nullptr) return std::nullopt;
  return audioLevelsOf(*frame);
}

std::optional<std::array<double, 5>> OVLPreviewRenderer::audioAnalysisStatus() {
  const std::shared_ptr<const AudioTrack> track = currentAudio();
  const AudioFrame* frame = track ? track->at(audioClockSeconds()) : nullptr;
  if (frame == nullptr) return std::nullopt;
  return analysisStatusOf(*frame);
}

std::optional<std::array<double, 3>> OVLPreviewRenderer::detectedTempo() {
  return detectedTempoOf(currentAudio().get(), audioClockSeconds());
}

double OVLPreviewRenderer::audioReadingForSlot(int slot, Values values) {
  const CRTParameters look = OVLParametersFromValues(values);
  // The temporary pointer from currentAudio lives until the whole expression ends, which keeps the
  // track alive during the call.
  return modulatorAudio(look, slot, audioClockSeconds(), currentAudio().get());
}

double OVLPreviewRenderer::rawAudioReadingForSlot(int slot, Values values) {
  const CRTParameters look = OVLParametersFromValues(values);
  return modulatorAudioRaw(look, slot, audioClockSeconds(), currentAudio().get());
}

// Both halves are needed: the cursor starts afresh at the next performHits, and the changed
// generation tells callers that earlier hits no longer count.
void OVLPreviewRenderer::invalidatePerformHits() {
  performHitCursor_.valid = false;
  ++sound_->hitGeneration;
}

// Compares what is followed now with the last call and invalidates the hits when it changed. The
// first call only records the key and leaves the generation alone.
std::uint64_t OVLPreviewRenderer::performHitGeneration() {
  SoundSelection& sound = *sound_;
  // A new snapshot, placement or analysis is a new object to follow.
  const void* followed = sound.source == kSoundInput ? static_cast<const void*>(audioInput_.get())
                                                     : static_cast<const void*>(analysisAudio().get());
  // The source number keeps sources without a track apart: with a null pointer the movie's key is
  // 1 and the song's is 3.
  const std::uint64_t key = std::uint64_t(reinterpret_cast<std::uintptr_t>(followed)) * 31 + std::uint64_t(sound.source);
  // A separate flag is needed because 0 is a real key: no source and no track give 0 * 31 + 0.
  if (!sound.hasHitSourceKey) {
    sound.hitSourceKey = key;
    sound.hasHitSourceKey = true;
  } else if (key != sound.hitSourceKey) {
    invalidatePerformHits();
    sound.hitSourceKey = key;
  }
  return sound.hitGeneration;
}

std::vector<double> OVLPreviewRenderer::performHits(double sensitivity, double minimumGap, bool baseline) {
  // While a movie frame or a song seek is awaited the clock may not match the sound, so nothing is
  // consumed and the cursor stays as it was.
  if (performHitsAwaitingMovieFrame_ || song_->seeking) return {};
  const std::shared_ptr<const AudioTrack> track = analysisAudio();
  // Called for its effect: it brings hitSourceKey up to date, which is read below, and invalidates
  // the cursor if the sound changed.
  performHitGeneration();
  if (!track) {
    performHitCursor_.valid = false;
    return {};
  }
  const std::uint64_t key = sound_->hitSourceKey;
  if (baseline) invalidatePerformHits();
  return performHitCursor_.consume(*track, audioClockSeconds(), key, AudioHitSettings{sensitivity, minimumGap},
                                   baseline);
}

std::vector<double> OVLPreviewRenderer::performFileHits(double sensitivity, double minimumGap) const {
  const AudioTrack* track = nullptr;
  // Without a movie this reads the file's own analysis, not the shifted track analysisAudio gives,
  // so the times are those of the file. The live input and no source give an empty list.
  if (sound_->source == kSoundSong) track = video_ ? song_->placed.get() : song_->fileAudio.get();
  if (sound_->source == kSoundMovie) track = sound_->movieAudio.get();
  if (track == nullptr) return {};
  return audioHitTimes(*track, AudioHitSettings{sensitivity, minimumGap});
}

std::vector<float> OVLPreviewRenderer::performWaveform() const {
  if (sound_->source == kSoundSong) return overallLevelsOf(song_->fileAudio.get());
  if (sound_->source == kSoundMovie) return overallLevelsOf(sound_->movieAudio.get());
  return {};
}

// A paused song counts too, as only the player's presence is tested.
bool OVLPreviewRenderer::soundNeedsFrames() const {
  return audioInput_ || (sound_->source == kSoundSong && song_->player);
}

void OVLPreviewRenderer::stopSound() {
  if (song_->player) song_->player->pause();
  song_->playing = false;
  song_->player.reset();
  // With the URL empty, setAudioSource refuses the song until another file is loaded. The source
  // number itself is not changed here.
  song_->url.clear();
  if (audioInput_) audioInput_->stop();
  audioInput_.reset();
  if (song_->cancel) song_->cancel->store(true);
  cancelSoundtrackAnalysis();
}

}  // namespace orvelune::preview
