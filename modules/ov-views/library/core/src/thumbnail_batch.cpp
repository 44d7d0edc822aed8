#include "ov_views/shell/library/thumbnail_batch.h"

#include <algorithm>
#include <cmath>

namespace ov_views::shell::library {

std::pair<std::uint32_t, std::uint32_t> thumbnail_size(std::uint32_t frame_width, std::uint32_t frame_height) {
  if (frame_width == 0 || frame_height == 0) return {391, kThumbnailHeight};
  const double width = std::round(double(kThumbnailHeight) * double(frame_width) / double(frame_height));
  return {std::uint32_t(std::clamp(width, 8.0, 4096.0)), kThumbnailHeight};
}

bool same_looks(const std::vector<ThumbnailRequest>& requested, const std::vector<ov_model::looks::Look>& looks) {
  if (requested.size() != looks.size()) return false;
  for (std::size_t i = 0; i < looks.size(); ++i)
    if (requested[i].id != looks[i].id || requested[i].values != looks[i].values) return false;
  return true;
}

bool BatchGuard::snapshot() {
  ++generation_;
  return !in_flight_.has_value();
}

BatchGuard::Answer BatchGuard::answered(std::uint64_t generation) {
  if (in_flight_ != generation) return Answer::Stale;
  in_flight_.reset();
  return generation_ == generation ? Answer::Apply : Answer::Stale;
}

std::uint64_t explore_seed(std::uint64_t random) {
  return (random & ~(std::uint64_t(3) << 62)) | (std::uint64_t(1) << 63);
}

}  // namespace ov_views::shell::library
