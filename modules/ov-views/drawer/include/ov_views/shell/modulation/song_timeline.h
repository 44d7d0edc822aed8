// The song timeline apart from drawing: the song's values as the model holds
// them, the lane's time range and zones, what a drag in the lane changes, the
// readout and ruler texts, and the lane's picture as a list of shapes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ov_views/model_host/model_event.h"
#include "ov_views/shell/modulation/graphics.h"

namespace ov_views::shell::modulation::song_timeline {

// What the timeline shows of the song and the picture, read afresh from the
// model at each render and each gesture.
struct SongValues {
  double in = 0;
  double out = 0;  // not after `in`: to the song's end
  double starts_at = 0;
  bool in_render = false;
  std::optional<std::filesystem::path> path;
  double duration = 0;  // 0 or less while unknown
  bool ready = false;
  bool song_playing = false;
  double song_position = 0;
  bool movie = false;  // a movie whose transport state is known
  double movie_duration = 0.1;
  bool movie_playing = false;
  double movie_position = 0;
  std::optional<std::filesystem::path> movie_path;
  double frame_rate = 30;

  static SongValues read(const Model& model);
  double effective_out() const { return out > in ? out : duration; }
  // Where the song stops on the picture's time.
  double song_end() const { return starts_at + effective_out() - in; }
  double current_time() const { return movie ? movie_position : song_position; }
  bool playing() const { return movie ? movie_playing : song_playing; }
};

// m:ss:ff at `rate` frames per second, "−" before a negative time.
std::string frame_format(double t, double rate);
// The header's name of a path: its last component, invalid bytes replaced.
std::string file_name(const std::optional<std::filesystem::path>& path);

enum class SongDragMode : std::uint8_t { Scrub = 0, Move = 1, TrimIn = 2, TrimOut = 3 };
enum class SongZone : std::uint8_t { Empty = 0, Body = 1, InEdge = 2, OutEdge = 3 };

struct TimeRange {
  double start = 0;
  double end = 0.1;
  double span() const { return end - start; }
};

inline constexpr double kMovieLaneHeight = 88;
inline constexpr double kLoopLaneHeight = 64;
inline constexpr double kEdgeZone = 7;
inline constexpr double kTrimGap = 0.1;

struct SongTimelineState {
  struct WaveformKey {
    std::optional<std::filesystem::path> path;
    bool ready = false;
    double duration = 0;
    bool operator==(const WaveformKey& other) const;
  };
  struct Waveform {
    WaveformKey key;
    std::shared_ptr<const std::vector<double>> levels;
  };
  std::optional<Waveform> waveform;
  double drag_in = 0;
  double drag_out = 0;
  double drag_starts_at = 0;
  double drag_view_start = 0;
  double drag_view_end = 0;
  float drag_x = 0;
  std::optional<SongDragMode> drag_mode;
  // The lane's bounds in its window as last laid out; none before that.
  std::shared_ptr<std::optional<graphics::Bounds>> lane_bounds =
      std::make_shared<std::optional<graphics::Bounds>>();
  std::optional<model_host::SongScrubToken> scrub_token;
  std::optional<SongZone> hover;
};

// The lane's time range; the frozen range of the drag while one runs.
TimeRange view_range(const SongValues& song, const SongTimelineState& state);
// What lies under local point (x, y) of a lane `width` px wide.
SongZone zone_at(const SongValues& song, TimeRange range, double width, double x, double y);

// The placement a Move or trim at pointer x asks for: in, out (0 = to the
// song's end) and starts_at.
struct Placement {
  double in = 0;
  double out = 0;
  double starts_at = 0;
  bool operator==(const Placement&) const = default;
};
Placement drag_placement(const SongValues& song, const SongTimelineState& state, double width, double x);
// The song time (loop) or picture time (movie) a scrub at pointer x seeks.
double scrub_time(const SongTimelineState& state, double width, double x);
// starts_at one frame earlier (-1) or later (+1), snapped to frames.
Placement nudge_placement(const SongValues& song, int direction);

// The ruler's step for a lane `width` px wide showing `span` seconds, and its
// times (t = k × step within the range). The step grows past the usual
// choices so that no more than about one time per 70 px is ever made.
double ruler_step(double width, double span);
std::vector<double> ruler_times(TimeRange range, double step);
std::string ruler_label(double t, double step);

// The lane's picture.
struct LaneShape {
  enum class Kind : std::uint8_t { Rect, Bars, Triangle };
  Kind kind = Kind::Rect;
  graphics::Bounds rect;  // Rect
  double radius = 0;      // Rect
  std::optional<graphics::Hsla> fill;
  std::optional<graphics::Hsla> border;  // Rect: 1 px inside
  std::vector<graphics::Bounds> bars;    // Bars: one filled path
  std::array<graphics::Point, 3> corners{};  // Triangle
};
struct LaneInputs {
  graphics::Bounds bounds;
  TimeRange range;
  SongValues song;
  std::shared_ptr<const std::vector<double>> levels;
  std::optional<std::uint8_t> v;  // the drag mode while one runs, else the hover zone
  bool dark = false;
};
std::vector<LaneShape> lane_picture(const LaneInputs& in);

// The texts over the lane, at their left-top relative to the lane.
struct LaneLabel {
  enum class Kind : std::uint8_t { Ruler, Movie, Song };
  Kind kind = Kind::Ruler;
  std::string text;
  double x = 0;
  double y = 0;
};
std::vector<LaneLabel> lane_labels(const SongValues& song, TimeRange range, double width);

// The colours of both finishes.
graphics::Hsla dim_print(bool dark);
graphics::Hsla quiet_text(bool dark);
graphics::Hsla ink(bool dark);
inline constexpr graphics::Hsla kSongTeal{0.487654, 0.870968, 0.69, 1};
inline constexpr graphics::Hsla kActiveEdge{0.094697, 1.0, 0.56, 1};
inline constexpr graphics::Hsla kPlayhead{0, 0, 1.0, 1};
inline constexpr graphics::Hsla kLaneWell{0, 0, 0, 1};

}  // namespace ov_views::shell::modulation::song_timeline
