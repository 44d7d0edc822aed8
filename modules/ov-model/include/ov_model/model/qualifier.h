// A qualifier window in normalised units: where it selects, how softly its
// edges fade, and how a dragged handle moves it.
#pragma once

#include <cstdint>

#include "ov_model/model/edit_sources.h"

namespace ov_model {

// Where an edge's fade lies relative to the edge.
enum class FeatherPlacement : std::uint8_t { Centred = 0, Outside = 1, Inside = 2 };

enum class QualifierHandle : std::uint8_t { Lower, Upper, Band, LowerFeather, UpperFeather };

struct Bounds {
  double min = 0;
  double max = 1;

  bool operator==(const Bounds&) const = default;
};

// 0 is the bottom of the window's domain, 1 the top.
struct QualifierRange {
  double low = 0;
  double high = 1;
  double softness = 0;
  double amount = 1;  // how strongly the window acts
  FeatherPlacement placement = FeatherPlacement::Centred;
  bool invert = false;
  bool cyclic = false;     // the axis wraps at 1 (hue)
  bool open_ends = false;  // an edge at or beyond the domain has no fade

  // How much the window selects at x.
  double weight(double x) const;
  // Moved by `delta` under `handle`, kept within the bounds.
  QualifierRange moving_within(QualifierHandle handle, Bounds low_bounds, Bounds high_bounds, double delta,
                               double max_softness) const;

  bool operator==(const QualifierRange&) const = default;
};

// A window as the stage editors read it from the look.
struct QualifierState {
  double max_softness = 0;
  Bounds domain;  // in parameter units
  Bounds low_bounds;
  Bounds high_bounds;
  QualifierRange range;
  // The feedback key's mode (0 off, 1 luma, 2 hue); 1 for a window that
  // acts, else 0.
  std::uint32_t activation = 0;
  bool active = false;  // the control that turns the window on is active; edits need it
};

inline constexpr std::uint32_t kHueKeying = 2;

}  // namespace ov_model
