#include "ov_views/perform/saved_control.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>

#include "ov_model/model/model.h"
#include "ov_osc/bridge.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/menu/context_menu.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/perform/look_menu.h"
#include "ov_views/perform/rename_dialog.h"
#include "ov_views/perform/settings_panel.h"
#include "ov_views/shell/services.h"
#include "perform_keys.h"

namespace ov_views::shell::perform::saved_control {

namespace pi = ov_model::perform_controller::intent;
namespace keys = ov_ui::deck::keys;
using ov_model::perform_controller::Launch;
using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;

namespace {

constexpr const char* kLaunch[] = {"Now", "Beat", "Bar", "2 Bars", "4 Bars"};

std::shared_ptr<ov_osc::bridge::OscController> osc() {
  const auto* services = services_global().try_get();
  return services ? services->osc : nullptr;
}

}  // namespace

bool launchable(const ov_model::model::Model& model) {
  return !model.services.export_running && !model.perform.pad_edit &&
         !(model.performance_armed && model.media_plays());
}

std::string launch_policy_label(std::uint8_t launch) {
  return QString::fromUtf8("KEYS 1\u20139 \u00b7 %1").arg(QString(kLaunch[std::min<std::uint8_t>(launch, 4)]).toUpper()).toStdString();
}

std::string trigger_label(std::string_view address) {
  std::vector<std::string_view> pieces;
  std::size_t at = 0;
  while (at <= address.size()) {
    const std::size_t slash = std::min(address.find('/', at), address.size());
    if (slash > at) pieces.push_back(address.substr(at, slash - at));
    at = slash + 1;
  }
  const auto number = [](std::string_view text) -> std::optional<unsigned long long> {
    unsigned long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value == 0) return std::nullopt;
    return value;
  };
  if (pieces.size() == 4 && pieces[0] == "composition" && pieces[1] == "columns" && pieces[3] == "connect")
    if (const auto column = number(pieces[2])) return "Resolume \u00b7 Column " + std::to_string(*column);
  if (pieces.size() == 6 && pieces[0] == "composition" && pieces[1] == "layers" && pieces[3] == "clips" &&
      pieces[5] == "connect") {
    const auto layer = number(pieces[2]);
    const auto clip = number(pieces[4]);
    if (layer && clip) return "Resolume \u00b7 Layer " + std::to_string(*layer) + " \u00b7 Clip " + std::to_string(*clip);
  }
  return "OSC button";
}

std::string relative_age(double seconds) {
  const double whole = std::isfinite(seconds) && seconds > 0 ? std::floor(std::min(seconds, 1e15)) : 0;
  const auto s = static_cast<long long>(whole);
  if (s < 60) return std::to_string(s) + (s == 1 ? " second" : " seconds");
  if (s < 3600) return std::to_string(s / 60) + (s < 120 ? " minute" : " minutes");
  return std::to_string(s / 3600) + (s < 7200 ? " hour" : " hours");
}

SavedLookControlPanel::SavedLookControlPanel(std::shared_ptr<model_host::ModelHost> host, QWidget* parent)
    : QWidget(parent), host_(std::move(host)), render_request_([this] { render(); }) {
  setObjectName("perform/saved-look-control");
  ov_ui::deck::deck_font(*this, DeckFont{11, 400, 100, false});
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  scope_ = std::make_unique<ov_ui::ElementScope>(this, column);
  if (auto controller = osc()) osc_observer_ = controller->add_observer([this] { render_request_.request(); });
}

SavedLookControlPanel::~SavedLookControlPanel() {
  cancel_learning();
  if (auto controller = osc(); controller && osc_observer_) controller->remove_observer(osc_observer_);
}

bool SavedLookControlPanel::learning_here() const {
  const auto controller = osc();
  if (!controller || !look_) return false;
  const auto& learning = controller->session().learning;
  return learning.active && learning.look == *look_;
}

void SavedLookControlPanel::cancel_learning() {
  if (learning_here()) osc()->cancel_learning(look_);
}

void SavedLookControlPanel::set(const ov_model::session::Id& look) {
  if (look_ && *look_ != look) {
    cancel_learning();
    feedback_.clear();
    triggers_shown_ = false;
    details_.reset();
    rename_.reset();
  }
  look_ = look;
  render();
}

