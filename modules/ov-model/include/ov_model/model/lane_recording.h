// Recording control moves into render lanes: one lane per key, each
// uninterrupted stretch of recording one pass, and a newly closed pass
// replacing what older passes held over its span.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ov_host/render.h"

namespace ov_model::perform {

// Appends (time, value) to the open pass of the lane keyed like `lane`,
// opening a pass or creating the lane from `lane` when needed. A point earlier
// than the open pass's last one is dropped.
void record(std::vector<ov_host::render::Lane>& lanes, const ov_host::render::Lane& lane, double value, double time);

// Closes the open passes of every lane, or of the lanes keyed `key`, at
// `time`; each closed pass cuts older closed passes out of its span.
void close_lanes(std::vector<ov_host::render::Lane>& lanes, std::optional<std::string_view> key, double time);

// Points the lanes hold, counting the closing point every open pass will
// still gain.
std::size_t stored_points(const std::vector<ov_host::render::Lane>& lanes);

// Why one more point in the lane keyed `key` (or, with `hit`, one more hit)
// would make the recording too large to save; none while it fits.
std::optional<std::string> recording_full(const ov_host::render::Performance& moves, std::string_view key, bool hit);

}  // namespace ov_model::perform
