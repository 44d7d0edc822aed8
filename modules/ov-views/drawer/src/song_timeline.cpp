#include "ov_views/shell/modulation/song_timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include <unicode/unistr.h>

#include "ov_model/model/model.h"
#include "ov_views/shell/modulation/units.h"

namespace ov_views::shell::modulation::song_timeline {

namespace {

using graphics::Bounds;
using graphics::Hsla;
using graphics::with_alpha;

constexpr double kRulerHeight = 22;
constexpr double kMovieSongTop = 46;
constexpr double kLaneWellHeight = 42;
constexpr double kMinRulerSpacing = 70;
constexpr std::array<double, 12> kRulerSteps{0.1, 0.25, 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300};
constexpr double kLongestStep = 600;

double finite_or(double x, double fallback) { return std::isfinite(x) ? x : fallback; }

double snap_to_frames(double t, double rate) { return std::round(t * rate) / rate; }

// An end within 10 ms of the song's end plays to the end.
double stored_out(double out, double duration) { return out >= duration - 0.01 ? 0 : out; }

std::string two_digits(long long n) {
  char text[24];
  std::snprintf(text, sizeof text, "%02lld", n);
  return text;
}

}  // namespace

SongValues SongValues::read(const Model& model) {
  SongValues v;
  const auto& session = model.state.session;
  const auto& perform = model.perform;
  v.in = session.song_in;
  v.out = session.song_out;
  v.starts_at = session.song_offset;
  v.in_render = session.song_in_render;
  v.path = model.state.song ? model.state.song : perform.audio_state.song.path;
  v.duration = perform.song_duration;
  v.ready = perform.song_ready;
  v.song_playing = perform.song_playing;
  v.song_position = perform.playhead;
  v.movie = model.media.kind == ov_host::MediaKind::Movie && model.transport.has_value();
  if (model.transport) {
    v.movie_duration = std::max(finite_or(model.transport->duration, 0), 0.1);
    v.movie_playing = model.transport->playing;
    v.movie_position = model.transport->time;
  }
  if (model.media_path) v.movie_path = std::filesystem::path(*model.media_path);
  const double rate = model.transport ? model.transport->frame_rate : model.media.frame_rate;
  v.frame_rate = std::isfinite(rate) && rate > 0 ? rate : 30;
  return v;
}

std::string frame_format(double t, double rate) {
  t = finite_or(t, 0);
  if (!std::isfinite(rate) || rate <= 0) rate = 30;
  const auto n = static_cast<long long>(std::round(std::min(std::fabs(t) * rate, 1e15)));
  const auto frames = std::max(static_cast<long long>(std::round(rate)), 1LL);
  const long long seconds = n / frames;
  std::string text = t < 0 ? "\u2212" : "";
  text += std::to_string(seconds / 60) + ":" + two_digits(seconds % 60) + ":" + two_digits(n % frames);
  return text;
}

std::string file_name(const std::optional<std::filesystem::path>& path) {
  if (!path) return {};
  std::string text;
  icu::UnicodeString::fromUTF8(path->filename().string()).toUTF8String(text);
  return text;
}

bool SongTimelineState::WaveformKey::operator==(const WaveformKey& other) const {
  // Paths compare component by component; durations exactly.
  return path == other.path && ready == other.ready && duration == other.duration;
}

TimeRange view_range(const SongValues& song, const SongTimelineState& state) {
  if (state.drag_mode) return {state.drag_view_start, state.drag_view_end};
  if (!song.movie) return {0, std::max(song.duration, 0.1)};
  const double d = song.movie_duration;
  const double start = std::max(std::min(song.starts_at, 0.0), -0.5 * d);
  const double end = std::max(std::min(std::max(d, song.song_end()), 1.5 * d), start + 0.1);
  return {start, end};
}

SongZone zone_at(const SongValues& song, TimeRange range, double width, double x, double y) {
  const double w = std::max(width, 1.0);
  const auto near = [&](double edge) { return std::fabs(x - edge) < kEdgeZone; };
  if (song.movie) {
    if (y < kMovieSongTop) return SongZone::Empty;
    const double xs = w * (song.starts_at - range.start) / range.span();
    const double xe = w * (song.song_end() - range.start) / range.span();
    if (near(xs)) return SongZone::InEdge;
    if (near(xe)) return SongZone::OutEdge;
    if (xs < x && x < xe) return SongZone::Body;
    return SongZone::Empty;
  }
  if (y < kRulerHeight) return SongZone::Empty;
  const double xi = w * song.in / range.end;
  const double xo = w * song.effective_out() / range.end;
  if (near(xi)) return SongZone::InEdge;
  if (near(xo)) return SongZone::OutEdge;
  return SongZone::Empty;
}

Placement drag_placement(const SongValues& song, const SongTimelineState& state, double width, double x) {
  const double w = std::max(width, 1.0);
  const double span = state.drag_view_end - state.drag_view_start;
  const double dt = span * (x - state.drag_x) / w;
  Placement p{state.drag_in, state.drag_out, state.drag_starts_at};
  switch (state.drag_mode.value_or(SongDragMode::Scrub)) {
    case SongDragMode::Move: p.starts_at = snap_to_frames(state.drag_starts_at + dt, song.frame_rate); break;
    case SongDragMode::TrimIn:
      p.in = std::min(std::max(state.drag_in + dt, 0.0), state.drag_out - kTrimGap);
      // The song's material stays where it was on the picture's time.
      if (song.movie) p.starts_at = state.drag_starts_at + (p.in - state.drag_in);
      break;
    case SongDragMode::TrimOut:
      p.out = std::min(std::max(state.drag_out + dt, state.drag_in + kTrimGap), song.duration);
      break;
    case SongDragMode::Scrub: break;
  }
  p.out = stored_out(p.out, song.duration);
  return p;
}

double scrub_time(const SongTimelineState& state, double width, double x) {
  const double w = std::max(width, 1.0);
  const double span = state.drag_view_end - state.drag_view_start;
  return state.drag_view_start + span * std::clamp(x, 0.0, w) / w;
}

Placement nudge_placement(const SongValues& song, int direction) {
  const double r = song.frame_rate;
  return {song.in, stored_out(song.effective_out(), song.duration),
          snap_to_frames(song.starts_at + direction / r, r)};
}

double ruler_step(double width, double span) {
  const double p = width / span;
  if (!(p > 0)) return std::numeric_limits<double>::infinity();  // no room: no ruler
  for (const double d : kRulerSteps)
    if (d * p >= kMinRulerSpacing) return d;
  // A step that would crowd the ruler (an absurd duration) grows until its
  // times stand as far apart as the others.
  if (kLongestStep * p >= 2) return kLongestStep;
  double d = kLongestStep;
  while (d * p < kMinRulerSpacing) d *= 2;
  return d;
}

std::vector<double> ruler_times(TimeRange range, double step) {
  std::vector<double> times;
  if (!(step > 0) || !std::isfinite(step) || !std::isfinite(range.start) || !std::isfinite(range.end)) return times;
  for (double k = std::ceil(range.start / step);; k += 1) {
    const double t = k * step;
    if (t > range.end) break;
    times.push_back(t);
  }
  return times;
}

std::string ruler_label(double t, double step) {
  std::string text = t < -0.0001 ? "\u2212" : "";
  const double a = std::fabs(t);
  if (step < 1) {
    // Tenths through the drawer's locale-free digits: the program takes its
    // locale from the environment, and printf would print a decimal comma.
    std::string seconds = units::fixed(std::fmod(a, 60), 1);
    if (seconds.size() < 4) seconds.insert(0, 4 - seconds.size(), '0');
    return text + std::to_string(static_cast<long long>(std::trunc(a)) / 60) + ":" + seconds;
  }
  const auto whole = static_cast<long long>(std::round(a));
  return text + std::to_string(whole / 60) + ":" + two_digits(whole % 60);
}

Hsla ink(bool dark) { return dark ? Hsla{0.133333, 0.102041, 0.8775, 1} : Hsla{0.083333, 0.04, 0.125, 1}; }
Hsla dim_print(bool dark) { return dark ? Hsla{0.166667, 0.012346, 0.595, 1} : Hsla{0.1, 0.050505, 0.2475, 1}; }
Hsla quiet_text(bool dark) { return dark ? Hsla{0.125, 0.029412, 0.66, 1} : Hsla{0.083333, 0.038462, 0.26, 1}; }

std::vector<LaneShape> lane_picture(const LaneInputs& in) {
  const Bounds& b = in.bounds;
  const auto& song = in.song;
  const double span = in.range.span();
  const auto x = [&](double t) { return b.x + b.w * (t - in.range.start) / span; };
  const auto rect = [](Bounds r, double radius, std::optional<Hsla> fill, std::optional<Hsla> border = {}) {
    return LaneShape{LaneShape::Kind::Rect, r, radius, fill, border, {}, {}};
  };
  const Hsla dim = dim_print(in.dark);
  std::vector<LaneShape> out;

  for (const double t : ruler_times(in.range, ruler_step(b.w, span)))
    out.push_back(rect({x(t), b.y + 12, 1, 6}, 0, dim));
  out.push_back(rect({b.x, b.y + 17.5, b.w, 0.5}, 0, with_alpha(dim, 0.6)));
  double top = kRulerHeight;
  if (song.movie) {
    const Hsla ink_colour = ink(in.dark);
    out.push_back(rect({x(0), b.y + 22, std::max(x(song.movie_duration) - x(0), 1.0), 20}, 3,
                       with_alpha(ink_colour, 0.12), with_alpha(ink_colour, 0.22)));
    top = kMovieSongTop;
  }
  out.push_back(rect({b.x, b.y + top, b.w, kLaneWellHeight}, 3, with_alpha(kLaneWell, 0.18)));

  const double xs = x(song.movie ? song.starts_at : song.in);
  const double xe = x(song.movie ? song.song_end() : song.effective_out());
  const double bw = std::max(xe - xs, 2.0);
  const Bounds block{xs, b.y + top, bw, kLaneWellHeight};
  const bool body = in.v == 1;
  out.push_back(rect(block, 4, with_alpha(kSongTeal, body ? 0.24 : 0.16)));

  const auto& levels = in.levels;
  if (levels && !levels->empty() && b.w > 0) {
    std::vector<Bounds> inside;
    std::vector<Bounds> outside;
    for (double px = 0; px < b.w; px += 2) {
      const double t = in.range.start + span * px / b.w;
      double song_time = t;
      bool strong = true;
      if (song.movie) {
        if (!(song.starts_at <= t && t < song.song_end())) continue;
        song_time = song.in + (t - song.starts_at);
      } else {
        strong = song.in <= t && t < song.effective_out();
      }
      const double index = std::trunc(song_time * 100);
      if (!(index >= 0) || index >= double(levels->size())) continue;
      const double level = (*levels)[std::size_t(index)];
      (strong ? inside : outside)
          .push_back({b.x + px, b.y + top + 25 - 12 * level, 1.4, std::max(24 * level, 1.0)});
    }
    if (!outside.empty())
      out.push_back({LaneShape::Kind::Bars, {}, 0, with_alpha(kSongTeal, 0.22), {}, std::move(outside), {}});
    if (!inside.empty())
      out.push_back({LaneShape::Kind::Bars, {}, 0, with_alpha(kSongTeal, 0.85), {}, std::move(inside), {}});
  }

  out.push_back(rect(block, 4, std::nullopt, with_alpha(kSongTeal, body ? 0.9 : 0.55)));
  const Hsla handle = with_alpha(kSongTeal, 0.6);
  out.push_back(rect({xs, b.y + top, 4, kLaneWellHeight}, 2, in.v == 2 ? kActiveEdge : handle));
  out.push_back(rect({xs + bw - 4, b.y + top, 4, kLaneWellHeight}, 2, in.v == 3 ? kActiveEdge : handle));

  const double xp = x(song.current_time());
  out.push_back(rect({xp - 0.75, b.y, 1.5, b.h}, 0, with_alpha(kPlayhead, 0.9)));
  out.push_back({LaneShape::Kind::Triangle, {}, 0, kPlayhead, {}, {},
                 {{{xp - 5, b.y}, {xp + 5, b.y}, {xp, b.y + 7}}}});
  return out;
}

std::vector<LaneLabel> lane_labels(const SongValues& song, TimeRange range, double width) {
  const double span = range.span();
  const auto x = [&](double t) { return width * (t - range.start) / span; };
  std::vector<LaneLabel> labels;
  const double step = ruler_step(width, span);
  for (const double t : ruler_times(range, step))
    labels.push_back({LaneLabel::Kind::Ruler, ruler_label(t, step), x(t) + 3, 1});
  if (song.movie) {
    const std::string name = song.movie_path ? file_name(song.movie_path) : "Movie";
    labels.push_back({LaneLabel::Kind::Movie, name, std::max(x(0), 0.0) + 6, kRulerHeight});
    const std::string song_name = song.path ? file_name(song.path) : "Song";
    labels.push_back({LaneLabel::Kind::Song, song_name, std::max(x(song.starts_at), 0.0) + 8, kMovieSongTop + 4});
  } else {
    labels.push_back({LaneLabel::Kind::Song, "LOOP", std::max(x(song.in), 0.0) + 8, kRulerHeight + 4});
  }
  return labels;
}

}  // namespace ov_views::shell::modulation::song_timeline
