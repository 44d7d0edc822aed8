/*
 * Clears the top two bits of a random number, then sets bit 63.
 */
#include "ov_views/shell/library/thumbnail_batch.h"

namespace ov_views::shell::library {

std::uint64_t explore_seed(std::uint64_t random) {
  return (random & ~(std::uint64_t(3) << 62)) | (std::uint64_t(1) << 63);
}

}  // namespace ov_views::shell::library
