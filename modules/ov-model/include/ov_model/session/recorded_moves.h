// Recorded moves between the renderer's form (lanes of passes with record
// identities, hits by parameter) and the form a session stores.
#pragma once

#include <vector>

#include "ov_host/render.h"
#include "ov_model/model/bank.h"
#include "ov_model/session/lanes.h"

namespace ov_model::session {

// One stored lane per recorded lane. With `close`, an open pass that ends
// before `at` gains a last point at `at` holding its last value.
std::vector<Lane> recorded_lanes(const std::vector<ov_host::render::Lane>& lanes, const Core& core, bool close,
                                 double at);
std::vector<Hit> recorded_hits(const std::vector<ov_host::render::Hit>& hits);

// The renderer's moves for stored lanes and hits: unknown controls and empty
// passes are dropped, values clamped to their control's range, every pass and
// hit a fresh record identity.
ov_host::render::Performance restored_performance(const std::vector<Lane>& lanes, const std::vector<Hit>& hits,
                                                  const Core& core);

}  // namespace ov_model::session
