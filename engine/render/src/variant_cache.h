// Pipelines built for one combination of a look's settings, kept while frames
// use them. Each new combination costs the software device a few megabytes
// of compiled code, and a controller sweeping its knobs makes a new one every
// few messages, so once the kept ones weigh more than the budget, the least
// recently used go. Nothing a frame still being encoded has used goes: the
// frame may bind it after it looked it up, and what is on screen is used by
// every frame.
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
    makeRoom(key, evicted);
    return evicted;
  }

  // Adds to what `key` weighs: something built for it later.
  std::vector<Value> charge(const Key& key, std::uint64_t bytes) {
    std::vector<Value> evicted;
    const auto found = entries_.find(key);
    if (found == entries_.end()) return evicted;
    found->second.bytes += bytes;
    bytes_ += bytes;
    makeRoom(key, evicted);
    return evicted;
  }

  bool contains(const Key& key) const { return entries_.count(key) != 0; }
  std::size_t size() const { return entries_.size(); }
  std::uint64_t bytes() const { return bytes_; }
  const Budget& budget() const { return budget_; }
  // Takes effect as the next entry comes.
  void setBudget(Budget budget) { budget_ = budget; }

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
  void makeRoom(const Key& keep, std::vector<Value>& evicted) {
    const std::uint64_t oldestActive = active_.empty() ? frames_ + 1 : *active_.begin();
    while (over()) {
      auto victim = entries_.end();
      for (auto at = entries_.begin(); at != entries_.end(); ++at) {
        if (at->second.lastUse >= oldestActive || !(at->first < keep || keep < at->first)) continue;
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
};

}  // namespace orvelune::gpu
