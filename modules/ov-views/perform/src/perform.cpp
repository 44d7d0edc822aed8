/*
 * Sends performance intents to the host, with one gate that holds them back while a dialog is up,
 * and translates between looks or intents and the text names used for MIDI and dragging.
 */
#include "ov_views/perform/perform.h"

#include "ov_model/session/records.h"
#include "ov_views/model_host/model_host.h"

namespace ov_views::shell::perform {

namespace pi = ov_model::perform_controller::intent;

// Only an EndScrub whose flag is set gets past an open dialog.
bool passes_modal(const PerformIntent& intent) {
  const auto* end = std::get_if<pi::EndScrub>(&intent.value);
  return end != nullptr && end->flag;
}

ov_model::changes::Changes dispatch(model_host::ModelHost& host, PerformIntent intent) {
  // A refused intent is dropped, not queued, and reports no changes.
  if (host.modal_up() && !passes_modal(intent)) return 0;
  return host.dispatch_system(ov_model::intent::Perform{std::move(intent)});
}

std::optional<std::string> midi_action(const std::vector<ov_model::session::Cue>& looks,
                                       const PerformIntent& intent) {
  if (std::holds_alternative<pi::TapTempo>(intent.value)) return "tap";
  if (std::holds_alternative<pi::RestartBar>(intent.value)) return "restartBar";
  if (std::holds_alternative<pi::HoldProgram>(intent.value)) return "hold";
  if (std::holds_alternative<pi::ResumeProgram>(intent.value)) return "resume";
  if (const auto* step = std::get_if<pi::Step>(&intent.value)) {
    // Only single steps have a MIDI name; a delta of 2 or 0 gives no action.
    if (step->delta == -1) return "previous";
    if (step->delta == 1) return "next";
    return std::nullopt;
  }
  if (const auto* show = std::get_if<pi::ShowSessionLook>(&intent.value)) {
    // Pads are named by position, counted from 1: the look at index 0 is "pad1". A look that isn't
    // in the list falls through to no action.
    for (std::size_t i = 0; i < looks.size(); ++i)
      // The bare position would be stored but never act: the model launches "pad<n>".
      if (looks[i].id == show->cue) return "pad" + std::to_string(i + 1);
  }
  return std::nullopt;
}

std::string learn_id(std::string_view key_id) { return std::string(key_id) + "/learn"; }

std::optional<LookDragPayload> LookDragPayload::from_text(std::string_view text) {
  if (text.size() <= 11) return std::nullopt;
  if (!text.starts_with("perform-cue:") && !text.starts_with("library-look:")) return std::nullopt;
  // The payload keeps the whole text, prefix included, so its reader can still tell a session look
  // from a library look.
  return LookDragPayload{std::string(text)};
}

}  // namespace ov_views::shell::perform
