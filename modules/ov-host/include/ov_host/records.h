// The engine host's state records and the events it queues for the
// application. Compared field by field; floats by ordinary equality.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ov_host/audio_records.h"
#include "ov_host/live_records.h"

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
