// The bookkeeping of the library's thumbnails: the source they were asked
// for, and the seeds of its explorations.
#pragma once

#include <cstdint>

namespace ov_views::shell::library {

struct ThumbnailSource {
  std::uint64_t media = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const ThumbnailSource&) const = default;
};

// A seed for a surprise or a mutation: bit 63 set, bit 62 clear, the rest
// drawn from `random`.
std::uint64_t explore_seed(std::uint64_t random);

}  // namespace ov_views::shell::library
