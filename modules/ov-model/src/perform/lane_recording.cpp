/*
 * Turns a stream of control values into recorded lanes, each a list of passes made of timed
 * points. record() adds to an open pass, making the lane or the pass when there is none, and
 * close_lanes() ends the open passes. Closing also cuts the closed pass's time span out of the
 * lane's older closed passes, so the newer recording replaces what it covers. record() enforces no
 * limit itself, so recording_full() has to be asked before a point is added. All state is in the
 * lanes the caller passes in.
 */
#include "ov_model/model/lane_recording.h"

#include <algorithm>

#include "ov_model/session/recorded_moves.h"

namespace ov_model::perform {

namespace render = ov_host::render;

void record(std::vector<render::Lane>& lanes, const render::Lane& lane, double value, double time) {
  const auto found = std::find_if(lanes.begin(), lanes.end(), [&](const render::Lane& l) { return l.key == lane.key; });
  if (found == lanes.end()) {
    render::Lane made = lane;
    made.passes = {render::Pass{{{time, value}}, render::RecordId::fresh(), true}};
    lanes.push_back(std::move(made));
    return;
  }
  // Only the stepped flag is refreshed from the caller; a known lane keeps its passes and its
  // other fields.
  found->stepped = lane.stepped;
  const auto open = std::find_if(found->passes.rbegin(), found->passes.rend(), [](const render::Pass& p) { return p.open; });
  if (open == found->passes.rend()) {
    found->passes.push_back({{{time, value}}, render::RecordId::fresh(), true});
    return;
  }
  // Points stay in time order: after a point at 2.0, one at 1.9 is dropped, while another at 2.0
  // is kept.
  if (open->points.empty() || !(time < open->points.back().time)) open->points.push_back({time, value});
}

namespace {

// Closes the first open pass of the lane; false when none is open.
bool close_first_open(render::Lane& lane, double time) {
  const auto open = std::find_if(lane.passes.begin(), lane.passes.end(), [](const render::Pass& p) { return p.open; });
  if (open == lane.passes.end()) return false;
  // The last value is held up to the closing time. A pass ending with 0.7 at 3.0 and closed at 5.0
  // gains the point 0.7 at 5.0, so its span reaches 5.0.
  if (!open->points.empty() && time > open->points.back().time) open->points.push_back({time, open->points.back().value});
  open->open = false;
  // A pass without points spans no time, so there is nothing to cut from the others.
  if (open->points.empty()) return true;
  const double a = open->points.front().time;
  const double b = open->points.back().time;
  const render::RecordId closed = open->id;

  std::vector<render::Pass> rebuilt;
  rebuilt.reserve(lane.passes.size() + 1);
  for (render::Pass& pass : lane.passes) {
    if (pass.open || pass.id == closed) {
      rebuilt.push_back(std::move(pass));
      continue;
    }
    // Both ends of the span are cut too. With a closed span of 1 to 3, an older pass with points
    // at 0, 1, 2, 3 and 4 leaves one part holding 0 and another holding 4, each under a fresh id.
    // A pass wholly inside the span disappears.
    render::Pass before{{}, {}, false};
    render::Pass after{{}, {}, false};
    for (const render::Point& p : pass.points) {
      if (p.time < a) before.points.push_back(p);
      else if (p.time > b) after.points.push_back(p);
    }
    for (render::Pass* part : {&before, &after}) {
      if (part->points.empty()) continue;
      part->id = render::RecordId::fresh();
      rebuilt.push_back(std::move(*part));
    }
  }
  lane.passes = std::move(rebuilt);
  return true;
}

}  // namespace

void close_lanes(std::vector<render::Lane>& lanes, std::optional<std::string_view> key, double time) {
  for (render::Lane& lane : lanes) {
    if (key && lane.key != *key) continue;
    // Ends because each successful call closes one open pass. Without a key, every lane is closed.
    while (close_first_open(lane, time)) {
    }
  }
}

std::size_t stored_points(const std::vector<render::Lane>& lanes) {
  std::size_t points = 0;
  for (const render::Lane& lane : lanes)
    for (const render::Pass& pass : lane.passes) points += pass.points.size() + (pass.open ? 1 : 0);
  return points;
}

// An empty result means there is room. A hit is checked against the hit limit alone, and the lane
// limit stops only keys that have no lane yet.
std::optional<std::string> recording_full(const render::Performance& moves, std::string_view key, bool hit) {
  if (hit) {
    if (moves.hits.size() >= session::kMaxHits) return "Recording stopped at 100000 recorded hits";
    return std::nullopt;
  }
  const auto lane = std::find_if(moves.lanes.begin(), moves.lanes.end(), [&](const render::Lane& l) { return l.key == key; });
  if (lane == moves.lanes.end() && moves.lanes.size() >= session::kMaxLanes)
    return "Recording stopped at 1024 recorded controls";
  // The point, and the closing point a pass it opens will gain.
  if (stored_points(moves.lanes) + 2 > session::kMaxPoints) return "Recording stopped at 200000 recorded points";
  return std::nullopt;
}

}  // namespace ov_model::perform
