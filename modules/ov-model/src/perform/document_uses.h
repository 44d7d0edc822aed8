// Where a performance document names session looks.
#pragma once

#include <cstddef>
#include <vector>

#include "ov_model/session/perform.h"

namespace ov_model::model {

// Removes the steps, and the look events without a snapshot of their own,
// whose look `gone` answers true for; returns how many went. Events that
// carry a snapshot keep showing it.
template <class Gone>
std::size_t drop_uses(session::PerformDocument& document, Gone gone) {
  std::size_t dropped =
      std::erase_if(document.steps, [&](const session::PerformStep& step) { return gone(step.cue_id); });
  dropped += std::erase_if(document.events, [&](const session::LookEvent& event) {
    return !event.snapshot && !event.snapshot_id && gone(event.cue_id);
  });
  return dropped;
}

// The first step showing `cue`.
inline const session::PerformStep* step_of(const session::PerformDocument& document, const session::Id& cue) {
  for (const session::PerformStep& step : document.steps)
    if (step.cue_id == cue) return &step;
  return nullptr;
}

}  // namespace ov_model::model

namespace ov_model::model {

// The snapshot a look event shows: the document's snapshot it names, else
// the one it carries; null when it shows a session look by id.
inline const session::Cue* event_snapshot(const session::PerformDocument& document, const session::LookEvent& event) {
  if (event.snapshot_id && document.snapshots)
    for (const session::Cue& snapshot : *document.snapshots)
      if (snapshot.id == *event.snapshot_id) return &snapshot;
  return event.snapshot ? &*event.snapshot : nullptr;
}

}  // namespace ov_model::model
