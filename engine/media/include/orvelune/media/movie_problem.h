// Checks a movie before it is loaded and says, in the user's terms, why it
// cannot be used.
#pragma once

#include <filesystem>
#include <optional>

#include "orvelune/media/decode_settings.h"

namespace orvelune::media {

// None when the movie can be opened; `hdr` (set to false first) then tells
// whether its first video track carries HDR video (PQ or HLG). Blocks for at
// most `limitSeconds`. Only local regular files are opened.
std::optional<MediaError> OVLMovieProblem(const std::filesystem::path& movie, bool* hdr = nullptr,
                                          double limitSeconds = kMovieWaitLimitSeconds);

}  // namespace orvelune::media
