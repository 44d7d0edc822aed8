// A recorded performance turned into parameter values at a time: the look
// timeline (timed look changes with their transitions) and the automation
// lanes and hits recorded on top of it. Both run once per rendered frame, for
// the preview and for every exported frame, and allocate nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ov_host/core.h"

namespace ov_host::render {

using core::MacroAmounts;
using core::Values;

// "No index" in the optional index fields.
inline constexpr std::uint32_t kNone = 0xFFFFFFFF;

struct Point {
  double time = 0;  // seconds
  double value = 0;
};

// Identity of a recorded pass or hit, unique for the life of the process.
struct RecordId {
  std::uint64_t value = 0;

  // The next value of one process-wide counter starting at 1.
  static RecordId fresh();
  friend bool operator==(RecordId, RecordId) = default;
};

struct Pass {
  std::vector<Point> points;  // ascending time
  RecordId id;
  bool open = false;  // still being recorded
};

enum class LaneKind : std::uint32_t { Parameter = 0, Macro = 1, Glitch = 2 };

struct Lane {
  std::string key;
  std::string label;
  std::vector<Pass> passes;  // oldest first
  LaneKind kind = LaneKind::Parameter;
  std::uint32_t index = 0;  // parameter 0…708 or macro 0…28; unused for Glitch
  double low = 0;
  double high = 0;
  bool flag = false;
  bool stepped = false;  // hold each point's value until the next

  // The lane's value at t. `live` renders an open pass as still recording:
  // it reaches to `now` and overrides closed passes inside its span.
  std::optional<double> value_at(bool live, double t, double now) const;
};

struct Hit {
  RecordId id;
  double time = 0;             // seconds
  std::uint32_t parameter = 0; // the trigger-time parameter it fires
};

struct Performance {
  std::vector<Lane> lanes;
  std::vector<Hit> hits;

  // Applies the lanes and hits at t on top of the look (`values`, `macros`),
  // applies the macros through `core` and writes the result to `out`. A found
  // glitch lane above 0.5 holds macro `glitch_hold_macro` (kNone: none) at 1;
  // each parameter of `hit_params` becomes the time of its latest hit at or
  // before t. `out` may be `values`.
  void values_into(bool live, const Values& values, const MacroAmounts& macros,
                   std::uint32_t glitch_hold_macro, std::span<const std::uint32_t> hit_params,
                   const core::Core& core, Values& out, double t, double now) const;
};

// The value at t of `points` followed by `tail` when given: nothing before the
// first point, the last value at or (with `hold`) after the last point, and
// in between the earlier neighbour's value (`stepped`) or a straight line.
std::optional<double> segment_value(std::span<const Point> points, std::optional<Point> tail, bool hold,
                                    bool stepped, double t);

enum class Transition : std::uint8_t { Cut = 0, Glide = 1, SyncKick = 2, Glitch = 3 };

struct LookChange {
  std::optional<double> trigger;  // the trigger-time value this change sets
  double start = 0;     // seconds
  double offset = 0;    // seconds added to the time since start
  double duration = 0;  // transition length, seconds
  Values from_values{};
  MacroAmounts from_macros{};
  Values to_values{};
  MacroAmounts to_macros{};
  Transition transition = Transition::Cut;
};

struct LookTimeline {
  std::vector<LookChange> events;  // ascending start
  std::vector<std::uint32_t> blended_indices;   // interpolated during a glide
  std::vector<std::uint32_t> switched_indices;  // switched halfway through a glide
  Values base_values{};                         // the look before the first change
  MacroAmounts base_macros{};
  std::uint32_t glitch_macro = kNone;
  std::uint32_t trigger_param = kNone;

  // The last change whose start is at or before t (the later of equal
  // starts), or null.
  const LookChange* event(double t) const;
  // The look and its macro amounts at t.
  void state_into(Values& values, MacroAmounts& macros, double t) const;
};

}  // namespace ov_host::render
