// The engine host's state records and the events it queues for the
// application. Compared field by field; floats by ordinary equality.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ov_host {

enum class MediaKind : std::uint8_t { None = 0, Image = 1, Movie = 2 };

struct MediaInfo {
  double duration = 0;
  double frame_rate = 0;
  std::uint64_t generation = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  MediaKind kind = MediaKind::None;
  bool hdr = false;

  bool operator==(const MediaInfo&) const = default;
};

struct TransportState {
  double time = 0;
  double duration = 0;
  double frame_rate = 0;
  bool playing = false;
  bool seeking = false;

  bool operator==(const TransportState&) const = default;
};

struct ZoomState {
  double zoom = 1;
  double x = 0.5;
  double y = 0.5;

  bool operator==(const ZoomState&) const = default;
};

struct MediaEvent {
  enum Kind : std::uint8_t {
    MetadataKnown = 0,
    FirstPictureReady = 1,
    PlayedToEnd = 2,
    SeekFinished = 3,
    RateChanged = 4,
    PeriodicTime = 5,
  };
  double time = 0;
  double duration = 0;
  double frame_rate = 0;
  std::uint64_t generation = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  MediaKind media_kind = MediaKind::None;
  bool hdr = false;
  Kind kind = MetadataKnown;
  bool playing = false;
  bool seeking = false;
  bool seek_completed = false;

  bool operator==(const MediaEvent&) const = default;
};

enum class AudioSource : std::uint8_t { Movie = 0, File = 1, Input = 2, Off = 3 };

// "movie", "file", "input" or "off".
constexpr std::string_view audio_source_text(AudioSource source) {
  switch (source) {
    case AudioSource::Movie: return "movie";
    case AudioSource::File: return "file";
    case AudioSource::Input: return "input";
    case AudioSource::Off: return "off";
  }
  return "movie";
}

struct AudioDevice {
  std::string name;
  std::string uid;

  bool operator==(const AudioDevice&) const = default;
};

struct SongState {
  std::string path;
  double position = 0;
  double duration = 0;
  bool ready = false;
  bool playing = false;
  double song_in = 0;
  double song_out = 0;
  double song_offset = 0;

  bool operator==(const SongState&) const = default;
};

// Where the song plays against the picture, in seconds; an end of 0 is the
// song's own end.
struct SongPlacement {
  double start = 0;
  double end = 0;
  double offset = 0;
  bool in_render = false;

  bool operator==(const SongPlacement&) const = default;
};

struct DetectedTempo {
  double bpm = 0;
  double beat = 0;
  double confidence = 0;

  bool operator==(const DetectedTempo&) const = default;
};

// The engine's sound analysis as of one event.
struct AudioState {
  AudioSource source = AudioSource::Movie;
  std::optional<std::string> device_uid;
  std::uint64_t media_generation = 0;
  double clock_seconds = 0;
  std::uint64_t hit_generation = 0;
  bool hits_gated = false;
  bool movie_ready = false;
  bool movie_analyzing = false;
  std::optional<SongState> song;
  std::vector<double> levels;    // level, bass, mids, highs
  std::vector<double> analysis;  // the analyser's further readings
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

enum class LiveKind : std::uint8_t { Camera = 0, Display = 1, Window = 2, FrameShare = 3 };

struct LiveSource {
  LiveKind kind = LiveKind::Camera;
  std::string id;
  std::string name;
  std::string detail;

  bool operator==(const LiveSource&) const = default;
};

struct LiveState {
  std::optional<LiveSource> source_a;
  std::optional<LiveSource> source_b;
  std::optional<std::string> ended;
  std::optional<std::string> source_b_ended;
  double width = 0;
  double height = 0;
  double latency_ms = 0;
  double latency_peak_ms = 0;
  double arrival_ms = 0;
  std::uint64_t latency_samples = 0;
  bool live = false;
  bool window_stalled = false;
  bool has_source_b = false;
  bool is_hdr = false;
  bool flip = false;
  bool mirror = false;

