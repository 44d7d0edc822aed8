#include "ov_model/session/recorded_moves.h"

#include <algorithm>
#include <cmath>

namespace ov_model::session {

namespace render = ov_host::render;

std::vector<Lane> recorded_lanes(const std::vector<render::Lane>& lanes, const Core& core, bool close, double at) {
  const auto& macros = core.schema().macros;
  std::vector<Lane> out;
  out.reserve(lanes.size());
  for (const render::Lane& lane : lanes) {
    Lane stored;
    switch (lane.kind) {
      case render::LaneKind::Parameter:
        stored.kind = "parameter";
        stored.key = std::string(param_at(lane.index).key());
        break;
      case render::LaneKind::Macro:
        stored.kind = "macro";
        stored.key = lane.index < macros.size() ? macros[lane.index].key : std::string();
        break;
      case render::LaneKind::Glitch:
        stored.kind = "glitch";
        stored.key = "glitch";
        break;
    }
    for (const render::Pass& pass : lane.passes) {
      std::vector<Point> points;
      points.reserve(pass.points.size() + 1);
      for (const render::Point& p : pass.points) points.push_back({p.time, p.value});
      if (close && pass.open && !points.empty() && std::isfinite(at) && at > points.back().time)
        points.push_back({at, points.back().value});
      stored.passes.push_back(std::move(points));
    }
    out.push_back(std::move(stored));
  }
  return out;
}

std::vector<Hit> recorded_hits(const std::vector<render::Hit>& hits) {
  std::vector<Hit> out;
  out.reserve(hits.size());
  for (const render::Hit& hit : hits) out.push_back({std::string(param_at(hit.parameter).key()), hit.time});
  return out;
}

render::Performance restored_performance(const std::vector<Lane>& lanes, const std::vector<Hit>& hits,
                                         const Core& core) {
  const auto& macros = core.schema().macros;
  render::Performance out;
  for (const Lane& stored : lanes) {
    render::Lane lane;
    if (stored.kind == "macro") {
      const auto found = std::find_if(macros.begin(), macros.end(), [&](const auto& m) { return m.key == stored.key; });
      if (found == macros.end()) continue;
      lane = {"m:" + stored.key, found->label, {}, render::LaneKind::Macro,
              static_cast<std::uint32_t>(found - macros.begin()), -1, 1, false, false};
    } else if (stored.kind == "parameter") {
      const auto id = ParamId::from_key(stored.key);
      if (!id) continue;
      const ParamDesc& desc = core.descriptor(*id);
      if (desc.kind == ParamKind::TriggerTime) continue;
      lane = {"p:" + stored.key, desc.label, {}, render::LaneKind::Parameter, static_cast<std::uint32_t>(index(*id)),
              desc.minimum, desc.maximum, false, desc.kind != ParamKind::Number};
    } else {
      lane = {"glitch", "Glitch hold", {}, render::LaneKind::Glitch, 0, 0, 1, false, false};
    }
    for (const std::vector<Point>& points : stored.passes) {
      if (points.empty()) continue;
      render::Pass pass;
      pass.id = render::RecordId::fresh();
      for (const Point& p : points) pass.points.push_back({p.time, std::clamp(p.value, lane.low, lane.high)});
      lane.passes.push_back(std::move(pass));
    }
    out.lanes.push_back(std::move(lane));
  }
  for (const Hit& stored : hits) {
    const auto id = ParamId::from_key(stored.key);
    if (!id || core.descriptor(*id).kind != ParamKind::TriggerTime) continue;
    out.hits.push_back({render::RecordId::fresh(), stored.time, static_cast<std::uint32_t>(index(*id))});
  }
  return out;
}

}  // namespace ov_model::session
