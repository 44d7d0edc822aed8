// The project's own test card, drawn in code: colour bars, castellations, a
// grey scale, frequency bursts, a circle and corner marks that show which
// way up and which way round a picture is.
#pragma once

#include <cstdint>
#include <vector>

namespace orvelune::tools {

// width × height RGBA pixels, rows from the top, sRGB-encoded 0…1.
std::vector<float> drawTestCard(std::uint32_t width, std::uint32_t height);

}  // namespace orvelune::tools
