// Recovery copies left by earlier runs. Such a copy is the user's to open or
// discard: it is moved aside under a name of its own, so that the current
// work's copies never replace it, and kept until the user decides.
#pragma once

#include <filesystem>
#include <optional>

namespace ov_model::recovery_writer {

// Moves a copy found at `recovery` aside (never over another file), then
// returns the newest copy waiting beside it. When the move fails the copy
// stays where it is and is returned as it is.
std::optional<std::filesystem::path> take_earlier_recovery(const std::filesystem::path& recovery);

// The newest earlier copy waiting aside, without moving anything.
std::optional<std::filesystem::path> waiting_recovery(const std::filesystem::path& recovery);

}  // namespace ov_model::recovery_writer
