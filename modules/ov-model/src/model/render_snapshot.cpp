/*
 * Compares two performances by content and tells whether any pass is still open. The comparison
 * works down from lanes to passes to points, with hits checked apart, and restore uses it to tell
 * a real change of moves from a mere change of object.
 */
#include "ov_model/model/render_snapshot.h"

#include <algorithm>

namespace ov_model::model {
namespace {

using namespace ov_host::render;

// Both ends of each list are given, so lists of different length are unequal instead of being read
// past the end. Order counts, and times and values must match exactly, with no tolerance.
bool same_points(const std::vector<Point>& a, const std::vector<Point>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const Point& x, const Point& y) { return x.time == y.time && x.value == y.value; });
}

bool same_pass(const Pass& a, const Pass& b) { return a.id == b.id && a.open == b.open && same_points(a.points, b.points); }

bool same_lane(const Lane& a, const Lane& b) {
  return a.key == b.key && a.label == b.label && a.kind == b.kind && a.index == b.index && a.low == b.low &&
         a.high == b.high && a.flag == b.flag && a.stepped == b.stepped &&
         std::equal(a.passes.begin(), a.passes.end(), b.passes.begin(), b.passes.end(), same_pass);
}

bool same_hit(const Hit& a, const Hit& b) { return a.id == b.id && a.time == b.time && a.parameter == b.parameter; }

}  // namespace

bool same_moves(const Performance& a, const Performance& b) {
  return std::equal(a.lanes.begin(), a.lanes.end(), b.lanes.begin(), b.lanes.end(), same_lane) &&
         std::equal(a.hits.begin(), a.hits.end(), b.hits.begin(), b.hits.end(), same_hit);
}

bool has_open_pass(const Performance& performance) {
  return std::any_of(performance.lanes.begin(), performance.lanes.end(), [](const Lane& lane) {
    return std::any_of(lane.passes.begin(), lane.passes.end(), [](const Pass& pass) { return pass.open; });
  });
}

}  // namespace ov_model::model
