/*
 * Keeps finished cards and enlarges them for the preview. idleScreen asks the cache for the card,
 * which is drawn only on a miss, and then makes a new enlarged copy on each call, outside the
 * cache's lock.
 */
#include <algorithm>
#include <cstring>

#include "orvelune/idle/idle_card.h"

namespace orvelune::idle {

RgbaImage enlarged(const RgbaImage& image, std::uint32_t factor) {
  RgbaImage out;
  out.width = image.width * factor;
  out.height = image.height * factor;
  out.pixels.resize(std::size_t(out.width) * out.height * 4);
  const std::size_t rowBytes = std::size_t(out.width) * 4;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    const std::uint8_t* in = image.pixels.data() + std::size_t(y) * image.width * 4;
    std::uint8_t* first = out.pixels.data() + std::size_t(y) * factor * rowBytes;
    for (std::uint32_t x = 0; x < image.width; ++x) {
      // Widens one source row into the first row of its block; with factor 2, source pixel 3 fills
      // columns 6 and 7. The remaining rows of the block are then copied whole.
      for (std::uint32_t k = 0; k < factor; ++k) std::memcpy(first + (std::size_t(x) * factor + k) * 4, in + x * 4, 4);
    }
    for (std::uint32_t k = 1; k < factor; ++k) std::memcpy(first + k * rowBytes, first, rowBytes);
  }
  return out;
}

std::shared_ptr<const RgbaImage> IdleCardCache::card(const IdleCardState& requested) {
  const IdleCardState state = normalised(requested);
  // Held through the drawing, so simultaneous requests for one state draw it once.
  std::lock_guard lock(mutex_);
  const auto hit = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.state == state; });
  if (hit != entries_.end()) return hit->card;
  std::shared_ptr<const RgbaImage> card = drawIdleCard(state);
  ++draws_;
  // A failure is counted but not stored, so the next request tries again.
  if (card == nullptr) return nullptr;
  // Cards already handed out survive the clearing through their shared pointers.
  if (entries_.size() >= kCapacity) entries_.clear();
  entries_.push_back({state, card});
  return card;
}

std::size_t IdleCardCache::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

std::uint64_t IdleCardCache::draws() const {
  std::lock_guard lock(mutex_);
  return draws_;
}

IdleCardCache& idleCardCache() {
  static IdleCardCache cache;
  return cache;
}

std::shared_ptr<const RgbaImage> idleScreen(const IdleCardState& state, IdleCardCache& cache) {
  const std::shared_ptr<const RgbaImage> card = cache.card(state);
  if (card == nullptr) return nullptr;
  return std::make_shared<const RgbaImage>(enlarged(*card, kScreenWidth / kCardWidth));
}

}  // namespace orvelune::idle
