/*
 * Turns modulation values into lists of drawing primitives for small pictures: waveforms, recorded
 * histories, a sweep range, recipe previews and an amount slider. The functions keep no state;
 * time, bounds and values come in as arguments. Pictures are built back to front, so the order of
 * push_back calls decides what covers what.
 */
#include "ov_views/shell/modulation/graphics.h"

#include <algorithm>
#include <cmath>

#include "ov_model/model/modulator_wave.h"
#include "ov_views/shell/modulation/sound_status.h"

namespace ov_views::shell::modulation::graphics {
namespace {

Primitive quad(Bounds b, Hsla color, double radius = 0) {
  Primitive p;
  p.kind = Primitive::Kind::Quad;
  p.quad = b;
  p.color = color;
  p.radius = radius;
  return p;
}

Primitive polyline(std::vector<Point> points, double stroke, Hsla color) {
  Primitive p;
  p.kind = Primitive::Kind::Polyline;
  p.points = std::move(points);
  p.stroke = stroke;
  p.color = color;
  return p;
}

// Shapes outside 0 to 5 go to the nearest end, so -1 becomes 0 and 9 becomes 5; clamping before
// the cast stops a negative turning into a huge index.
std::uint32_t wave_shape(std::int64_t shape) { return static_cast<std::uint32_t>(std::clamp<std::int64_t>(shape, 0, 5)); }

}  // namespace

Picture scope(Bounds b, double t, double frame_rate, std::uint32_t slot, const WaveDescription& wave) {
  Picture out;
  const double c = b.y + b.h / 2;
  const bool traced = wave.running && wave.depth != 0;
  out.push_back(polyline({{b.x, c}, {b.x + b.w, c}}, 1, with_alpha(kSignal, traced ? 0.15 : 0.5)));
  if (!traced) return out;
  // Small depths are still drawn at 0.4 of the height and the trace is full from 0.625 up: a depth
  // of 0.1 gives 0.4, 0.5 gives 0.8.
  const double a = std::clamp(std::abs(wave.depth) * 1.6, 0.4, 1.0);
  const double s = wave.depth < 0 ? -1 : 1;
  const std::uint32_t seed = 81 + 86 * slot;
  const double k = b.h / 2 - 3;
  const auto y_of = [&](double u) { return c - k * a * s * u; };
  const std::uint32_t shape = wave_shape(wave.shape);
  std::vector<Point> points;
  if (wave.per_line) {
    for (int i = 0; i <= 240; ++i) {
      const double phase = ((i + 0.5) / 241) * wave.rate + t * wave.scroll;
      points.push_back({b.x + b.w * i / 240, y_of(ov_model::modulator_wave(shape, seed, 1, phase))});
    }
  } else {
    const double f = frame_rate > 0 ? frame_rate : 30;
    const bool strobes = wave.rate > f / 2;
    // Normally two cycles are shown, within 0.2 to 20 seconds: a rate of 4 gives 0.5 s. Above half
    // the frame rate it is 24 frames instead, 0.4 s at 60 frames.
    const double window = strobes ? 24 / f : std::clamp(2 / std::max(wave.rate, 0.02), 0.2, 20.0);
    for (int i = 0; i <= 96; ++i) {
      double tau = t - window + window * i / 96;
      // Holds the value through each frame, so the trace shows the steps a fast wave makes at this
      // frame rate rather than a smooth curve.
      if (strobes) tau = std::floor(tau * f) / f;
      points.push_back({b.x + b.w * i / 96, y_of(ov_model::modulator_wave(shape, seed, wave.rate, tau))});
    }
  }
  // Copied before the points are moved into the line below.
  const Point now = points.back();
  out.push_back(polyline(std::move(points), 1.4, kSignal));
  out.push_back(quad({now.x - 3, now.y - 3, 6, 6}, kSignal, 3));
  return out;
}

void paint_history(Picture& out, Bounds b, std::span<const double> values, std::optional<Hsla> fill, Hsla line) {
  const std::size_t n = values.size();
  if (n < 2) return;
  const double step = b.w / 89;
  // The newest value sits on the right edge and 90 values fill the width; 45 values cover the
  // right 44/89 of it.
  const double start = b.x + b.w - step * static_cast<double>(n - 1);
  std::vector<Point> points;
  points.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    // NaN is tested first because std::clamp would let it through to the coordinates.
    const double u = std::isnan(values[i]) ? 0 : std::clamp(values[i], 0.0, 1.0);
    points.push_back({start + step * static_cast<double>(i), b.y + b.h - 3 - (b.h - 6) * u});
  }
  if (fill) {
    Primitive area;
    area.kind = Primitive::Kind::Area;
    area.points = points;
    area.bottom = b.y + b.h;
    area.color = *fill;
    out.push_back(std::move(area));
  }
  out.push_back(polyline(std::move(points), 1.2, line));
}

