// The bookkeeping of the library's thumbnail batches: what a batch was
// rendered from, whether the looks or the source changed since, the picture
// size, and the generation guard that drops late answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ov_model/model/bank.h"
#include "ov_model/model/looks.h"

namespace ov_views::shell::library {

inline constexpr std::uint32_t kThumbnailHeight = 220;

struct ThumbnailSource {
  std::uint64_t media = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const ThumbnailSource&) const = default;
};

// 220 px high; as wide as the frame's shape allows (8 to 4096), 16:9 when a
// side is unknown.
std::pair<std::uint32_t, std::uint32_t> thumbnail_size(std::uint32_t frame_width, std::uint32_t frame_height);

struct ThumbnailRequest {
  std::string id;
  ov_model::Bank values{};
};

// Exact: the same ids in the same order with every value equal.
bool same_looks(const std::vector<ThumbnailRequest>& requested, const std::vector<ov_model::looks::Look>& looks);

// The batch protocol: one batch in flight at a time; changes while it runs
// advance the generation, and the batch that finds its generation stale is
// dropped and followed by one fresh batch.
class BatchGuard {
 public:
  // A new snapshot was taken. True when a batch should start now.
  bool snapshot();
  std::uint64_t generation() const { return generation_; }
  std::optional<std::uint64_t> in_flight() const { return in_flight_; }
  // The call starting the batch failed: nothing is in flight.
  void failed() { in_flight_.reset(); }
  void started() { in_flight_ = generation_; }

  enum class Answer : std::uint8_t { Apply, Stale };
  // The batch `generation` answered.
  Answer answered(std::uint64_t generation);

 private:
  std::uint64_t generation_ = 0;
  std::optional<std::uint64_t> in_flight_;
};

// A seed for a surprise or a mutation: bit 63 set, bit 62 clear, the rest
// drawn from `random`.
std::uint64_t explore_seed(std::uint64_t random);

}  // namespace ov_views::shell::library
