#include "ov_osc/intake.h"

namespace ov_osc::intake {

bool Intake::admit(Message message, const IpAddress& from, std::optional<std::string> key) {
  if (key) {
    if (const auto replaced = keyed_.find(*key); replaced != keyed_.end()) {
      // Moved to the back: applied in the order of the last writes.
      entries_[replaced->second - first_].waiting.reset();
      --live_;
    }
    keyed_.insert_or_assign(*key, first_ + entries_.size());
  } else if (unkeyed_ >= per_tick_) {
    ++dropped_;
    return false;
  } else {
    ++unkeyed_;
  }
  entries_.push_back({Waiting{std::move(message), from}, std::move(key)});
  ++live_;
  // A value sent over and over leaves replaced entries behind.
  if (entries_.size() > 2 * live_ + 64) compact();
  return true;
}

std::optional<Waiting> Intake::next() {
  while (handled_ < per_tick_ && !entries_.empty()) {
    Entry entry = std::move(entries_.front());
    entries_.pop_front();
    ++first_;
    if (!entry.waiting) continue;
    // A waiting entry is the newest of its key.
    if (entry.key) keyed_.erase(*entry.key);
    else --unkeyed_;
    --live_;
    ++handled_;
    return std::move(entry.waiting);
  }
  return std::nullopt;
}

void Intake::clear() {
  entries_.clear();
  keyed_.clear();
  live_ = 0;
  unkeyed_ = 0;
}

void Intake::compact() {
  std::deque<Entry> kept;
  for (Entry& entry : entries_) {
    if (!entry.waiting) continue;
    if (entry.key) keyed_.insert_or_assign(*entry.key, first_ + kept.size());
    kept.push_back(std::move(entry));
  }
  entries_ = std::move(kept);
}

}  // namespace ov_osc::intake
