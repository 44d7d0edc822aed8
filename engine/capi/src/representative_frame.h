// The choice of a movie's representative frame: of nine pictures spread over
// the movie, the one with the most contrast and colour, nearly black or
// white pictures counting for little.
#pragma once

#include <filesystem>

#include "orvelune/media/pixel_buffer.h"

namespace orvelune::capi {

// The picture's score, taken on a 64 × 36 reduction of it: the spread of its
// luma plus 0.3 of its mean colourfulness, × 0.15 when its mean luma is
// above 0.94 or below 0.06. 0 when it cannot be reduced.
double representativeScore(const media::PixelBuffer& picture);

// The best-scoring picture (BGRA8, at most 960 pixels a side) of those at
// 1/10 to 9/10 of the movie; the earlier one on a tie. None when the movie
// cannot be read, says no positive duration, or gives no picture.
media::PixelBufferRef pickRepresentativeFrame(const std::filesystem::path& movie);

}  // namespace orvelune::capi
