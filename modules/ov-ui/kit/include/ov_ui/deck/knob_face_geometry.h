// What a knob's face shows and where, apart from any painter: the numbers
// its render prepares for the paint step, and the scale, the modulation arc
// and the machined cap's repeated marks. Angles are degrees clockwise on
// screen from the positive x axis (y grows downwards).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ov_ui/deck/knob_motion.h"

namespace ov_ui::deck {

// The range a modulation sweeps (its ends in either order) and the
// modulated value now, in the knob's unit.
struct KnobModulation {
  double lo = 0;
  double hi = 0;
  double live = 0;
  friend bool operator==(const KnobModulation&, const KnobModulation&) = default;
};

// The numbers the paint step draws from, computed once per render; the
// colours go with them to the painter.
struct KnobFace {
  bool modulated = false;
  float lo = 0;  // modulation ends and live value, as positions in 0..1
  float hi = 0;
  float live = 0;
  float position = 0;  // the working value's, unclamped: an outside value points past the scale
  float default_position = 0;
  std::uint32_t intervals = 20;  // of a stepped knob's scale
  bool dragging = false;
  bool focus_visible = false;
  bool stepped = false;
  friend bool operator==(const KnobFace&, const KnobFace&) = default;
};

KnobFace knob_face(const KnobSpec& spec, double value, const std::optional<KnobModulation>& modulation, bool dragging,
                   bool focus_visible);

// Position 0 at lower left, 0.5 at the top, 1 at lower right.
double knob_angle(double position);

// Outer radius R of the face (half the shorter side); the cap's radius is
// R - 6 and its inner face (inside the knurl) R - 9.2.
inline constexpr double kCapInset = 6;
inline constexpr double kKnurlDepth = 3.2;

// One printed tick, from R + `inset` out to R - 0.5.
struct ScaleTick {
  double position = 0;
  double inset = 0;
  double width = 0;
  double alpha = 0;
  friend bool operator==(const ScaleTick&, const ScaleTick&) = default;
};
// A continuous knob prints eleven ticks, the ends and the middle long and
// dark; a stepped knob one short tick per step.
std::vector<ScaleTick> scale_ticks(const KnobFace& face);

// The dot marking "no effect", on continuous knobs whose default is not an
// end of the range.
bool shows_default_dot(const KnobFace& face);

// The modulation arc from position `from` to `to` in `segments` straight
// pieces, one per 4 degrees; none when its ends coincide.
struct ModulationArc {
  double from = 0;
  double to = 0;
  int segments = 0;
  friend bool operator==(const ModulationArc&, const ModulationArc&) = default;
};
ModulationArc modulation_arc(float lo, float hi);

// The cap's conic sheen: the lightness of wedge `k` of 96, two bright and
// two dark lobes round the cap.
inline constexpr int kSheenWedges = 96;
double sheen_lightness(int k);

// Radii of the fine turned rings on a cap face of radius `q`.
std::vector<double> turned_ring_radii(double q);

}  // namespace ov_ui::deck
