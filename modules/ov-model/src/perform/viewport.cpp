/*
 * Keeps a timeline's visible window within its content and reorders sequence entries. The window
 * is a start and a zoom, where 1 shows the whole duration. Zoom is settled before start, because
 * the visible span limits how far start may go.
 */
#include <algorithm>
#include <cmath>

#include "ov_model/model/timeline.h"

namespace ov_model::timeline {
namespace {

// max(x, low), a NaN giving the bound.
double at_least(double x, double low) { return x >= low ? x : low; }

}  // namespace

// At this zoom one frame takes 24 units of width: 10 s at 30 fps across 1000 gives 7.2.
double Viewport::max_zoom() const { return std::max(duration * fps * 24 / width, 1.0); }

void Viewport::configure(double w, double d, double f) {
  width = at_least(w, 1);
  const double kept = at_least(d, 0.1);
  if (std::abs(duration - kept) > 1e-6) {
    duration = kept;
    start = 0;
    zoom = 1;
  }
  fps = at_least(f, 1);
  zoom = std::min(zoom, max_zoom());
  start = std::min(start, std::max(duration - span(), 0.0));
}

void Viewport::focus(double a, double b) {
  if (!std::isfinite(a) || !std::isfinite(b)) return;
  const double s = std::max(b - a, 1 / fps);
  // For 2 to 4 s of 20, zoom 8 shows 2.5 s from 1.75, if max_zoom allows it.
  zoom = std::clamp(duration / (s * 1.25), 1.0, max_zoom());
  start = std::clamp(a - span() * 0.1, 0.0, std::max(duration - span(), 0.0));
}

void Viewport::reveal(double t) {
  if (!std::isfinite(t)) return;
  if (start <= t && t <= start + span()) return;
  start = std::clamp(t - span() * 0.25, 0.0, std::max(duration - span(), 0.0));
}

void Viewport::zoom_by(bool use_fraction, double factor, double anchor, double fraction) {
  if (!std::isfinite(factor) || !std::isfinite(anchor) || (use_fraction && !std::isfinite(fraction))) return;
  const double k = std::clamp(use_fraction ? fraction : (anchor - start) / span(), 0.0, 1.0);
  zoom = std::clamp(zoom * factor, 1.0, max_zoom());
  start = std::clamp(anchor - (duration / zoom) * k, 0.0, std::max(duration - duration / zoom, 0.0));
}

std::vector<session::Id> reorder_sequence(std::vector<session::Id> ids, const session::Id& moving, std::size_t target) {
  const auto first = std::find(ids.begin(), ids.end(), moving);
  if (first == ids.end()) return ids;
  const auto i = static_cast<std::size_t>(first - ids.begin());
  std::erase(ids, moving);
  // target counts positions before the removal: moving A to 2 in A, B, C gives B, A, C.
  const std::size_t at = std::min(i < target ? target - 1 : target, ids.size());
  ids.insert(ids.begin() + static_cast<std::ptrdiff_t>(at), moving);
  return ids;
}

}  // namespace ov_model::timeline
