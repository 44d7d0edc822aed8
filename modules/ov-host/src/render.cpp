/*
 * Works out parameter and macro values for a moment in time. Performance asks each of its lanes
 * for a value, a lane searches its passes from the last to the first, and segment_value reads a
 * single run of points; macros and then hits are applied on top. LookTimeline is a separate path
 * that finds the look change in force and blends from the old look to the new. The searches are
 * binary, so points and look changes have to be in ascending order of time.
 */
#include "ov_host/render.h"

#include <algorithm>
#include <atomic>

namespace ov_host::render {
namespace {

// The points of a pass, optionally followed by one more, read by position.
struct Sequence {
  // A view only: the points have to outlive the sequence.
  std::span<const Point> points;
  std::optional<Point> tail;

  std::size_t size() const { return points.size() + (tail ? 1 : 0); }
  // Any index past the points reads the tail, so without a tail the caller has to stay below
  // size().
  const Point& operator[](std::size_t i) const { return i < points.size() ? points[i] : *tail; }
};

// Smoothstep: eases a glide in and out.
double ease(double p) { return p * p * (3 - 2 * p); }

}  // namespace

RecordId RecordId::fresh() {
  // Counting starts at 1, which leaves 0 unused by fresh ids. Relaxed order is enough because only
  // the uniqueness of the number matters, also across threads.
  static std::atomic<std::uint64_t> counter{0};
  return {counter.fetch_add(1, std::memory_order_relaxed) + 1};
}

// Gives nothing before the first point. Past the last one it gives the last value if hold is set,
// otherwise nothing. Without points there is no value, even if a tail is passed.
std::optional<double> segment_value(std::span<const Point> points, std::optional<Point> tail, bool hold,
                                    bool stepped, double t) {
  if (points.empty()) return std::nullopt;
  const Sequence sequence{points, tail};
  if (t < sequence[0].time) return std::nullopt;
  const Point& last = sequence[sequence.size() - 1];
  if (t >= last.time) {
    if (t == last.time || hold) return last.value;
    return std::nullopt;
  }
  // The checks above leave first.time <= t < last.time, and the loop keeps that true for lo and hi
  // until they are neighbours. Of several points at the same time, lo ends on the last.
  std::size_t lo = 0;
  std::size_t hi = sequence.size() - 1;
  while (hi - lo > 1) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (sequence[mid].time > t) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  const Point& a = sequence[lo];
  const Point& b = sequence[hi];
  // The time test also keeps the division below from dividing by zero. Between (0, 0) and (4, 8),
  // t = 1 gives 0 + 1 * 8 / 4 = 2, or 0 when stepped.
  if (stepped || b.time <= a.time) return a.value;
  return a.value + (t - a.time) * (b.value - a.value) / (b.time - a.time);
}

std::optional<double> Lane::value_at(bool live, double t, double now) const {
  const bool held = stepped || kind == LaneKind::Glitch;
  const auto open_pass = std::find_if(passes.begin(), passes.end(), [](const Pass& p) { return p.open; });

  // Without live recording, later passes win over earlier ones, and an open pass holds its last
  // value onwards.
  if (!live || open_pass == passes.end()) {
    for (auto pass = passes.rbegin(); pass != passes.rend(); ++pass) {
      if (auto value = segment_value(pass->points, std::nullopt, pass->open, held, t)) return value;
    }
    return std::nullopt;
  }

  // The pass being recorded reaches to now and overrides closed passes over
  // the span it covers.
  const Pass& recording = *open_pass;
  std::optional<Point> tail;
  double span_start = 0;
  double span_end = 0;
  if (!recording.points.empty()) {
    const Point& last = recording.points.back();
    span_start = recording.points.front().time;
    span_end = last.time;
    // Carries the last value up to now: with a last point at 3 and now at 5, t = 4 still gives
    // that point's value.
    if (now > last.time) {
      tail = Point{now, last.value};
      span_end = now;
    }
  }
  for (auto pass = passes.rbegin(); pass != passes.rend(); ++pass) {
    std::optional<double> value;
    // Compared by address, since more than one pass may be open and only the first of them counts
    // as the recording.
    if (&*pass == &recording) {
      value = segment_value(pass->points, tail, false, held, t);
    } else if (pass->open) {
      value = segment_value(pass->points, std::nullopt, true, held, t);
    } else {
      // A closed pass is cut into the points after the span and those before it, and never
      // interpolated across the cut. With points at 0 to 5 and a span from 1.5 to 3.2, the parts
      // are 4, 5 and 0, 1, so t = 2.5 finds nothing here.
      const std::span<const Point> points = pass->points;
      const auto by_time = [](const Point& p) { return p.time; };
      const auto after = std::ranges::upper_bound(points, span_end, {}, by_time);
      value = segment_value(std::span(after, points.end()), std::nullopt, false, held, t);
      if (!value) {
        const auto before = std::ranges::lower_bound(points, span_start, {}, by_time);
        value = segment_value(std::span(points.begin(), before), std::nullopt, false, held, t);
      }
    }
    if (value) return value;
  }
  return std::nullopt;
}

void Performance::values_into(bool live, const Values& values, const MacroAmounts& macros,
                              std::uint32_t glitch_hold_macro, std::span<const std::uint32_t> hit_params,
                              const core::Core& core, Values& out, double t, double now) const {
  // Lanes write to copies, so the inputs stay as they are. If two lanes share an index, the later
  // one wins.
  Values working = values;
  MacroAmounts amounts = macros;
  bool hold = false;
  for (const Lane& lane : lanes) {
    const std::optional<double> value = lane.value_at(live, t, now);
    if (!value) continue;
    switch (lane.kind) {
      case LaneKind::Parameter:
        if (lane.index < working.size()) working[lane.index] = *value;
        break;
      case LaneKind::Macro:
        if (lane.index < amounts.size()) amounts[lane.index] = *value;
        break;
      case LaneKind::Glitch:
        hold = *value > 0.5;
        break;
    }
  }
  // Done after the loop, so the hold beats a Macro lane on the same index whatever the lane order.
  if (hold && glitch_hold_macro < amounts.size()) amounts[glitch_hold_macro] = 1.0;

  if (std::all_of(amounts.begin(), amounts.end(), [](double a) { return a == 0.0; })) {
    out = working;
  } else {
    core.apply_macros_into(amounts, working, out);
  }

  // Hits are written after the macros, so no macro alters them. What is stored is the time of the
  // latest hit up to t, not an amount: hits at 1, 4 and 2.5 give 2.5 for t = 3. A parameter
  // without such a hit keeps its value.
  if (hit_params.empty() || hits.empty()) return;
  for (const std::uint32_t parameter : hit_params) {
    if (parameter >= out.size()) continue;
    std::optional<double> latest;
    for (const Hit& hit : hits) {
      // A NaN time fails the comparison and is skipped.
      if (hit.parameter == parameter && hit.time <= t && (!latest || hit.time > *latest)) latest = hit.time;
    }
    if (latest) out[parameter] = *latest;
  }
}

// The last change with start <= t; for equal starts the later entry wins. The pointer goes into
// events and lasts only while that list is unchanged.
const LookChange* LookTimeline::event(double t) const {
  const auto after = std::upper_bound(events.begin(), events.end(), t,
                                      [](double time, const LookChange& change) { return time < change.start; });
  return after == events.begin() ? nullptr : &*(after - 1);
}

void LookTimeline::state_into(Values& values, MacroAmounts& macros, double t) const {
  const LookChange* change = event(t);
  if (change == nullptr) {
    values = base_values;
    macros = base_macros;
    return;
  }
  values = change->to_values;
  macros = change->to_macros;
  // The offset enters the transition part-way: start 10, offset 0.5 and t = 11 give 1.5.
  const double local = (t - change->start) + change->offset;

  if (change->transition == Transition::Glide && change->duration > 0 && local < change->duration) {
    const double p = std::clamp(local / change->duration, 0.0, 1.0);
    const double k = ease(p);
    for (const std::uint32_t i : blended_indices) {
      // Only the size of the target look is checked, so from_values has to be at least as long.
      if (i < values.size()) values[i] = change->from_values[i] + k * (change->to_values[i] - change->from_values[i]);
    }
    for (const std::uint32_t i : switched_indices) {
      // These indices jump to the new value at the half-way point, with no values in between.
      if (i < values.size()) values[i] = p < 0.5 ? change->from_values[i] : change->to_values[i];
    }
    for (std::size_t m = 0; m < macros.size(); ++m) {
      macros[m] = change->from_macros[m] + k * (change->to_macros[m] - change->from_macros[m]);
    }
  }
  // Set after the blend, which could otherwise overwrite it.
  if (trigger_param < values.size() && change->trigger) values[trigger_param] = *change->trigger;
  if (change->transition == Transition::Glitch) {
    // The lower bound lets a glitch with zero duration still show for 0.01.
    const double length = std::max(change->duration, 0.01);
    if (local < length && glitch_macro < macros.size()) macros[glitch_macro] = 1.0;
  }
}

}  // namespace ov_host::render
