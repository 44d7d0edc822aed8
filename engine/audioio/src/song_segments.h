// The song segments of a mux, put in laying order.
#pragma once

#include <vector>

#include "orvelune/media/song_mux.h"

namespace orvelune::media::detail {

// Sorted by movie time; a segment that starts while earlier ones still play
// loses its front up to where they end; empty and non-finite ones are dropped.
std::vector<OVLSongSegment> prepareSongSegments(std::vector<OVLSongSegment> segments);

}  // namespace orvelune::media::detail
