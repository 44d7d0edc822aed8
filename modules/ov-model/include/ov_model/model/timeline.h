// The arrange timeline's pieces that need no model: the view window over the
// timeline, the recorded-move edits, and the order a dragged step takes.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "ov_model/session/id.h"

namespace ov_model::timeline {

// The part of the timeline the arrange view shows. At the deepest zoom one
// frame takes 24 points.
struct Viewport {
  double start = 0;     // seconds at the left edge
  double zoom = 1;      // 1 shows the whole duration
  double width = 1;     // points
  double duration = 1;  // seconds
  double fps = 30;

  double span() const { return duration / zoom; }
  double max_zoom() const;

  void configure(double width, double duration, double fps);
  // Shows from `a` to `b` with a margin.
  void focus(double a, double b);
  // Scrolls so that `t` is in view.
  void reveal(double t);
  // Zooms by `factor` keeping `anchor` where it is in the view: at `fraction`
  // of the width when `use_fraction`, else where it is now.
  void zoom_by(bool use_fraction, double factor, double anchor, double fraction);

  bool operator==(const Viewport&) const = default;
};

// Edits of the recorded moves, addressed by record and lane key.
namespace moves_edit {
struct MoveHit { std::uint64_t hit = 0; double time = 0; };
struct RemoveHit { std::uint64_t hit = 0; };
struct MovePass { std::string key; std::uint64_t pass = 0; double shift = 0; };
struct RemovePass { std::string key; std::uint64_t pass = 0; };
struct RemoveLane { std::string key; };
}  // namespace moves_edit
using MovesEdit = std::variant<moves_edit::MoveHit, moves_edit::RemoveHit, moves_edit::MovePass,
                               moves_edit::RemovePass, moves_edit::RemoveLane>;

// The step order while `moving` is dragged to `target`.
std::vector<session::Id> reorder_sequence(std::vector<session::Id> ids, const session::Id& moving, std::size_t target);

}  // namespace ov_model::timeline
