// The undo history: snapshots of the state edits touch, each labelled with
// how much of it an undo puts back; quick repeated edits under one key merge.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "ov_host/render.h"
#include "ov_model/model/bank.h"
#include "ov_model/session/perform.h"
#include "ov_model/session/records.h"

namespace ov_model::looks {
struct Look;
}

namespace ov_model::undo {

struct UndoScope {
  enum Value : std::uint8_t {
    Everything = 0,        // any other key
    Performance = 1,       // "sequence-", "timeline-", "take-promote:"
    GlobalModulation = 2,  // "global-mod:"
    RecordedMoves = 3,     // "recorded-moves:"
  };
  Value value = Everything;

  static UndoScope of_key(std::string_view key);

  bool operator==(const UndoScope&) const = default;
};

inline constexpr std::size_t kMaxSteps = 200;
// Edits under one key closer together than this merge into one step.
inline constexpr double kMergeWindow = 0.8;

struct UndoStep {
  ov_host::render::RecordId id;
  UndoScope scope;
  Bank base_values{};
  MacroAmounts macros{};
  Bank global_values{};
  bool global_scope = false;  // the drawer shows the Every Look bank
  std::string look_id;
  std::shared_ptr<const looks::Look> look_file;  // the applied look file that was current, if any
  std::optional<std::vector<session::Cue>> cues;
  std::optional<session::PerformDocument> document;
  std::shared_ptr<const ov_host::render::Performance> moves;  // shared, never changed in place
  std::optional<session::Id> selected_cue;
};

// The ids of the undo steps present when a pad edit began.
using Checkpoint = std::unordered_set<std::uint64_t>;

struct UndoHistory {
  std::deque<UndoStep> undo_steps;  // oldest first
  std::deque<UndoStep> redo_steps;  // most recently undone last
  std::string last_key;
  std::optional<double> last_key_time;
  std::uint32_t gesture_depth = 0;

  // Appends, dropping the oldest beyond 200; empties the redo stack.
  void push(UndoStep step);
  // Pops the newest undo step and puts `current` on the redo stack with that
  // step's id and scope; none and nothing changed when there is none.
  std::optional<UndoStep> undo(UndoStep current);
  std::optional<UndoStep> redo(UndoStep current);

  Checkpoint checkpoint() const;
  // Keeps the steps of the checkpoint, the global-modulation steps and, when
  // keeping, the marked step; the redo stack keeps only global-modulation
  // steps.
  void finish_variant(const Checkpoint& checkpoint, std::optional<ov_host::render::RecordId> mark, bool keep);
};

}  // namespace ov_model::undo