void SavedLookControlPanel::render() {
  const auto& model = host_->model();
  const auto* cue = look_ ? model.find_cue(*look_) : nullptr;
  setVisible(cue != nullptr);
  auto& scope = *scope_;
  scope.begin();
  if (!cue) {
    scope.end();
    return;
  }
  const bool learning = learning_here();
  const bool edit = model.can_edit_perform();
  const bool launch = launchable(model);
  if (!learning) {
    auto& row = scope.child<QWidget>("perform/look-row");
    if (!row.layout()) {
      auto* line = new QHBoxLayout(&row);
      line->setContentsMargins(0, 0, 0, 0);
      line->setSpacing(5);
      for (int i = 0; i < 3; ++i) line->addWidget(new keys::Key(&row));
      line->addStretch(1);
    }
    const auto key = [&row](int i) { return static_cast<keys::Key*>(row.layout()->itemAt(i)->widget()); };
    key(0)->set(key_sized(host_, "perform/look-edit", "Edit look on air", pi::BeginPadEdit{cue->id}, edit, true));
    key(1)->set(key_sized(host_, "perform/look-show", "Show now", pi::ShowSessionLook{cue->id}, launch, true));
    keys::Key::Props actions;
    actions.id = "perform/look-actions";
    actions.label = QString::fromUtf8("\u2026");
    actions.accessible_label = "Look actions";
    actions.compact = true;
    actions.on_click = [this] { open_menu(QPointF(window()->mapFromGlobal(QCursor::pos()))); };
    actions.on_feedback = key_feedback(host_);
    key(2)->set(std::move(actions));

    std::vector<clock::ChoiceOption> options;
    for (std::uint8_t i = 0; i < 5; ++i) options.push_back({kLaunch[i], pi::SetLaunch{Launch(i)}});
    scope.child<clock::Choice>("perform/launch-policy", host_)
        .set({"perform/launch-policy", qtext(launch_policy_label(std::uint8_t(model.perform.launch))),
              std::move(options), launch});
    if (!feedback_.empty()) {
      DeckText::Props line;
      line.text = qtext("Copied " + feedback_);
      line.font = DeckFont{10, 400, 100, false};
      line.color = panel_ink();
      scope.child<DeckText>("savedLookOSCFeedback").set(std::move(line));
    }
  }
  const std::size_t triggers = cue->osc_triggers ? cue->osc_triggers->size() : 0;
  keys::Key::Props external;
  external.id = "perform/external-triggers";
  external.label = qtext("External triggers \u00b7 " + std::to_string(triggers));
  external.has_lamp = true;
  external.lit = learning || triggers_shown_;
  external.compact = true;
  external.on_click = [this] {
    triggers_shown_ = !triggers_shown_;
    render_request_.request();
  };
  external.on_feedback = key_feedback(host_);
  scope.child<keys::Key>("perform/external-triggers").set(std::move(external));
  if (learning || triggers_shown_) render_triggers(scope, *cue, learning);
  keys::Key::Props contents;
  contents.id = "perform/look-contents";
  contents.label = "Look contents";
  contents.has_lamp = true;
  contents.lit = contents_shown_;
  contents.compact = true;
  contents.on_click = [this] {
    contents_shown_ = !contents_shown_;
    render_request_.request();
  };
  contents.on_feedback = key_feedback(host_);
  scope.child<keys::Key>("perform/look-contents").set(std::move(contents));
  if (contents_shown_) {
    DeckText::Props summary;
    summary.text = qtext(model.saved_look_modulation_summary(cue->id));
    summary.font = DeckFont{10, 400, 100, false};
    summary.color = panel_ink();
    summary.min_scale = 0.6f;
    scope.child<DeckText>("perform/look-contents-summary").set(std::move(summary));
  }
  if (menu_anchor_) {
    ov_ui::menu::ContextMenu::Props menu;
    menu.items = saved_looks::look_menu_rows(model);
    menu.id = "perform/look-actions-menu";
    menu.label = "Look actions";
    menu.position = *menu_anchor_;
    menu.on_event = [this](const ov_ui::menu::ContextMenuEvent& event) {
      choose(event.kind == ov_ui::menu::ContextMenuEvent::Kind::Selected ? event.id : std::string());
    };
    scope.child<ov_ui::menu::ContextMenu>("perform/look-actions-menu").set(std::move(menu));
  }
  scope.end();
}

