// The engine host's state records. Compared field by field; floats by
// ordinary equality.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ov_host/audio_records.h"
#include "ov_host/live_records.h"

namespace ov_host {

// Every engine value other than 1 and 2 reads as None.
enum class MediaKind : std::uint8_t { None = 0, Still = 1, Movie = 2 };

// What is loaded in the preview.
struct MediaInfo {
  MediaKind kind = MediaKind::None;
  std::uint32_t width = 0;  // pixels of the source picture, 0 while there is none
  std::uint32_t height = 0;
  bool hdr = false;
  double duration = 0;    // seconds; 0 until known, and for stills
  double frame_rate = 0;  // nominal, of the first video track; 0 when none
  std::uint64_t generation = 0;  // a new value for every load

  bool operator==(const MediaInfo&) const = default;
};

struct TransportState {
  double time = 0;  // seconds, never negative
  double duration = 0;
  double frame_rate = 0;
  bool playing = false;
  bool seeking = false;  // a seek has not settled yet

  bool operator==(const TransportState&) const = default;
};

// The preview's magnification and the picture point at the middle of the
// view (0 to 1, from the top left).
struct ZoomState {
  double zoom = 1;
  double center_x = 0.5;
  double center_y = 0.5;

  bool operator==(const ZoomState&) const = default;
};

// The preview's kernels made so far and, of those, the ones still compiling.
struct KernelBuilds {
  std::uint64_t made = 0;
  std::uint64_t building = 0;

  bool operator==(const KernelBuilds&) const = default;
};

enum class MediaEventKind : std::uint8_t {
  Loaded = 0,       // the movie's duration and tracks are known
  Ready = 1,        // the first picture is shown
  Ended = 2,        // played to its end
  Seeked = 3,       // a seek settled
  RateChanged = 4,  // play, pause, the end
  Tick = 5,         // every quarter second of playing, and on jumps
};

struct MediaEvent {
  MediaEventKind kind = MediaEventKind::Loaded;
  MediaInfo info;  // at the moment of the event
  double time = 0;
  bool playing = false;
  bool seeking = false;
  bool finished = false;  // the seek completed

  bool operator==(const MediaEvent&) const = default;
};

// Written by the application's evaluator and carried back to it unchanged.
struct EvalEvent {
  std::uint64_t key = 0;
  double before_seconds = 0;
  double after_seconds = 0;

  bool operator==(const EvalEvent&) const = default;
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
  bool has_clients = false;  // a client receives the frames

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

// What this build and computer can offer of one output.
struct OutputCapability {
  OutputKind kind = OutputKind::FrameShare;
  bool available = false;

  bool operator==(const OutputCapability&) const = default;
};

// A screen's frame in points, the origin at the lower left of the primary
// screen and y upwards; `scale` is pixels per point.
struct Screen {
  std::string id;  // the display identifier as decimal text
  std::string name;
  bool is_main = false;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double scale = 1;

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

// A monitor channel's caption: width × height × 4 bytes of RGBA, rows from
// the top.
struct ChannelRaster {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;

  bool operator==(const ChannelRaster&) const = default;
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

}  // namespace ov_host
