// The live inputs as the application reads them: the sources offered, and
// what the preview's main input and Source B show.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ov_host {

// The number is the engine's.
enum class LiveKind : std::uint8_t { Camera = 0, Display = 1, Window = 2, FrameShare = 3 };

// "Camera", "Display", "Window" or "FrameShare".
constexpr std::string_view live_kind_name(LiveKind kind) {
  switch (kind) {
    case LiveKind::Camera: return "Camera";
    case LiveKind::Display: return "Display";
    case LiveKind::Window: return "Window";
    case LiveKind::FrameShare: return "FrameShare";
  }
  return "Camera";
}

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

struct ScreenSourcesEvent {
  std::vector<LiveSource> sources;
  std::optional<std::string> error;

  bool operator==(const ScreenSourcesEvent&) const = default;
};

}  // namespace ov_host
