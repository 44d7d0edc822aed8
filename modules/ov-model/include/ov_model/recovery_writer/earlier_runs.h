// Recovery copies left by earlier runs. Such a copy is the user's to open or
// discard: it is moved aside under a name of its own, so that the current
// work's copies never replace it, and kept until the user decides.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

#include "ov_model/session/catalog.h"

namespace ov_model::recovery_writer {

// Copies kept aside at most; older ones go first, the newest never. Only
// the newest is offered again; the two before it stay for a hand that looks.
inline constexpr std::size_t kKeptEarlierCopies = 3;

// At start, before anything writes a copy, once this run holds the claim on
// `recovery`. With `first_slot` (the first slot's recovery file) the copies
// in every other slot that no running program holds join this one's as
// earlier copies. A run killed while writing left
// hidden siblings of `recovery` (".<name>.<id>"). The newest one that reads
// as a whole, valid session and is newer than the copy at `recovery` takes
// its place, as the interrupted write would have; every other sibling goes.
// Then the copy at `recovery` is moved aside (never over another file, owner
// only), the oldest copies aside beyond kKeptEarlierCopies are removed (said
// in one line on standard error), and
// the newest copy waiting aside is returned. When the move fails the copy
// stays where it is and is returned as it is.
std::optional<std::filesystem::path> take_earlier_recovery(
    const std::filesystem::path& recovery, const session::ParameterCatalog& catalog,
    const std::optional<std::filesystem::path>& first_slot = std::nullopt);

// The newest earlier copy waiting aside, without moving anything.
std::optional<std::filesystem::path> waiting_recovery(const std::filesystem::path& recovery);

}  // namespace ov_model::recovery_writer
