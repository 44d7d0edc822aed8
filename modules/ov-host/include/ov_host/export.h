// Movie exports as the application drives them: what to write, the session
// it controls and the events it reports.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <variant>
#include <vector>

#include "ov_host/core.h"
#include "ov_host/host_error.h"

namespace ov_host {

enum class ExportCodec : std::uint8_t { ProRes422HQ = 0, ProRes4444 = 1, H264 = 2, Hevc = 3 };

struct ExportRequest {
  std::filesystem::path destination;
  std::vector<std::filesystem::path> protected_inputs;  // never overwritten
  double feedback_warmup_seconds = 0;  // 0 to 2
  double loop_blend_seconds = 0;       // 0 to 2
  ExportCodec codec = ExportCodec::ProRes422HQ;
  bool overwrite_existing = false;
  bool paused = false;      // created paused
  bool background = false;  // run as background work
  bool preview = false;     // deliver preview pictures

  bool operator==(const ExportRequest&) const = default;
};

// A movie to export in place of the preview's media, with its look.
struct ExportSource {
  std::filesystem::path path;
  core::Values values{};

  bool operator==(const ExportSource&) const = default;
};

struct ExportProgress {
  double progress = 0;  // 0 to 1
  double frames_per_second = 0;
  double duration = 0;  // seconds of movie to export
  bool started = false;
  bool finished = false;
  bool paused = false;
  bool background = false;

  bool operator==(const ExportProgress&) const = default;
};

namespace export_event {
struct State {
  ExportProgress progress;
  bool operator==(const State&) const = default;
};
struct Preview {
  std::vector<std::uint8_t> picture;  // PNG
  double time = 0;                    // movie seconds
  bool operator==(const Preview&) const = default;
};
struct Finished {
  std::optional<HostError> error;
  ExportProgress progress;
  // Some frames were drawn with fewer lines or samples than the look asks
  // for, to stay within the export's memory.
  bool drawn_smaller = false;
  bool operator==(const Finished&) const = default;
};
}  // namespace export_event

using ExportEvent = std::variant<export_event::State, export_event::Preview, export_event::Finished>;

// A still written: its look was drawn with fewer lines or samples than it
// asks for, to stay within the process's memory.
struct ExportedStill {
  bool drawn_smaller = false;
  bool operator==(const ExportedStill&) const = default;
};

class ExportSession {
 public:
  virtual ~ExportSession() = default;
  virtual HostResult<void> start() = 0;
  virtual HostResult<void> cancel() = 0;
  virtual HostResult<void> set_paused(bool paused) = 0;
  virtual HostResult<void> set_background(bool background) = 0;
  virtual HostResult<ExportProgress> state() = 0;
};

}  // namespace ov_host
