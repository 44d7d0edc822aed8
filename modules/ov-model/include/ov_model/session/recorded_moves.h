// The two conversions between the renderer's recorded lanes and hits and the
// records a session stores, and the limits recording keeps to so that the
// session stays saveable.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "ov_host/core.h"
#include "ov_host/render.h"
#include "ov_model/session/lanes.h"

namespace ov_model::session {

inline constexpr std::size_t kMaxLanes = 1'024;
inline constexpr std::size_t kMaxHits = 100'000;
inline constexpr std::size_t kMaxPoints = 200'000;

// One stored lane per render lane. With `close`, an open pass whose last
// point lies before a finite `at` gains the point (at, last value) in the
// stored copy.
std::vector<Lane> recorded_lanes(const std::vector<ov_host::render::Lane>& lanes, const ov_host::core::Core& core,
                                 bool close, double at);

std::vector<Hit> recorded_hits(const std::vector<ov_host::render::Hit>& hits);

// Stored lanes and hits as the renderer plays them: unknown keys,
// trigger-time lanes, hits of other parameters and empty passes are dropped,
// values clamped to the control's range, every pass and hit gets a fresh id.
ov_host::render::Performance restored_performance(const std::vector<Lane>& lanes, const std::vector<Hit>& hits,
                                                  const ov_host::core::Core& core);

// The render lane recording creates for a parameter, a macro (its MacroId
// index) or the glitch hold; null for an unknown macro.
ov_host::render::Lane parameter_lane(const ov_host::core::Core& core, ov_schema::ParamId id);
std::optional<ov_host::render::Lane> macro_lane(const ov_host::core::Core& core, std::size_t macro);
ov_host::render::Lane glitch_lane();

}  // namespace ov_model::session
