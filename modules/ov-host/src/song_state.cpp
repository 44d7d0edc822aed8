/*
 * Compares two song states field by field, except that the optional paths are compared by their
 * components and not by their text.
 */
#include <algorithm>
#include <vector>

#include "ov_host/audio_records.h"

namespace ov_host {
namespace {

std::vector<std::filesystem::path> components(const std::filesystem::path& path) {
  std::vector<std::filesystem::path> parts;
  for (const auto& part : path) {
    // Iterating "/music/a.wav/" ends with an empty component; dropping it makes the path equal to
    // "/music/a.wav".
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

bool same_path(const std::optional<std::filesystem::path>& a, const std::optional<std::filesystem::path>& b) {
  // Two absent paths are equal; an absent one never equals a present one.
  if (!a || !b) return !a && !b;
  return components(*a) == components(*b);
}

}  // namespace

bool SongState::operator==(const SongState& other) const {
  return ready == other.ready && playing == other.playing && duration == other.duration && time == other.time &&
         placement == other.placement && same_path(path, other.path);
}

}  // namespace ov_host
