// Recorded lanes and hits between the renderer's form and the stored form.
#include "ov_model/session/recorded_moves.h"

#include <algorithm>
#include <cmath>


namespace ov_model::session {
namespace {

namespace render = ov_host::render;
using ov_host::core::ParamKind;

// Compares the macro's own index, not its position in the schema list, and answers null when none
// matches.
const ov_host::core::MacroDesc* macro_by_index(const ov_host::core::Core& core, std::size_t macro) {
  for (const auto& desc : core.schema().macros)
    if (desc.index == macro) return &desc;
  return nullptr;
}

}  // namespace

// The lane keeps the parameter's numeric id as its index, which recorded_lanes later turns back
// into a key. Its low and high limits are what restored_performance clamps to.
render::Lane parameter_lane(const ov_host::core::Core& core, ov_schema::ParamId id) {
  const auto& desc = core.descriptor(id);
  render::Lane lane;
  lane.key = "p:" + desc.key;
  lane.label = desc.label;
  lane.kind = render::LaneKind::Parameter;
  lane.index = static_cast<std::uint32_t>(id.value());
  lane.low = desc.minimum;
  lane.high = desc.maximum;
  // Any kind other than a plain number is marked as stepped.
  lane.stepped = desc.kind != ParamKind::Number;
  return lane;
}

// An index the schema doesn't know gives no lane, so callers must test the result. Macro lanes run
// from -1 to 1 whatever the macro.
std::optional<render::Lane> macro_lane(const ov_host::core::Core& core, std::size_t macro) {
  const auto* desc = macro_by_index(core, macro);
  if (!desc) return std::nullopt;
  render::Lane lane;
  lane.key = "m:" + desc->key;
  lane.label = desc->label;
  lane.kind = render::LaneKind::Macro;
  lane.index = static_cast<std::uint32_t>(desc->index);
  lane.low = -1;
  lane.high = 1;
  return lane;
}

// There is a single glitch lane form, so no index is set and the key is fixed.
render::Lane glitch_lane() {
  render::Lane lane;
  lane.key = "glitch";
  lane.label = "Glitch hold";
  lane.kind = render::LaneKind::Glitch;
  lane.low = 0;
  lane.high = 1;
  return lane;
}

// Stores keys in place of numeric indexes and leaves out labels, limits and pass ids, which
// restored_performance gets again from the core or makes afresh. With `close` set, passes still
// open are extended to time `at`.
std::vector<Lane> recorded_lanes(const std::vector<render::Lane>& lanes, const ov_host::core::Core& core, bool close,
                                 double at) {
  std::vector<Lane> stored;
  stored.reserve(lanes.size());
  for (const render::Lane& lane : lanes) {
    Lane out;
    switch (lane.kind) {
      case render::LaneKind::Parameter:
        out.kind = "parameter";
        // The index is used as a position in all(), so it has to be the id value that
        // parameter_lane stored.
        out.key = std::string(ov_schema::ParamId::all()[lane.index].key());
        break;
      case render::LaneKind::Macro: {
        out.kind = "macro";
        const auto* desc = macro_by_index(core, lane.index);
        // A macro missing from the schema is stored with an empty key, and its passes are still
        // written.
        out.key = desc ? desc->key : std::string();
        break;
      }
      case render::LaneKind::Glitch:
        out.kind = "glitch";
        out.key = "glitch";
        break;
    }
    for (const render::Pass& pass : lane.passes) {
      auto& points = out.passes.emplace_back();
      // The extra place is for the closing point that may follow.
      points.reserve(pass.points.size() + 1);
      for (const render::Point& p : pass.points) points.push_back({p.time, p.value});
      // Holds the last value up to the closing time: a last point of 0.7 at 2.0, closed at 3.5,
      // adds 0.7 at 3.5. Nothing is added when `at` is not later than the last point, so time
      // never runs backwards here.
      if (close && pass.open && !pass.points.empty() && std::isfinite(at) && at > pass.points.back().time)
        points.push_back({at, pass.points.back().value});
    }
    stored.push_back(std::move(out));
  }
  return stored;
}

std::vector<Hit> recorded_hits(const std::vector<render::Hit>& hits) {
  std::vector<Hit> stored;
  stored.reserve(hits.size());
  for (const render::Hit& hit : hits) stored.push_back({std::string(ov_schema::ParamId::all()[hit.parameter].key()), hit.time});
  return stored;
}

// Rebuilds the renderer's form by looking up each stored key in the current core. Lanes and hits
// whose key is no longer known are dropped without an error, and the rest get fresh record ids.
render::Performance restored_performance(const std::vector<Lane>& lanes, const std::vector<Hit>& hits,
                                         const ov_host::core::Core& core) {
  render::Performance performance;
  for (const Lane& lane : lanes) {
    std::optional<render::Lane> made;
    if (lane.kind == "macro") {
      for (const auto& desc : core.schema().macros) {
        if (desc.key != lane.key) continue;
        made = macro_lane(core, desc.index);
        break;
      }
    } else if (lane.kind == "parameter") {
      const auto id = ov_schema::ParamId::from_key(lane.key);
      // Trigger parameters are recorded as hits, so a lane for one is dropped. The id is tested
      // first because the descriptor needs a known parameter.
      if (id && core.descriptor(*id).kind != ParamKind::TriggerTime) made = parameter_lane(core, *id);
    } else {
      // Any kind other than "macro" or "parameter" becomes the glitch lane, and its stored key
      // isn't read.
      made = glitch_lane();
    }
    if (!made) continue;
    for (const auto& points : lane.passes) {
      // Empty passes are left out, but a lane left with no passes is still added.
      if (points.empty()) continue;
      render::Pass pass;
      pass.id = render::RecordId::fresh();
      pass.points.reserve(points.size());
      // Limits may differ from those at recording time, so values are pulled into the current
      // range: with limits 0 to 1, a stored 1.4 becomes 1.
      for (const Point& p : points) pass.points.push_back({p.time, std::clamp(p.value, made->low, made->high)});
      made->passes.push_back(std::move(pass));
    }
    performance.lanes.push_back(std::move(*made));
  }
  for (const Hit& hit : hits) {
    const auto id = ov_schema::ParamId::from_key(hit.key);
    // The reverse of the lane rule: only trigger parameters can have hits.
    if (!id || core.descriptor(*id).kind != ParamKind::TriggerTime) continue;
    performance.hits.push_back({render::RecordId::fresh(), hit.time, static_cast<std::uint32_t>(id->value())});
  }
  return performance;
}

}  // namespace ov_model::session
