// What the renderer keeps of the analysed sound: which source it follows,
// the movie's soundtrack analysis, the snapshot of the live input, the MIDI
// clock, and where sound-hit detection stands.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "audio_readings.h"
#include "orvelune/audio_track.h"

namespace orvelune::preview {

// The engine's numbers of the sources.
enum : std::int64_t { kSoundOff = 0, kSoundMovie = 1, kSoundInput = 2, kSoundSong = 3 };

struct SoundSelection {
  std::int64_t source = kSoundOff;

  std::shared_ptr<const AudioTrack> movieAudio;
  bool movieAnalyzing = false;
  std::shared_ptr<std::atomic<bool>> movieCancel;

  std::shared_ptr<const AudioTrack> inputSnapshot;
  std::int64_t snapshotIndex = 0;
  std::uint64_t snapshotSequence = 0;

  MidiClock midi;

  std::uint64_t hitGeneration = 0;
  std::uint64_t hitSourceKey = 0;
  bool hasHitSourceKey = false;
};

}  // namespace orvelune::preview