void paint_baseline(Picture& out, Bounds b, bool emphasised) {
  const double y = b.y + b.h - 3;
  out.push_back(polyline({{b.x, y}, {b.x + b.w, y}}, 1, with_alpha(kSignal, emphasised ? 0.5 : 0.2)));
}

Picture response_scope(Bounds b, std::span<const double> values, std::optional<std::string_view> status,
                       bool emphasised) {
  Picture out;
  paint_baseline(out, b, emphasised);
  if (!rack::still_listening(status)) return out;
  paint_history(out, b, values, with_alpha(kSignal, 0.35), kSignal);
  return out;
}

Picture audio_scope(Bounds b, std::span<const double> shaped, std::span<const double> raw,
                    std::optional<std::string_view> status, bool emphasised) {
  Picture out;
  paint_baseline(out, b, emphasised);
  if (!rack::still_listening(status)) return out;
  paint_history(out, b, shaped, with_alpha(kSignal, 0.35), kSignal);
  paint_history(out, b, raw, std::nullopt, {0, 0, 1.0, 0.6});
  return out;
}

Picture sweep_bar(Bounds b, const Sweep& s) {
  // The floor keeps x_of from dividing by zero when minimum and maximum are equal.
  const double width = std::max(s.maximum - s.minimum, 1e-9);
  const auto x_of = [&](double value) { return b.x + b.w * (value - s.minimum) / width; };
  Picture out;
  out.push_back(quad(b, with_alpha(kSignal, 0.08)));
  if (s.depth != 0) {
    double low = 0;
    double high = 0;
    // With sound the range runs from the base to one side, otherwise it is centred on it. Base 4,
    // span 10 and depth 0.5 give 4 to 9 with sound and 1.5 to 6.5 without.
    if (s.sound) {
      low = std::min(s.base, s.base + s.span * s.depth);
      high = std::max(s.base, s.base + s.span * s.depth);
    } else {
      low = s.base - s.span * std::abs(s.depth) / 2;
      high = s.base + s.span * std::abs(s.depth) / 2;
    }
    low = std::max(low, s.minimum);
    const double from = x_of(low);
    const double to = x_of(std::min(s.maximum, high));
    out.push_back(quad({from, b.y, std::max(to - from, 1.0), b.h}, with_alpha(kSignal, 0.35)));
  }
  // Centres the two-pixel marker on the base but keeps it inside the bar; the inner max keeps the
  // upper bound from falling below zero on a very narrow bar.
  const double marker = std::clamp(b.w * (s.base - s.minimum) / width - 1, 0.0, std::max(b.w - 2, 0.0));
  out.push_back(quad({b.x + marker, b.y, 2, b.h}, kSignal));
  return out;
}

Picture recipe_preview(Bounds b, std::size_t recipe, double t) {
  constexpr double kPi = 3.14159265358979323846;
  const double c = b.y + b.h / 2;
  const auto u = [&](double p) {
    switch (recipe) {
      case 0: return (0.45 + 0.55 * (0.5 + 0.5 * std::sin(0.5 * kPi * t))) * std::sin(2 * kPi * p);
      case 1: {
        // Falls from 1 to 0 twice a second; the fourth power makes the decay steep, 0.0625 halfway
        // through.
        const double struck = 1 - (2 * t - std::trunc(2 * t));
        return std::pow(struck, 4) * std::abs(std::sin(kPi * p));
      }
      default: return (0.4 + 0.6 * (0.5 + 0.5 * std::sin(0.6 * kPi * t))) * std::sin(3.2 * kPi * p);
    }
  };
  std::vector<Point> points;
  points.reserve(97);
  for (int i = 0; i <= 96; ++i) {
    const double p = i / 96.0;
    points.push_back({b.x + b.w * p, c - (b.h / 2 - 3) * u(p)});
  }
  return {polyline(std::move(points), 1.4, kSignal)};
}

Picture amount_slider(Bounds b, double f, bool dark) {
  const double x0 = b.x + 6;
  const double u = b.w - 12;
  const double cx = x0 + u / 2;
  const double px = x0 + u * f;
  const double cy = b.y + b.h / 2;
  Picture out;
  out.push_back(quad({x0, cy - 2, u, 4}, {0.642857, 0.090909, 0.0385, 1}));
  // The fill grows from the centre towards the handle: 100 pixels of travel at f = 0.75 give a
  // 25-pixel fill, and 0.5 gives none.
  if (px != cx) out.push_back(quad({std::min(cx, px), cy - 1, std::abs(px - cx), 2}, kAmber));
  out.push_back(quad({cx, cy - 5, 1, 10}, dark ? Hsla{0.166667, 0.012346, 0.595, 1} : Hsla{0.1, 0.050505, 0.2475, 1}));
  out.push_back(quad({px - 3, cy - 7, 6, 14}, kAmber));
  return out;
}

}  // namespace ov_views::shell::modulation::graphics
