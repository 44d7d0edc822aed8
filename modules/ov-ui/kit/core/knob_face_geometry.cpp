/*
 * Turns a knob's spec and value into the numbers needed to draw it. knob_face() reduces them to
 * flags and positions, where 0 to 1 spans the range; the scale ticks and the default dot follow
 * from that face alone. The other functions are independent helpers for angles, arcs and shading.
 */
#include "ov_ui/deck/knob_face_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ov_ui::deck {
namespace {

// Positions of values; 0 throughout when the range is empty.
float clamped_position(double value, const KnobSpec& spec) {
  if (!(spec.min < spec.max)) return 0;
  return std::clamp(float(knob_position(value, spec.min, spec.max)), 0.0f, 1.0f);
}

// The ninth lobe repeats the first, so the sheen closes and s + 1 stays in the table at s = 7.
constexpr std::array<double, 9> kSheenLobes{0.93, 0.70, 0.84, 0.64, 0.93, 0.70, 0.84, 0.64, 0.93};

}  // namespace

KnobFace knob_face(const KnobSpec& spec, double value, const std::optional<KnobModulation>& modulation, bool dragging,
                   bool focus_visible) {
  KnobFace face;
  face.modulated = modulation.has_value();
  if (modulation) {
    face.lo = clamped_position(modulation->lo, spec);
    face.hi = clamped_position(modulation->hi, spec);
    face.live = clamped_position(modulation->live, spec);
  }
  face.position = float(knob_position(value, spec.min, spec.max));
  // The tiny floor keeps an empty range from dividing by zero.
  face.default_position = float((spec.default_value - spec.min) / std::max(spec.max - spec.min, 2.220446049250313e-16));
  // Five steps have four intervals; zero or one step still gives 1, because scale_ticks() divides
  // by this.
  face.intervals = spec.steps ? std::max<std::uint32_t>(1, *spec.steps > 0 ? *spec.steps - 1 : 0) : 20;
  face.dragging = dragging;
  face.focus_visible = focus_visible;
  face.stepped = spec.steps.has_value();
  return face;
}

double knob_angle(double position) { return 135.0 + 270.0 * position; }

std::vector<ScaleTick> scale_ticks(const KnobFace& face) {
  const std::uint32_t n = face.stepped ? face.intervals : 10;
  std::vector<ScaleTick> ticks;
  ticks.reserve(n + 1);
  for (std::uint32_t i = 0; i <= n; ++i) {
    const bool major = !face.stepped && i % 5 == 0;
    ticks.push_back(major ? ScaleTick{double(i) / n, -4.5, 1.3, 0.85} : ScaleTick{double(i) / n, -3, 0.9, 0.5});
  }
  return ticks;
}

bool shows_default_dot(const KnobFace& face) {
  return !face.stepped && face.default_position > 0.001f && face.default_position < 0.999f;
}

ModulationArc modulation_arc(float lo, float hi) {
  // fmin and fmax pass over a NaN in favour of the other end.
  const double from = std::fmin(lo, hi);
  const double to = std::fmax(lo, hi);
  // Segments of at most 4 degrees: 0.2 to 0.5 is 81 degrees, 20.25 rounded up to 21. If both ends
  // are NaN the count is 0.
  const double segments = std::ceil((to - from) * 270.0 / 4.0);
  return {from, to, std::isfinite(segments) && segments > 0 ? int(segments) : 0};
}

double sheen_lightness(int k) {
  const double u = (k + 0.5) / kSheenWedges * 8;
  const int s = std::clamp(int(std::floor(u)), 0, 7);
  return kSheenLobes[s] + (kSheenLobes[s + 1] - kSheenLobes[s]) * (u - s);
}

std::vector<double> turned_ring_radii(double q) {
  std::vector<double> radii;
  for (int i = 0;; ++i) {
    const double rho = 0.2 * q + 1.6 * i;
    // q = 5 gives 1, 2.6 and 4.2; a zero, negative or NaN q ends the loop at once.
    if (!(rho < q)) break;
    radii.push_back(rho);
  }
  return radii;
}

}  // namespace ov_ui::deck
