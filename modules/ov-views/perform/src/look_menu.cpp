/*
 * Builds the menu of actions for one saved look and carries out the action picked from it.
 * look_menu_items() decides labels, ids and enabled states from the model, look_menu_rows() turns
 * those entries into menu widget rows, and run_look_action() takes the chosen id back. The id
 * strings are the only link between the two halves. Model changes go out through the host, copies
 * go to the clipboard, and an Outcome tells the caller what is left for it to do, such as opening
 * the rename dialog.
 */
#include "ov_views/perform/look_menu.h"

#include <QClipboard>
#include <QGuiApplication>

#include "ov_model/model/model.h"
#include "ov_osc/bridge.h"
#include "ov_osc/saved_look_control.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/perform/perform.h"
#include "ov_views/shell/services.h"

namespace ov_views::shell::perform::saved_looks {

namespace pi = ov_model::perform_controller::intent;
namespace general = ov_model::intent::general;
using Kind = LookMenuEntry::Kind;

namespace {

// Recording, a running export and pad editing each block showing on their own; one of them is
// enough to grey out both Show Now and Queue Launch.
bool showing_allowed(const ov_model::model::Model& model) {
  return !model.is_recording() && !model.services.export_running && !model.perform.pad_edit;
}

// Looks the controller up afresh on each call and gives null when the services or the controller
// are absent, so callers test the result before use.
std::shared_ptr<ov_osc::bridge::OscController> osc() {
  const auto* services = services_global().try_get();
  return services ? services->osc : nullptr;
}

void copy(const std::string& text) {
  if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(QString::fromStdString(text));
}

}  // namespace

bool can_learn() { return osc() != nullptr; }

void learn(const ov_model::session::Id& look, const std::optional<ov_model::session::Id>& replacing) {
  // Without a controller this does nothing, and the result of begin_learning() is dropped, so a
  // caller learns the state from the controller's session instead.
  if (auto controller = osc()) (void)controller->begin_learning(look, replacing);
}

std::vector<LookMenuEntry> look_menu_items(const ov_model::model::Model& model, bool can_learn) {
  static constexpr const char* kLaunch[] = {"Now", "Beat", "Bar", "2 Bars", "4 Bars"};
  const bool edit = model.can_edit_perform();
  const bool show = showing_allowed(model);
  // A model without a look list counts as zero looks. Duplicate stays enabled at 63 looks and is
  // disabled at 64.
  const std::size_t looks = model.state.session.cues ? model.state.session.cues->size() : 0;
  // Clamps the index to the last label: a launch value of 2 reads "Bar", and a value of 7 would
  // read "4 Bars" instead of running past the array.
  const auto launch = std::min<std::size_t>(std::size_t(model.perform.launch), 4);
  // The third string of an item is the id that run_look_action() compares, so change both
  // together. Labels can repeat, as "Show Now" does, but ids can't.
  return {
      {Kind::Item, "Add to Sequence", "add", edit, false},
      {Kind::Item, "Show Now", "show", show, false},
      {Kind::Item, std::string("Queue Launch \u00b7 ") + kLaunch[launch], "queue", show, false},
      {Kind::Separator, "", "", true, false},
      {Kind::Item, "Edit Look on Air", "edit", edit, false},
      {Kind::Item, "Rename Session Look\u2026", "rename", edit, false},
      {Kind::Item, "Duplicate Session Look", "duplicate", edit && looks < 64, false},
      {Kind::Item, "Learn External Trigger\u2026", "learn", edit && can_learn, false},
      {Kind::Separator, "", "", true, false},
      {Kind::Header, "Copy OSC Address", "", true, false},
      {Kind::Item, "Show Now", "copy-now", true, false},
      {Kind::Item, "Queue Launch", "copy-cue", true, false},
      {Kind::Header, "Advanced OSC", "", true, false},
      {Kind::Item, "Copy Show Now Command", "command-now", true, false},
      {Kind::Item, "Copy Queue Command", "command-cue", true, false},
      {Kind::Item, "Copy Look Identifier", "copy-id", true, false},
      {Kind::Separator, "", "", true, false},
      {Kind::Item, "Delete Session Look and Its Uses", "delete", edit, true},
  };
}

std::shared_ptr<std::vector<ov_ui::menu::MenuItem>> look_menu_rows(const ov_model::model::Model& model) {
  auto rows = std::make_shared<std::vector<ov_ui::menu::MenuItem>>();
  for (const auto& entry : look_menu_items(model, can_learn())) {
    if (entry.kind == Kind::Separator) {
      rows->emplace_back(std::in_place_type<ov_ui::menu::Separator>);
    } else if (entry.kind == Kind::Header) {
      rows->emplace_back(ov_ui::menu::Header{QString::fromStdString(entry.label)});
    } else {
      ov_ui::menu::Item item;
      item.id = entry.id;
      item.label = QString::fromStdString(entry.label);
      item.enabled = entry.enabled;
      item.destructive = entry.destructive;
      rows->emplace_back(std::move(item));
    }
  }
  return rows;
}

Outcome run_look_action(model_host::ModelHost& host, const ov_model::session::Id& look, std::string_view action) {
  namespace control = ov_osc::saved_look_control;
  // General intents bypass perform::dispatch() and its modal check, so the same refusal is
  // repeated here for duplicate and delete.
  const auto general_intent = [&host](auto intent) {
    if (!host.modal_up()) host.dispatch_system(ov_model::intent::General{std::move(intent)});
  };
  if (action == "add") {
    const auto& document = host.model().state.session.perform_document;
    // The step index equals the present step count, which appends: with 3 steps the look goes in
    // at index 3. A missing document counts as empty and gives index 0.
    dispatch(host, pi::InsertStep{look, document ? document->steps.size() : 0});
  } else if (action == "show") {
    dispatch(host, pi::ShowSessionLook{look});
  } else if (action == "queue") {
    dispatch(host, pi::TriggerPad{true, 255, look});
  } else if (action == "edit") {
    dispatch(host, pi::BeginPadEdit{look});
  } else if (action == "rename") {
    // Nothing is dispatched for a rename. The caller gets the Rename outcome and presents the
    // dialog itself.
    return {Outcome::Kind::Rename, {}};
  } else if (action == "duplicate") {
    general_intent(general::DuplicateCue{look});
  } else if (action == "learn") {
    dispatch(host, pi::SelectCue{look});
    learn(look, std::nullopt);
    return {Outcome::Kind::Learning, {}};
  } else if (action == "copy-now" || action == "copy-cue") {
    // For "copy-now" the text is /orvelune/pad/now/ followed by the look's identifier; for
    // "copy-cue" the middle part is cue/.
    copy(std::string("/orvelune/pad/") + (action == "copy-now" ? "now/" : "cue/") + control::identifier(look));
    return {Outcome::Kind::Copied, action == "copy-now" ? "Show Now address" : "Queue address"};
  } else if (action == "command-now" || action == "command-cue") {
    copy(control::command(look, action == "command-now"));
    return {Outcome::Kind::Copied, action == "command-now" ? "Show Now command" : "Queue command"};
  } else if (action == "copy-id") {
    copy(control::identifier(look));
    return {Outcome::Kind::Copied, "look identifier"};
  } else if (action == "delete") {
    // Clears the selection first when it points at the look about to go, so it isn't left naming a
    // deleted look. Another look's selection stays as it is.
    if (host.model().perform.selected_cue == look) dispatch(host, pi::SelectCue{std::nullopt});
    general_intent(general::DeleteCue{look});
  }
  // Reached after actions that need no follow-up from the caller, and also for an id that matches
  // no branch.
  return {};
}

}  // namespace ov_views::shell::perform::saved_looks