void SavedLookControlPanel::render_triggers(ov_ui::ElementScope& scope, const ov_model::session::Cue& look,
                                            bool learning) {
  const auto& model = host_->model();
  const auto controller = osc();
  const bool edit = model.can_edit_perform();
  const auto line = [&scope](const std::string& id, const std::string& text) {
    DeckText::Props props;
    props.text = qtext(text);
    props.font = DeckFont{10, 400, 100, false};
    props.color = panel_ink();
    props.min_scale = 0.6f;
    scope.child<DeckText>(id).set(std::move(props));
  };
  const auto plain_key = [this, &scope](const std::string& id, const std::string& label, bool enabled, bool lit,
                                        std::function<void()> press) {
    keys::Key::Props key;
    key.id = id;
    key.label = qtext(label);
    key.compact = true;
    key.disabled = !enabled;
    key.lit = lit;
    key.has_lamp = lit;
    key.on_click = std::move(press);
    key.on_feedback = key_feedback(host_);
    scope.child<keys::Key>(id).set(std::move(key));
  };
  const std::vector<ov_model::session::OscLookTrigger> none;
  const auto& triggers = look.osc_triggers ? *look.osc_triggers : none;
  scope.child<DeckText>("perform/trigger-panel").set(printed_legend(learning ? "LEARN TRIGGER" : "OSC TRIGGERS"));
  plain_key("perform/learn-trigger", learning ? "Cancel" : "Learn Trigger",
            learning || (triggers.size() < 8 && edit && controller), false, [this, id = look.id] {
              if (learning_here()) {
                osc()->cancel_learning(id);
              } else {
                saved_looks::learn(id, std::nullopt);
              }
              render_request_.request();
            });
  if (learning) {
    const auto& session = controller->session();
    if (const auto& candidate = session.learning.candidate) {
      line("perform/candidate-label", trigger_label(candidate->address));
      line("perform/candidate-address", candidate->address);
      plain_key("perform/connect-trigger", "Connect Trigger", edit, false, [this] {
        if (auto c = osc()) c->confirm_learning();
        render_request_.request();
      });
      line("perform/connect-note", "Connecting keeps the current picture on air.");
    } else {
      line("perform/learn-wait", "Trigger the clip or button you want to connect.");
      line("perform/learn-paused", "External OSC controls are paused while learning.");
      scope.child<DeckText>("perform/resolume-legend").set(printed_legend("Resolume setup"));
      line("perform/resolume-help",
           "Preferences \u2192 OSC: enable Output, choose Localhost and outgoing port " +
               std::to_string(controller->settings().port) +
               ". In Shortcuts \u2192 Edit OSC, enable output for your clip triggers or choose Output All OSC Messages. "
               "Exit shortcut editing, then trigger a clip. Knob and playhead messages are ignored.");
    }
    return;
  }
  if (triggers.empty()) {
    line("perform/no-triggers", "Connect a Resolume clip or OSC button.");
  }
  static constexpr const char* kTimings[] = {"Immediately", "Next Beat", "Next Bar"};
  const bool launch = launchable(model);
  for (const auto& trigger : triggers) {
    const std::string id = trigger.id.text();
    const std::size_t timing = std::min<std::size_t>(std::size_t(trigger.timing), 2);
    line("perform/trigger-" + id, trigger_label(trigger.address));
    line("perform/trigger-launch-" + id, std::string("Launch: ") + kTimings[timing]);
    const bool open = details_ == trigger.id;
    plain_key("perform/trigger-details-" + id, open ? "Hide Details" : "Show Details", true, false,
              [this, tid = trigger.id] {
                details_ = details_ == tid ? std::nullopt : std::optional(tid);
                render_request_.request();
              });
    if (open) line("perform/trigger-from-" + id, "From " + trigger.host + " " + trigger.address);
    plain_key("perform/test-trigger-" + id, "Test Trigger", launch, false, [this, look_id = look.id, trigger] {
      if (auto c = osc()) c->test_trigger(look_id, trigger);
    });
    plain_key("perform/relearn-trigger-" + id, "Relearn Trigger\u2026", edit, false,
              [look_id = look.id, tid = trigger.id] { saved_looks::learn(look_id, tid); });
    scope.child<keys::Key>("perform/remove-trigger-" + id)
        .set(key_sized(host_, "perform/remove-trigger-" + id, "Remove Trigger", pi::RemoveOscTrigger{look.id, trigger.id},
                       edit, true));
    for (std::size_t t = 0; t < 3; ++t) {
      const std::string key_id = "perform/trigger-timing-" + id + "-" + kTimings[t];
      auto key = key_sized(host_, key_id, kTimings[t],
                           pi::SetOscTriggerTiming{ov_model::session::Timing(t), look.id, trigger.id}, edit, true);
      key.has_lamp = true;
      key.lit = t == timing;
      scope.child<keys::Key>(key_id).set(std::move(key));
    }
  }
  if (!triggers.empty() && controller && !controller->settings().enabled)
    line("perform/osc-off", "OSC is off \u00b7 enable it in Setup \u203a OSC.");
}

void SavedLookControlPanel::open_menu(QPointF at) {
  menu_anchor_ = at;
  render_request_.request();
}

void SavedLookControlPanel::choose(const std::string& item) {
  if (!item.empty() && look_) {
    const auto outcome = saved_looks::run_look_action(*host_, *look_, item);
    switch (outcome.kind) {
      case saved_looks::Outcome::Kind::Rename:
        rename_.reset();
        rename_ = rename::RenameLookDialog::present(host_, *look_, window());
        break;
      case saved_looks::Outcome::Kind::Learning: triggers_shown_ = true; break;
      case saved_looks::Outcome::Kind::Copied: feedback_ = outcome.copied; break;
      case saved_looks::Outcome::Kind::Nothing: break;
    }
  }
  menu_anchor_.reset();
  render_request_.request();
}

}  // namespace ov_views::shell::perform::saved_control
