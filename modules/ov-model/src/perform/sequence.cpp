// The sequence of session looks and moving the program along it.
#include <algorithm>

#include "ov_model/model/model.h"

namespace ov_model::model {

using perform_controller::SequenceOrder;

// Entries from the document carry their step, with its own transition and duration. Entries from
// cycling looks carry none, which fire_pad receives as an empty step.
std::vector<Model::SequenceEntry> Model::sequence_entries() const {
  std::vector<SequenceEntry> entries;
  const auto& document = state.session.perform_document;
  if (document && !document->steps.empty()) {
    for (const session::PerformStep& step : document->steps) entries.push_back({step.cue_id, step});
    return entries;
  }
  // A document without steps plays the looks marked as cycling.
  if (state.session.cues)
    for (const session::Cue& cue : *state.session.cues)
      if (cue.cycles.value_or(false)) entries.push_back({cue.id, std::nullopt});
  return entries;
}

// Counts without building the list, so its choice between steps and cycling looks must stay the
// same as in sequence_entries.
std::size_t Model::sequence_length() const {
  const auto& document = state.session.perform_document;
  if (document && !document->steps.empty()) return document->steps.size();
  if (!state.session.cues) return 0;
  return static_cast<std::size_t>(std::count_if(state.session.cues->begin(), state.session.cues->end(),
                                                [](const session::Cue& cue) { return cue.cycles.value_or(false); }));
}

// A current step settles it. Otherwise the selected look counts when any step uses it, or, without
// steps, when it is marked as cycling.
bool Model::on_sequence() const {
  if (perform.current_step) return true;
  const auto& selected = state.session.selected_cue_id;
  if (!selected) return false;
  const auto& document = state.session.perform_document;
  if (document && !document->steps.empty())
    return std::any_of(document->steps.begin(), document->steps.end(),
                       [&](const session::PerformStep& step) { return step.cue_id == *selected; });
  const session::Cue* cue = find_cue(*selected);
  return cue && cue->cycles.value_or(false);
}

void Model::next_step(std::int32_t direction) {
  // Set before the sequence is read, so in Arrange the program is held even when there is no entry
  // to move to.
  if (workspace() == Workspace::Arrange) perform.program_held = true;
  const std::vector<SequenceEntry> entries = sequence_entries();
  const auto n = static_cast<std::int64_t>(entries.size());
  if (n == 0) return;

  std::optional<std::int64_t> current;
  const auto position_of = [&](auto matches) -> std::optional<std::int64_t> {
    for (std::int64_t i = 0; i < n; ++i)
      if (matches(entries[static_cast<std::size_t>(i)])) return i;
    return std::nullopt;
  };
  // The step id is tried before the look, because one look may stand in several steps and matching
  // by look would always find the first of them.
  if (perform.current_step)
    current = position_of([&](const SequenceEntry& e) { return e.step && e.step->id == *perform.current_step; });
  if (!current && state.session.selected_cue_id)
    current = position_of([&](const SequenceEntry& e) { return e.cue == *state.session.selected_cue_id; });

  // Drawn on every move, whatever the order, so the generator advances by one per move and not
  // only in random order.
  const std::uint64_t x = perform.next_random();
  std::int64_t k = 0;
  if (direction < 0) {
    // The remainder of a negative number is negative in C++, hence the added n. From entry 0 of 4,
    // -1 becomes 3, the last one.
    k = ((current.value_or(-1) - 1) % n + n) % n;
  } else if (!current || n == 1) {
    k = 0;
  } else if (perform.order == SequenceOrder::Random) {
    // Any entry but the current one.
    const auto r = static_cast<std::int64_t>(x % static_cast<std::uint64_t>(n - 1));
    // The draw covers n - 1 values and skips the current one. With 4 entries and entry 1 current,
    // draws of 0, 1 and 2 give entries 0, 2 and 3.
    k = r >= *current ? r + 1 : r;
  } else if (perform.order == SequenceOrder::PingPong) {
    // At an end the direction flips and the move goes inward, without repeating the end. At entry
    // 3 of 4 going up, 4 is out of range, so entry 2 is next. With at least two entries here, the
    // inward move is always in range.
    k = *current + perform.ping_pong_direction;
    if (k < 0 || k >= n) {
      k = *current - perform.ping_pong_direction;
      perform.ping_pong_direction = -perform.ping_pong_direction;
    }
  } else {
    k = (*current + 1) % n;
  }
  const SequenceEntry target = entries[static_cast<std::size_t>(k)];
  fire_pad(target.cue, target.step);
}

}  // namespace ov_model::model
