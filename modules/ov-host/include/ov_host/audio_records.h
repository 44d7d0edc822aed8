// The engine's sound analysis as the application reads it: the analysed
// source, the song and its placement, the levels, the detected tempo and the
// readings of the modulator slots.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ov_host {

// The engine numbers them Off 0, Movie 1, Input 2, File 3.
enum class AudioSource : std::uint8_t { Movie = 0, File = 1, Input = 2, Off = 3 };

// "movie", "file", "input" or "off": the session's form.
constexpr std::string_view audio_source_text(AudioSource source) {
  switch (source) {
    case AudioSource::Movie: return "movie";
    case AudioSource::File: return "file";
    case AudioSource::Input: return "input";
    case AudioSource::Off: return "off";
  }
  return "movie";
}

constexpr std::uint32_t engine_audio_source(AudioSource source) {
  switch (source) {
    case AudioSource::Movie: return 1;
    case AudioSource::File: return 3;
    case AudioSource::Input: return 2;
    case AudioSource::Off: return 0;
  }
  return 0;
}

struct AudioDevice {
  std::string name;
  std::string uid;

  bool operator==(const AudioDevice&) const = default;
};

// Where the song plays against the picture, in seconds; an end not after the
// start is the song's own end.
struct SongPlacement {
  double start = 0;
  double end = 0;
  double offset = 0;
  bool in_render = false;

  bool operator==(const SongPlacement&) const = default;
};

struct SongState {
  std::optional<std::filesystem::path> path;  // none: no song loaded
  bool ready = false;                          // analysed
  double duration = 0;
  SongPlacement placement;
  bool playing = false;
  double time = 0;  // of the song's player

  // Numbers compare as numbers (a NaN equals nothing); paths by their
  // components, so repeated or trailing separators make no difference.
  bool operator==(const SongState& other) const;
};

struct DetectedTempo {
  double bpm = 0;
  double beat = 0;
  double confidence = 0;

  bool operator==(const DetectedTempo&) const = default;
};

struct AudioState {
  AudioSource source = AudioSource::Movie;
  std::optional<std::string> device_uid;
  std::uint64_t media_generation = 0;
  double clock_seconds = 0;
  std::uint64_t hit_generation = 0;
  bool hits_gated = false;
  bool movie_ready = false;
  bool movie_analyzing = false;
  SongState song;
  std::array<double, 5> levels{};    // level, bass, mids, highs, beat
  std::array<double, 5> analysis{};  // two channel peaks, tempo, confidence, 1
  std::optional<DetectedTempo> detected_tempo;
  std::vector<double> raw_slots;
  std::vector<double> slots;  // the current reading of each modulator slot

  bool operator==(const AudioState&) const = default;
};

struct AudioEvent {
  AudioState state;
  std::vector<double> hits;  // seconds, found since the previous event

  bool operator==(const AudioEvent&) const = default;
};

}  // namespace ov_host
