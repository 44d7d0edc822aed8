// Pad edits: a pad's state put on the program to be changed, then saved into
// the pad, cancelled or saved as a new look; variants edit a copy of the look
// a sequence step or a timeline event shows.
#include <algorithm>

#include "document_uses.h"
#include "ov_model/model/model.h"
#include "unicode_text.h"

namespace ov_model::model {
namespace {

using perform_controller::PadOrigin;

// Tested with >= before a look is added, so the 64th look is accepted and a 65th is not.
constexpr std::size_t kMaxSessionLooks = 64;
constexpr std::size_t kVariantPrefix = 57;    // Unicode scalar values kept before " · copy"
// Both limits allow for their suffix: 57 plus the 7 of " · copy" and 52 plus the 12 of " ·
// variation" each come to 64 scalar values.
constexpr std::size_t kVariationPrefix = 52;  // before " · variation"

// Cutting after decoding keeps multi-byte characters whole, which a cut by bytes would not.
std::string scalar_prefix(std::string_view text, std::size_t count) {
  std::u32string scalars = unicode::decode(text);
  if (scalars.size() > count) scalars.resize(count);
  return unicode::encode(scalars);
}

}  // namespace

// Overwrites the pad with what the program shows now, keeping its name, id, cycling flag and OSC
// triggers so that steps and events naming it still find it.
void Model::update_pad(const session::Id& id) {
  if (!find_cue(id)) return;
  record_undo("pad-update:" + id.text());
  auto& cues = *state.session.cues;
  // The result is used without an end check, which relies on the find_cue() test above.
  session::Cue& pad = *std::find_if(cues.begin(), cues.end(), [&](const session::Cue& cue) { return cue.id == id; });
  session::Cue updated = current_cue(pad.name);
  updated.id = pad.id;
  updated.cycles = pad.cycles;
  updated.osc_triggers = pad.osc_triggers;
  updated.look_only = false;
  pad = std::move(updated);
}

void Model::begin_pad_edit(const session::Id& id, std::optional<PadOrigin> origin) {
  const session::Cue* pad = find_cue(id);
  if (perform.pad_edit || !pad) return;
  const perform_controller::PadState shown = cue_state(*pad);
  perform_controller::PadEdit edit;
  // Keeps what finish_pad_edit() needs to go back: the document, the undo checkpoint and the
  // program's values, macros, look and selection. For a variant, make_variant() then replaces the
  // document and checkpoint with earlier ones.
  edit.document = document_mut();
  edit.checkpoint = undo.checkpoint();
  edit.cue = id;
  edit.saved_values = base_values;
  edit.saved_macros = macros;
  edit.saved_look_index = look_index;
  edit.saved_selection = state.session.selected_cue_id;
  edit.origin = origin;
  // Set before the pause is updated, just as finish_pad_edit() clears it before the same call.
  // While it is set, launch_pad() and trigger_pad() do nothing.
  perform.pad_edit = std::move(edit);
  // The clock stands still while a pad is edited.
  perform.glide.reset();
  update_perform_pause();
  state.session.selected_cue_id = id;
  show_pad(shown.values, shown.macros, shown.look_index);
}

// Committing or cancelling both put the earlier program back; committing first stores the edited
// state in the pad. Cancelling a plain edit changes no look, since the edit existed only on the
// program.
void Model::finish_pad_edit(bool commit) {
  if (!perform.pad_edit) return;
  const perform_controller::PadEdit edit = *perform.pad_edit;
  perform_controller::PadState chosen{edit.saved_look_index, edit.saved_values, edit.saved_macros};
  if (commit) {
    // This must come before show_pad() below, because it saves whatever the program holds at that
    // moment.
    update_pad(edit.cue);
    if (edit.origin) undo.finish_variant(edit.checkpoint, edit.undo_mark, true);
    // The pad that was on the program stays there in its new state.
    if (edit.saved_selection == edit.cue)
      if (const session::Cue* pad = find_cue(edit.cue)) chosen = cue_state(*pad);
  } else if (edit.origin) {
    // Cancelling a variant also removes the copied look and restores the document from before the
    // step or event was pointed at it.
    if (state.session.cues)
      std::erase_if(*state.session.cues, [&](const session::Cue& cue) { return cue.id == edit.cue; });
    state.session.perform_document = edit.document;
    // Undo may have taken away looks the earlier document named.
    drop_uses(*state.session.perform_document, [&](const session::Id& cue) { return !find_cue(cue); });
    undo.finish_variant(edit.checkpoint, edit.undo_mark, false);
  }
  state.session.selected_cue_id = edit.saved_selection;
  show_pad(chosen.values, chosen.macros, chosen.look_index);
  perform.pad_edit.reset();
  update_perform_pause();
}

// The new look is captured before the edit is cancelled, as cancelling puts the old values back on
// the program. For a variant, cancelling also erases the look that edited points to, so its name
// has to be read first.
void Model::save_edit_as_new() {
  if (!perform.pad_edit || (state.session.cues && state.session.cues->size() >= kMaxSessionLooks)) return;
  const session::Cue* edited = find_cue(perform.pad_edit->cue);
  if (!edited) return;
  session::Cue variation =
      current_cue(unique_session_look_name(scalar_prefix(edited->name, kVariationPrefix) + " · variation"));
  finish_pad_edit(false);
  structural_undo("pad-variation");
  // The id is copied out here because the look is moved into the list below.
  const session::Id id = variation.id;
  if (!state.session.cues) state.session.cues.emplace();
  state.session.cues->push_back(std::move(variation));
  perform.select_cue(id);
}

// Copies the look a step or event shows, points that step or event at the copy, then opens the
// copy for editing. Other users of the original look are not affected.
void Model::make_variant(PadOrigin target) {
  auto& document = state.session.perform_document;
  if (!can_edit_perform() || !document || (state.session.cues && state.session.cues->size() >= kMaxSessionLooks))
    return;

  // Held by value, so renaming it and moving it into import_cue() leaves the original look
  // untouched.
  std::optional<session::Cue> source;
  if (target.kind == PadOrigin::Kind::Step) {
    for (const session::PerformStep& step : document->steps)
      if (step.id == target.id) {
        if (const session::Cue* cue = find_cue(step.cue_id)) source = *cue;
        break;
      }
  } else {
    for (const session::LookEvent& event : document->events)
      if (event.id == target.id) {
        if (event.snapshot) {
          source = *event.snapshot;
        } else if (const session::Cue* snapshot = event_snapshot(*document, event)) {
          source = *snapshot;
        } else if (const session::Cue* cue = find_cue(event.cue_id)) {
          source = *cue;
        }
        break;
      }
  }
  if (!source) return;

  // Both are taken before the first change. begin_pad_edit() runs after the copy exists, so the
  // document it stores would already name the variant.
  const session::PerformDocument before = *document;
  const undo::Checkpoint checkpoint = undo.checkpoint();
  structural_undo(target.kind == PadOrigin::Kind::Step ? "sequence-variant" : "timeline-variant");
  std::optional<ov_host::render::RecordId> mark;
  // Remembers the newest undo step, if there is one, so that finish_variant() can be told which
  // one belongs to this variant.
  if (!undo.undo_steps.empty()) mark = undo.undo_steps.back().id;

  source->name = scalar_prefix(source->name, kVariantPrefix) + " · copy";
  const auto variant = import_cue(std::move(*source));
  if (!variant) return;
  if (target.kind == PadOrigin::Kind::Step) {
    for (session::PerformStep& step : document->steps)
      if (step.id == target.id) step.cue_id = *variant;
  } else {
    for (session::LookEvent& event : document->events)
      if (event.id == target.id) {
        event.cue_id = *variant;
        // Both snapshot fields must be cleared, since event_look() prefers them to the session
        // look and would go on showing the frozen picture instead of the copy.
        event.snapshot.reset();
        event.snapshot_id.reset();
      }
  }
  begin_pad_edit(*variant, target);
  // begin_pad_edit() can decline without opening an edit, so this is checked before its document,
  // checkpoint and mark are replaced.
  if (perform.pad_edit) {
    perform.pad_edit->document = before;
    perform.pad_edit->checkpoint = checkpoint;
    perform.pad_edit->undo_mark = mark;
  }
}

}  // namespace ov_model::model
