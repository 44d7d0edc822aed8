// What every performance view shares: the one road for performance intents,
// the MIDI action a key can be learnt as, and the look drag payload.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ov_model/model/changes.h"
#include "ov_model/model/intent.h"

namespace ov_model::session {
struct Cue;
}
namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::perform {

using PerformIntent = ov_model::perform_controller::Intent;

// Whether an intent may pass while a modal dialog is up: only a scrub's end
// that commits, so that a scrub in progress can finish.
bool passes_modal(const PerformIntent& intent);

// Hands the intent to the model host in the performance group; dropped
// while a modal dialog is up (see passes_modal). The model's changes; none
// when dropped.
ov_model::changes::Changes dispatch(model_host::ModelHost& host, PerformIntent intent);

// The MIDI perform action a key sending `intent` is learnt as: "tap",
// "restartBar", "previous", "next", "hold", "resume" or "pad" and a session
// look's 1-based position; none for anything else or a look not in the
// session.
std::optional<std::string> midi_action(const std::vector<ov_model::session::Cue>& looks,
                                       const PerformIntent& intent);

// The MIDI-learn wrapper's element id of a key.
std::string learn_id(std::string_view key_id);

// The key a look drag carries: "perform-cue:<id>" or "library-look:<id>".
struct LookDragPayload {
  std::string key;
  // A dragged plain text counts as a payload only in one of the two forms.
  static std::optional<LookDragPayload> from_text(std::string_view text);
};

}  // namespace ov_views::shell::perform