  bool operator==(const LiveState&) const = default;
};

enum class OutputKind : std::uint8_t { FrameShare = 0, Ndi = 1, VirtualCamera = 2, Display = 3 };
enum class OutputFit : std::uint8_t { Fit = 0, Fill = 1, Stretch = 2 };

struct DisplayState {
  std::string screen_id = "0";
  std::string active_screen_id = "0";
  bool enabled = false;
  OutputFit fit = OutputFit::Fit;

  bool operator==(const DisplayState&) const = default;
};

struct NdiState {
  std::string name = "Orvelune";
  std::optional<std::string> problem;
  std::uint64_t connections = 0;
  bool enabled = false;
  bool on_program = false;

  bool operator==(const NdiState&) const = default;
};

struct CameraState {
  bool enabled = false;
  bool device_found = false;
  bool connected = false;
  OutputFit fit = OutputFit::Fit;

  bool operator==(const CameraState&) const = default;
};

struct FrameShareState {
  bool enabled = false;
  bool receiving = false;  // a client receives the frames

  bool operator==(const FrameShareState&) const = default;
};

// Every output off by default.
struct OutputState {
  FrameShareState frame_share;
  DisplayState display;
  NdiState ndi;
  CameraState camera;
  std::uint32_t height = 0;  // 0 until the host reports one
  bool background_rendering = false;

  bool operator==(const OutputState&) const = default;
};

// What one output is switched to; fields of other kinds stay empty.
struct OutputConfig {
  std::string screen_id;
  std::string ndi_name;
  bool enabled = false;
  OutputFit fit = OutputFit::Fit;
  OutputKind kind = OutputKind::FrameShare;

  bool operator==(const OutputConfig&) const = default;
};

struct Screen {
  std::string id;
  std::string name;

  bool operator==(const Screen&) const = default;
};

struct RecordingState {
  bool recording = false;
  bool finishing = false;
  double seconds = 0;
  std::uint64_t dropped_frames = 0;
  std::optional<std::string> path;
  std::optional<std::string> error;
  std::optional<std::string> space_warning;

  bool operator==(const RecordingState&) const = default;
};

// The card the preview shows without a picture source.
struct IdleCard {
  enum class Focus : std::uint8_t { None = 0, OpenFile = 1, LiveInput = 2, InstallPlugins = 3 };
  std::uint32_t glitch = 0;  // glitch frame, 0 for none
  Focus focus = Focus::None;
  bool blink = false;
  bool pressed = false;
  bool no_glitch = false;

  // The card at rest: no glitch, no key in focus, the caret blinking.
  static IdleCard resting() { return {0, Focus::None, true, false, false}; }

  bool operator==(const IdleCard&) const = default;
};

struct ScreenSourcesEvent {
  std::vector<LiveSource> sources;
  std::optional<std::string> error;

  bool operator==(const ScreenSourcesEvent&) const = default;
};

struct CameraInstallState {
  enum class Kind : std::uint8_t {
    Unavailable,
    NotInstalled,
    Installing,
    NeedsApproval,
    MoveToApplications,
    Installed,
    Failed,
  };
  Kind kind = Kind::Unavailable;
  std::string message;  // only for Failed

  bool operator==(const CameraInstallState&) const = default;
};

// Events of the engine side, queued to the UI thread.
namespace event {
struct FrameProcessed {
  double gpu_time = 0;  // seconds of GPU work for the shown frame
  bool operator==(const FrameProcessed&) const = default;
};
struct PassEnded {
  std::uint64_t pass = 0;
  double time = 0;
  bool operator==(const PassEnded&) const = default;
};
struct FirstDrawable {
  std::uint64_t token = 0;
  bool operator==(const FirstDrawable&) const = default;
};
}  // namespace event

using HostEvent = std::variant<event::FrameProcessed, event::PassEnded, MediaEvent, AudioEvent, LiveState,
                               OutputState, RecordingState, ScreenSourcesEvent, event::FirstDrawable>;

}  // namespace ov_host
