// Shared pieces of session and performance document validation.
#pragma once

#include <cmath>
#include <unordered_set>
#include <vector>

#include "ov_model/session/session.h"

namespace ov_model::session {

using IdSet = std::unordered_set<Id, IdHash>;

inline constexpr std::size_t kMaxLookEvents = 20'000;

inline ov_core::Result<void, Problem> invalid(const char* subject) {
  return ov_core::err(Problem::invalid(subject));
}

// True when no two keys are equal.
template <class Key, class Hash, class Range, class KeyOf>
bool unique(const Range& range, KeyOf key_of) {
  std::unordered_set<Key, Hash> seen;
  for (const auto& element : range)
    if (!seen.insert(key_of(element)).second) return false;
  return true;
}

// Finite and within [low, high]; −0 counts as 0.
inline bool within(double value, double low, double high) {
  return std::isfinite(value) && value >= low && value <= high;
}

bool is_transition_name(std::string_view text);

// Snapshots, then the events of a timeline or a take, in order.
ov_core::Result<void, Problem> validate_events(const std::vector<LookEvent>& events,
                                               const std::vector<Cue>& snapshots, const IdSet& known_cues,
                                               const ParameterCatalog& catalog);

}  // namespace ov_model::session
