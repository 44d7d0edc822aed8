/*
 * Computes how strongly a value falls inside a soft-edged window, moves that window by its
 * handles, and names the parameters behind each kind of window. The weight and the handle moves
 * share the same low, high, softness and placement, so a change to the meaning of one must be made
 * in both.
 */
#include "ov_model/model/qualifier.h"

#include <algorithm>
#include <cmath>

namespace ov_model {
namespace {

double smoothstep(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// A fade from a to b, or a step at b when the fade has no width.
double fade(double x, double a, double b) {
  // The strict test also avoids dividing by zero.
  if (a < b) return smoothstep((x - a) / (b - a));
  return x >= b ? 1 : 0;
}

// Band 1 has no number in its key: "ringWindowLow", but "ring2WindowLow" for band 2.
std::string ringing_window_key(std::uint64_t band, std::string_view suffix) {
  return band == 1 ? "ring" + std::string(suffix) : "ring" + std::to_string(band) + std::string(suffix);
}

}  // namespace

// The order is low, high, softness, invert for every kind; the carrier's low edge is stored as
// "carrierGate".
std::array<std::string, 4> QualifierSource::fields() const {
  switch (kind) {
    case Kind::FeedbackKey: return {"feedbackKeyLow", "feedbackKeyHigh", "feedbackKeySoftness", "feedbackKeyInvert"};
    case Kind::FmWindow: return {"fmWindowLow", "fmWindowHigh", "fmWindowSoftness", "fmWindowInvert"};
    case Kind::CarrierWindow:
      return {"carrierGate", "carrierWindowHigh", "carrierWindowSoftness", "carrierWindowInvert"};
    case Kind::RingingWindow:
      return {ringing_window_key(band, "WindowLow"), ringing_window_key(band, "WindowHigh"),
              ringing_window_key(band, "WindowSoftness"), ringing_window_key(band, "WindowInvert")};
  }
  return {};
}

std::vector<std::string> QualifierSource::keys() const {
  const auto four = fields();
  std::vector<std::string> all(four.begin(), four.end());
  if (kind == Kind::FeedbackKey) all.insert(all.end(), {"feedbackKeyMode", "feedbackKeyHue", "feedbackKeyTolerance"});
  if (kind == Kind::RingingWindow) all.push_back(ringing_window_key(band, "Window"));
  return all;
}

double QualifierRange::weight(double x) const {
  double w = 0;
  if (cyclic) {
    const double half = (high - low) / 2;
    const double inner = half - softness;
    // For low 0.9 and high 1.1, x = 0.05 gives y = -0.45 and a distance of 0.05, so the window
    // reaches across the wrap.
    const double y = x - (low + high) / 2 + 0.5;
    const double d = std::abs(y - std::floor(y) - 0.5);  // from the centre, wrapping at 1
    if (inner < half + softness) {
      w = 1 - smoothstep((d - inner) / (half + softness - inner));
    } else {
      w = d >= half + softness ? 0 : 1;
    }
  } else {
    // With low 0.2 and softness 0.1 the rise runs from 0.2 to 0.3 inside, 0.1 to 0.2 outside, and
    // 0.1 to 0.3 for another placement.
    const double outer = placement == FeatherPlacement::Inside ? 0 : softness;
    const double within = placement == FeatherPlacement::Outside ? 0 : softness;
    // With open ends, an edge at the limit of 0 to 1 has no fade, so values at or past it keep
    // full weight.
    const double rise = open_ends && low <= 0 ? 1 : fade(x, low - outer, low + within);
    if (open_ends && high >= 1) {
      w = rise;
    } else {
      w = rise * (1 - fade(x, high - within, high + outer));
    }
  }
  // Amount blends towards 1: at 0 the window has no effect, and at 0.5 a value outside it still
  // weighs 0.5.
  return 1 - amount + amount * (invert ? 1 - w : w);
}

QualifierRange QualifierRange::moving_within(QualifierHandle handle, Bounds low_bounds, Bounds high_bounds,
                                             double delta, double max_softness) const {
  QualifierRange moved = *this;
  switch (handle) {
    case QualifierHandle::Lower:
      // A cyclic window may pass 0 or 1 but never grows wider than one turn; a linear edge stops
      // at its bounds and at the other edge.
      moved.low = cyclic ? std::clamp(low + delta, high - 1, high)
                         : std::min(std::max(low + delta, low_bounds.min), std::min(low_bounds.max, high));
      break;
    case QualifierHandle::Upper:
      moved.high = cyclic ? std::clamp(high + delta, low, low + 1)
                          : std::max(std::min(high + delta, high_bounds.max), std::max(low, high_bounds.min));
      break;
    case QualifierHandle::Band: {
      double d = delta;
      if (!cyclic) {
        // Limits the shift itself, so the width is kept: 0.2 to 0.6 moved by 0.7 within 0 to 1
        // stops at 0.6 to 1.
        d = std::max(d, std::max(high_bounds.min - high, low_bounds.min - low));
        d = std::min(d, std::min(high_bounds.max - high, low_bounds.max - low));
      }
      moved.low = low + d;
      moved.high = high + d;
      break;
    }
    case QualifierHandle::LowerFeather:
    case QualifierHandle::UpperFeather: {
      // The feather handles sit outside the edges unless the fade lies inside.
      const bool lower = handle == QualifierHandle::LowerFeather;
      // Dragging a handle away from its edge, on the side where the fade lies, makes it softer.
      const double sign = placement == FeatherPlacement::Inside ? (lower ? 1 : -1) : (lower ? -1 : 1);
      moved.softness = std::min(std::max(softness + delta * sign, 0.0), max_softness);
      break;
    }
  }
  return moved;
}

}  // namespace ov_model
