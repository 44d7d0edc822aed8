// Pipelines built for one combination of a look's settings, kept while frames
// use them. Each new combination costs the software device a few megabytes
// of compiled code, and a controller sweeping its knobs makes a new one every
// few messages, so once the kept ones weigh more than the budget, the least
// recently used go. Nothing a frame still being encoded has used goes: the
// frame may bind it after it looked it up, and what is on screen is used by
// every frame. While a kernel's combinations sweep by, none of them is worth
// the compiling (a tenth of a second or more, and hundreds of megabytes of
// the compiler's working memory for each one in flight): the kernel's own
// pipeline draws them until the sweep settles.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace orvelune::gpu {

template <class Key, class Value>
class VariantCache {
 public:
  struct Budget {
    std::uint64_t bytes;
    std::size_t entries;
  };

  explicit VariantCache(Budget budget) : budget_(budget) {}

  // Frames are numbered as they start; what a frame uses stays until it
  // ends and after that as its recency and the budget allow.
  std::uint64_t beginFrame() {
    active_.insert(++frames_);
    return frames_;
  }
  void endFrame(std::uint64_t frame) {
    if (auto found = active_.find(frame); found != active_.end()) active_.erase(found);
  }

  // The value kept for `key`, now used by `frame`; null when none is kept.
  const Value* find(const Key& key, std::uint64_t frame) {
    const auto found = entries_.find(key);
    if (found == entries_.end()) return nullptr;
    found->second.lastUse = std::max(found->second.lastUse, frame);
    return &found->second.value;
  }

  // Keeps `value` for `key`, used by `frame` and weighing `bytes`. Returns
  // the values let go to make room, for the caller to release.
  std::vector<Value> insert(const Key& key, Value value, std::uint64_t bytes, std::uint64_t frame) {
    std::vector<Value> evicted;
    auto [at, added] = entries_.try_emplace(key, Entry{value, bytes, frame});
    if (!added) {
      bytes_ -= at->second.bytes;
      evicted.push_back(std::exchange(at->second.value, value));
      at->second.bytes = bytes;
      at->second.lastUse = std::max(at->second.lastUse, frame);
    }
    bytes_ += bytes;
    makeRoom(&key, evicted);
    return evicted;
  }

  // Whether a combination not kept is worth building for `frame`, where
  // `slot` names its kernel: at once, unless frames just before asked for
  // other combinations of that kernel (a knob or a controller sweeping past
  // them); then once a later frame asks for the same combination again.
  // Several combinations of a kernel in one frame (one for each size it
  // runs at) are no sweep.
  bool settled(const Key& key, std::size_t slot, std::uint64_t frame) {
    Misses& misses = misses_[slot];
    // The nearest other frame that asked for a combination of this kernel
    // it did not find: frames encoded side by side may ask out of order.
    const std::uint64_t other = frame == misses.last ? misses.before : misses.last;
    const std::uint64_t apart = other > frame ? other - frame : frame - other;
    if (frame > misses.last) {
      misses.before = misses.last;
      misses.last = frame;
    }
    if (other == 0 || apart > kSweepFrames) {
      waiting_.erase(key);
      return true;
    }
    auto [waiting, fresh] = waiting_.try_emplace(key, frame);
    if (!fresh && waiting->second < frame) {
      waiting_.erase(waiting);
      return true;
    }
    if (fresh && waiting_.size() > kMostWaiting) {
      auto oldest = waiting_.begin();
      for (auto at = waiting_.begin(); at != waiting_.end(); ++at) {
        if (at->second < oldest->second) oldest = at;
      }
      waiting_.erase(oldest);
    }
    return false;
  }
  // Frames apart within which a kernel's second combination counts as a
  // sweep, and how many combinations may wait for their second frame.
  static constexpr std::uint64_t kSweepFrames = 16;
  static constexpr std::size_t kMostWaiting = 256;

  // Adds to what `key` weighs: something built for it later.
  std::vector<Value> charge(const Key& key, std::uint64_t bytes) {
    std::vector<Value> evicted;
    const auto found = entries_.find(key);
    if (found == entries_.end()) return evicted;
    found->second.bytes += bytes;
    bytes_ += bytes;
    makeRoom(&key, evicted);
    return evicted;
  }

  // The number the next frame will take: frames from here on are later.
  std::uint64_t nextFrame() const { return frames_ + 1; }

  // Lets go of what no frame numbered `since` or later has used, where a
  // picture has rested on its look: the combinations a sweep left behind are
  // kept by the budget alone otherwise, and none of them may be asked for
  // again. What a frame still being encoded has used stays.
  std::vector<Value> releaseUnusedSince(std::uint64_t since) {
    std::vector<Value> released;
    const std::uint64_t oldestActive = active_.empty() ? frames_ + 1 : *active_.begin();
    const std::uint64_t spared = std::min(since, oldestActive);
    for (auto at = entries_.begin(); at != entries_.end();) {
      if (at->second.lastUse >= spared) {
        ++at;
        continue;
      }
      bytes_ -= at->second.bytes;
      released.push_back(std::move(at->second.value));
      at = entries_.erase(at);
    }
    return released;
  }

  bool contains(const Key& key) const { return entries_.count(key) != 0; }
  std::size_t size() const { return entries_.size(); }
  std::uint64_t bytes() const { return bytes_; }
  const Budget& budget() const { return budget_; }
  // Returns what no longer fits.
  std::vector<Value> setBudget(Budget budget) {
    budget_ = budget;
    std::vector<Value> evicted;
    makeRoom(nullptr, evicted);
    return evicted;
  }

  // Lets everything go, for the owner's teardown.
  std::vector<Value> clear() {
    std::vector<Value> all;
    all.reserve(entries_.size());
    for (auto& [key, entry] : entries_) all.push_back(std::move(entry.value));
    entries_.clear();
    bytes_ = 0;
    return all;
  }

 private:
  struct Entry {
    Value value;
    std::uint64_t bytes;
    std::uint64_t lastUse;
  };

  bool over() const { return bytes_ > budget_.bytes || entries_.size() > budget_.entries; }

  // Least recently used first, sparing `keep` (just added) and whatever a
  // frame still being encoded has used: those can leave the cache above its
  // budget until their frames end.
  void makeRoom(const Key* keep, std::vector<Value>& evicted) {
    const std::uint64_t oldestActive = active_.empty() ? frames_ + 1 : *active_.begin();
    while (over()) {
      auto victim = entries_.end();
      for (auto at = entries_.begin(); at != entries_.end(); ++at) {
        if (at->second.lastUse >= oldestActive || (keep && !(at->first < *keep || *keep < at->first))) continue;
        if (victim == entries_.end() || at->second.lastUse < victim->second.lastUse) victim = at;
      }
      if (victim == entries_.end()) return;
      bytes_ -= victim->second.bytes;
      evicted.push_back(std::move(victim->second.value));
      entries_.erase(victim);
    }
  }

  Budget budget_;
  std::map<Key, Entry> entries_;
  std::uint64_t bytes_ = 0;
  std::uint64_t frames_ = 0;
  std::multiset<std::uint64_t> active_;
  struct Misses {
    std::uint64_t last = 0;    // frames count from 1
    std::uint64_t before = 0;  // the one before `last`
  };
  std::map<std::size_t, Misses> misses_;  // by slot
  std::map<Key, std::uint64_t> waiting_;           // the frame that first asked
};

}  // namespace orvelune::gpu
