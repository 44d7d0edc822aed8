// Free space before large files are written, and byte counts for display.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace orvelune::media {

// Bytes available to this user on the volume of `location` (a folder, or the
// folder of a file); -1 when the volume reports nothing.
std::int64_t OVLAvailableBytes(const std::filesystem::path& location);

// A byte count for display in decimal units: "1 byte", "999 bytes", "12 KB",
// "1.5 MB", "2.35 GB". Negative values count as 0; fractions are dropped.
std::string OVLByteCount(double bytes);

}  // namespace orvelune::media
