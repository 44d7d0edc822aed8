/*
 * Shows the controls for one saved look: its actions, launch policy, external OSC triggers and
 * contents. set() picks the look, and render() rebuilds the panel from the host's model, the OSC
 * controller's session and a few flags kept here. Key presses either send intents to the host,
 * call the controller, or change a flag and request a render. The learning session belongs to the
 * controller, not to this panel, so the code asks learning_here() whether it concerns the look
 * shown, and cancels it on moving to another look or on destruction.
 */
#include "ov_views/perform/saved_control.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>

#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_osc/bridge.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/keys.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/menu/context_menu.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/perform/look_menu.h"
#include "ov_views/perform/rename_dialog.h"
#include "ov_views/perform/settings_panel.h"
#include "ov_views/shell/modulation/box.h"
#include "ov_views/shell/services.h"
#include "perform_keys.h"

namespace ov_views::shell::perform::saved_control {

namespace pi = ov_model::perform_controller::intent;
namespace keys = ov_ui::deck::keys;
using ov_model::perform_controller::Launch;
using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;

namespace {

// Positions double as Launch values: the choice built in render() casts the index straight to
// Launch, so the order here must follow that type.
constexpr const char* kLaunch[] = {"Now", "Beat", "Bar", "2 Bars", "4 Bars"};

std::shared_ptr<ov_osc::bridge::OscController> osc() {
  const auto* services = services_global().try_get();
  return services ? services->osc : nullptr;
}

}  // namespace

// Arming alone or playing media alone doesn't block a launch; only the two together do. An export
// or pad editing blocks it by itself.
bool launchable(const ov_model::model::Model& model) {
  return !model.services.export_running && !model.perform.pad_edit &&
         !(model.performance_armed && model.media_plays());
}

std::string launch_policy_label(std::uint8_t launch) {
  // A launch value of 2 gives "KEYS 1–9 · BAR". Values above 4 use the last label, "4 BARS".
  return QString::fromUtf8("KEYS 1\u20139 \u00b7 %1").arg(QString(kLaunch[std::min<std::uint8_t>(launch, 4)]).toUpper()).toStdString();
}

// Names the address shapes of a Resolume column or clip and calls anything else an OSC button.
// "/composition/layers/2/clips/5/connect" splits into six pieces and becomes "Resolume · Layer 2 ·
// Clip 5"; "/composition/columns/3/connect" has four and becomes "Resolume · Column 3".
std::string trigger_label(std::string_view address) {
  std::vector<std::string_view> pieces;
  std::size_t at = 0;
  while (at <= address.size()) {
    const std::size_t slash = std::min(address.find('/', at), address.size());
    // Empty pieces are skipped, so a leading, doubled or trailing slash doesn't shift the
    // positions compared below.
    if (slash > at) pieces.push_back(address.substr(at, slash - at));
    // With no slash left, slash equals the size, so this steps past the end and stops the loop. An
    // empty address runs through once and yields no pieces.
    at = slash + 1;
  }
  const auto number = [](std::string_view text) -> std::optional<unsigned long long> {
    unsigned long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Only a whole positive number counts: empty text, "3a", "0" and a value too large for the
    // type all give nothing, and the label falls back to "OSC button".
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
  // Negative, infinite and NaN ages become 0. The cap at 1e15 keeps the cast to an integer in
  // range.
  const double whole = std::isfinite(seconds) && seconds > 0 ? std::floor(std::min(seconds, 1e15)) : 0;
  const auto s = static_cast<long long>(whole);
  // Ages round down to the unit: 1.9 reads "1 second", 119 "1 minute", 120 "2 minutes" and 7199 "1
  // hour".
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
  column->addStretch(1);
  scope_ = std::make_unique<ov_ui::ElementScope>(this, column);
  // The observer captures this panel, so its handle is kept and the destructor removes it. Without
  // a controller at construction there is nothing to observe.
  if (auto controller = osc()) osc_observer_ = controller->add_observer([this] { render_request_.request(); });
  // Keeps the age of the last trigger current while the panel shows; a
  // hidden one redraws nothing and catches up at the first tick once shown.
  auto* tick = new QTimer(this);
  tick->setInterval(std::chrono::seconds(1));
  QObject::connect(tick, &QTimer::timeout, this, [this] {
    if (isVisible()) render_request_.request();
  });
  tick->start();
}

// Learning is cancelled first, while look_ and the observer are still in place; only then is the
// observer taken off the controller.
SavedLookControlPanel::~SavedLookControlPanel() {
  cancel_learning();
  if (auto controller = osc(); controller && osc_observer_) controller->remove_observer(osc_observer_);
}

// True only when the controller's session is active for the look shown here. Learning started for
// another look leaves this panel in its normal state.
bool SavedLookControlPanel::learning_here() const {
  const auto controller = osc();
  if (!controller || !look_) return false;
  const auto& learning = controller->session().learning;
  return learning.active && learning.look == *look_;
}

void SavedLookControlPanel::cancel_learning() {
  // learning_here() has just proved that the controller exists and look_ is set, so neither is
  // tested again.
  if (learning_here()) osc()->cancel_learning(look_);
}

void SavedLookControlPanel::set(const ov_model::session::Id& look) {
  // Setting the same look again keeps its open sections and only redraws. For a different look,
  // learning must be cancelled before look_ changes, because learning_here() compares against
  // look_. contents_shown_ isn't reset, so an open contents section stays open across looks.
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

// Runs on every redraw, so it must give the same panel for the same state. An unset or deleted
// look hides the panel, and that early return still closes the scope it opened.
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
  // While learning, the action row, launch policy and copy feedback are left out, so the panel
  // narrows to the learning steps.
  if (!learning) {
    auto& row = scope.child<QWidget>("perform/look-row");
    // The row can come back from an earlier render with its layout in place, so the three keys are
    // created only once and merely given new props afterwards.
    if (!row.layout()) {
      auto* line = new QHBoxLayout(&row);
      line->setContentsMargins(0, 0, 0, 0);
      line->setSpacing(5);
      // The row may be on screen already: its keys must be shown too.
      for (int i = 0; i < 3; ++i) {
        auto* key = new keys::Key(&row);
        line->addWidget(key);
        key->show();
      }
      line->addStretch(1);
    }
    // Finds keys by layout position. Only 0 to 2 are valid: position 3 is the stretch, which has
    // no widget, and the cast relies on Key objects being the first three.
    const auto key = [&row](int i) { return static_cast<keys::Key*>(row.layout()->itemAt(i)->widget()); };
    key(0)->set(key_sized(host_, "perform/look-edit", "Edit look on air", pi::BeginPadEdit{cue->id}, edit, true));
    key(1)->set(key_sized(host_, "perform/look-show", "Show now", pi::ShowSessionLook{cue->id}, launch, true));
    keys::Key::Props actions;
    actions.id = "perform/look-actions";
    actions.label = QString::fromUtf8("\u2026");
    actions.accessible_label = "Look actions";
    actions.compact = true;
    // The press is handled later than this render, so the key is held by a guarded pointer and a
    // deleted one opens no menu.
    actions.on_click = [this, opener = QPointer<QWidget>(key(2))] {
      if (opener) open_menu(ov_ui::press_point(*opener));
    };
    actions.on_feedback = key_feedback(host_);
    key(2)->set(std::move(actions));

    std::vector<clock::ChoiceOption> options;
    // The index serves as both label position and Launch value, giving five options from "Now" to
    // "4 Bars".
    for (std::uint8_t i = 0; i < 5; ++i) options.push_back({kLaunch[i], pi::SetLaunch{Launch(i)}});
    scope.child<clock::Choice>("perform/launch-policy", host_)
        .set({"perform/launch-policy", qtext(launch_policy_label(std::uint8_t(model.perform.launch))),
              std::move(options), launch});
    // feedback_ holds the name of what was copied, so this reads, for example, "Copied look
    // identifier". It stays until another copy or a different look replaces it.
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
  // Learning lights the lamp and opens the section whatever the flag says. A press during learning
  // changes only the flag, which decides whether the section stays once learning ends.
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
  // The menu exists only while an anchor is set. Its rows are rebuilt on each render, so enabled
  // states follow the model even with the menu open.
  if (menu_anchor_) {
    ov_ui::menu::ContextMenu::Props menu;
    menu.items = saved_looks::look_menu_rows(model);
    menu.id = "perform/look-actions-menu";
    menu.label = "Look actions";
    menu.position = *menu_anchor_;
    menu.on_event = [this](const ov_ui::menu::ContextMenuEvent& event) {
      // Every event other than a selection is passed on as an empty id, which choose() treats as
      // closing the menu without an action.
      choose(event.kind == ov_ui::menu::ContextMenuEvent::Kind::Selected ? event.id : std::string());
    };
    scope.child<ov_ui::menu::ContextMenu>("perform/look-actions-menu").set(std::move(menu));
  }
  scope.end();
}

namespace {

using ov_views::shell::modulation::Box;

// A row of the section; its first child takes the room a row has left.
Box& row_box(ov_ui::ElementScope& scope, const std::string& id) {
  auto& row = scope.child<Box>(id, QBoxLayout::LeftToRight, 5);
  // The property marks a row that already has its stretch. Without it, a row reused by a later
  // render would gain another stretch each time.
  if (!row.property("stretched").toBool()) {
    row.layout().addStretch(1);
    row.setProperty("stretched", true);
  }
  return row;
}

Box& column_box(ov_ui::ElementScope& scope, const std::string& id, int gap) {
  return scope.child<Box>(id, QBoxLayout::TopToBottom, gap);
}

void text_line(ov_ui::ElementScope& scope, const std::string& id, const std::string& text) {
  DeckText::Props props;
  props.text = qtext(text);
  props.font = DeckFont{10, 400, 100, false};
  props.color = panel_ink();
  props.min_scale = 0.6f;
  scope.child<DeckText>(id).set(std::move(props));
}

// The learned trigger's timing keys and the list's: at once, beat, bar.
constexpr const char* kLearnTimings[] = {"Now", "Next Beat", "Next Bar"};
// These strings also end the ids of the timing keys, as in "-Next Beat", so rewording one changes
// an id as well as a label. The order has to follow the Timing values.
constexpr const char* kTriggerTimings[] = {"Immediately", "Next Beat", "Next Bar"};

}  // namespace

// A control-kit key of the section, with a lamp when `lit` says.
void SavedLookControlPanel::plain_key(ov_ui::ElementScope& scope, const std::string& id, const std::string& label,
                                      bool enabled, std::optional<bool> lit, std::function<void()> press) {
  // lit has three states: no value gives a key without a lamp, false an unlit lamp and true a lit
  // one. The press runs the given callback, where key_sized() sends an intent.
  keys::Key::Props key;
  key.id = id;
  key.label = qtext(label);
  key.compact = true;
  key.disabled = !enabled;
  key.has_lamp = lit.has_value();
  key.lit = lit.value_or(false);
  key.on_click = std::move(press);
  key.on_feedback = key_feedback(host_);
  scope.child<keys::Key>(id).set(std::move(key));
}

// Draws the section under the external triggers key. During learning the header's key cancels and
// render_learning() fills the body; otherwise the body lists the look's triggers, then the hints
// about OSC being off and the last trigger.
void SavedLookControlPanel::render_triggers(ov_ui::ElementScope& outer, const ov_model::session::Cue& look,
                                            bool learning) {
  const auto& model = host_->model();
  const auto controller = osc();
  const bool edit = model.can_edit_perform();
  // triggers may refer to this vector when the look has no list, so it must live as long as that
  // reference.
  const std::vector<ov_model::session::OscLookTrigger> none;
  const auto& triggers = look.osc_triggers ? *look.osc_triggers : none;
  auto& panel = column_box(outer, "perform/trigger-panel", 6);
  ov_ui::deck::deck_font(panel, DeckFont{11, 400, 100, false});
  auto& scope = panel.scope();
  scope.begin();

  auto& header = scope.child<Box>("perform/trigger-header", QBoxLayout::LeftToRight, 5);
  header.scope().begin();
  header.scope().child<DeckText>("perform/trigger-legend").set(printed_legend(learning ? "LEARN TRIGGER" : "OSC TRIGGERS"));
  // Cancel is always available during learning. Starting needs a controller, edit permission and
  // fewer than 8 triggers: a look with 7 can learn one more, a look with 8 can't.
  plain_key(header.scope(), "perform/learn-trigger", learning ? "Cancel" : "Learn Trigger",
            learning || (triggers.size() < 8 && edit && controller), std::nullopt, [this, id = look.id] {
              // Decided at the press, not at the render that made the key, since the session may
              // have changed in between.
              if (learning_here()) {
                osc()->cancel_learning(std::nullopt);
              } else if (auto c = osc()) {
                (void)c->begin_learning(id, std::nullopt);
              }
              render_request_.request();
            });
  header.scope().end();
  // The key keeps to the right edge.
  if (auto* key = header.scope().find("perform/learn-trigger")) {
    header.layout().setStretchFactor(key, 1);
    header.layout().setAlignment(key, Qt::AlignRight);
  }

  // Learning replaces the list, so the box scope is closed here before the early return.
  if (learning) {
    render_learning(scope, look);
    scope.end();
    return;
  }
  if (triggers.empty()) text_line(scope, "perform/no-triggers", "Connect a Resolume clip or OSC button.");
  const bool launch = launchable(model);
  for (const auto& trigger : triggers) {
    const std::string id = trigger.id.text();
    // Keeps the index inside the three labels; a timing above 2 would be shown as "Next Bar".
    const std::size_t timing = std::min<std::size_t>(std::size_t(trigger.timing), 2);
    auto& entry = column_box(scope, "perform/trigger-" + id, 4);
    auto& parts = entry.scope();
    parts.begin();
    auto& title = row_box(parts, "perform/trigger-title-" + id);
    title.scope().begin();
    auto& names = column_box(title.scope(), "perform/trigger-names-" + id, 2);
    title.layout().setStretchFactor(&names, 1);
    names.scope().begin();
    text_line(names.scope(), "perform/trigger-label-" + id, trigger_label(trigger.address));
    text_line(names.scope(), "perform/trigger-launch-" + id, std::string("Launch: ") + kTriggerTimings[timing]);
    names.scope().end();
    // details_ holds a single trigger id, so opening one trigger's details closes another's.
    // Pressing the open one clears it.
    const bool open = details_ == trigger.id;
    plain_key(title.scope(), "perform/trigger-details-" + id, open ? "Hide Details" : "Show Details", true,
              std::nullopt, [this, tid = trigger.id] {
                details_ = details_ == tid ? std::nullopt : std::optional(tid);
                render_request_.request();
              });
    title.scope().end();
    if (open) {
      // "From {host}", then the address, on two lines.
      auto& from = column_box(parts, "perform/trigger-from-" + id, 2);
      from.scope().begin();
      text_line(from.scope(), "perform/trigger-host-" + id, "From " + trigger.host);
      text_line(from.scope(), "perform/trigger-address-" + id, trigger.address);
      from.scope().end();
      ov_ui::a11y::render_anew(from);
      ov_ui::a11y::A11yNode node;
      node.role = ov_ui::a11y::Role::StaticText;
      // Both lines go into one accessible label, so the host and address are announced together as
      // a single text.
      node.label = "From " + trigger.host + "\n" + trigger.address;
      node.apply(from, "perform/trigger-from-" + id);
    }
    auto& actions = row_box(parts, "perform/trigger-actions-" + id);
    actions.scope().begin();
    // The callback keeps copies of the look id and the trigger. A reference into the model's list
    // might be stale by the time the key is pressed.
    plain_key(actions.scope(), "perform/test-trigger-" + id, "Test Trigger", launch, std::nullopt,
              [this, look_id = look.id, trigger] {
                if (auto c = osc()) c->test_trigger(look_id, trigger);
              });
    // Passing the trigger's id starts learning as a replacement for this trigger, where the
    // header's key starts with none and adds a new one.
    plain_key(actions.scope(), "perform/relearn-trigger-" + id, "Relearn Trigger\u2026", edit, std::nullopt,
              [look_id = look.id, tid = trigger.id] { saved_looks::learn(look_id, tid); });
    // Removal and the timing keys below edit the session, so they go through key_sized() and
    // dispatch(), which refuses them while a dialog is up. Testing and learning go to the OSC
    // controller.
    actions.scope()
        .child<keys::Key>("perform/remove-trigger-" + id)
        .set(key_sized(host_, "perform/remove-trigger-" + id, "Remove Trigger", pi::RemoveOscTrigger{look.id, trigger.id},
                       edit, true));
    actions.scope().end();
    auto& timings = row_box(parts, "perform/trigger-timings-" + id);
    timings.scope().begin();
    for (std::size_t t = 0; t < 3; ++t) {
      const std::string key_id = "perform/trigger-timing-" + id + "-" + kTriggerTimings[t];
      auto key = key_sized(host_, key_id, kTriggerTimings[t],
                           pi::SetOscTriggerTiming{ov_model::session::Timing(t), look.id, trigger.id}, edit, true);
      key.has_lamp = true;
      key.lit = t == timing;
      timings.scope().child<keys::Key>(key_id).set(std::move(key));
    }
    timings.scope().end();
    parts.end();
  }
  // The hint appears only when there are triggers that the disabled setting affects; an empty list
  // has its own text above.
  if (!triggers.empty() && controller && !controller->settings().enabled)
    text_line(scope, "perform/osc-off", "OSC is off \u00b7 enable it in Setup \u203a OSC.");
  if (controller)
    if (const auto age = controller->last_trigger_age(look.id)) {
      const std::string text = "Last trigger " + relative_age(*age) + " ago";
      text_line(scope, "perform/last-trigger", text);
      if (auto* line = scope.find("perform/last-trigger")) {
        ov_ui::a11y::render_anew(*line);
        ov_ui::a11y::A11yNode node;
        node.role = ov_ui::a11y::Role::StaticText;
        node.label = text;
        node.apply(*line, "perform/last-trigger");
      }
    }
  scope.end();
}

// Called only when learning_here() was true, which guarantees the controller used below. One of
// three bodies is drawn, in this order: a failed listener with a retry key, a received candidate
// to confirm, or the instructions while waiting.
void SavedLookControlPanel::render_learning(ov_ui::ElementScope& scope, const ov_model::session::Cue& look) {
  const auto controller = osc();
  const auto& session = controller->session();
  const bool edit = host_->model().can_edit_perform();
  const auto* failed = session.state ? std::get_if<ov_osc::server::state::Failed>(&*session.state) : nullptr;
  if (failed) {
    text_line(scope, "perform/listener-error", failed->text);
    auto& row = row_box(scope, "perform/retry-row");
    row.scope().begin();
    plain_key(row.scope(), "perform/retry-listening", "Retry Listening", true, std::nullopt, [this, id = look.id] {
      // Hands the session's replacing id back in, so retrying a relearn still replaces the same
      // trigger instead of adding another.
      if (auto c = osc()) (void)c->begin_learning(id, c->session().learning.replacing);
      render_request_.request();
    });
    row.scope().end();
    return;
  }
  if (const auto& candidate = session.learning.candidate) {
    auto& box = column_box(scope, "perform/candidate", 2);
    box.scope().begin();
    text_line(box.scope(), "perform/candidate-label", trigger_label(candidate->address));
    text_line(box.scope(), "perform/candidate-address", candidate->address);
    box.scope().end();
    scope.child<DeckText>("perform/learn-launch").set(printed_legend("LAUNCH"));
    // Without a chosen timing the "Now" lamp is lit. This affects the display only; the session's
    // own timing is left unset here.
    const auto chosen = std::size_t(session.learning.timing.value_or(ov_model::session::Timing::now));
    auto& timings = row_box(scope, "perform/learn-timings");
    timings.scope().begin();
    for (std::size_t t = 0; t < 3; ++t)
      plain_key(timings.scope(), std::string("perform/learn-timing-") + kLearnTimings[t], kLearnTimings[t], true,
          t == chosen, [this, t] {
            if (auto c = osc()) c->set_learning_timing(ov_model::session::Timing(t));
          });
    timings.scope().end();
    const auto conflict = session.conflicting_look_name(host_->model());
    // A conflict means another look already has this trigger. The text names that look, and the
    // key below then says "Replace Trigger" because confirming takes the trigger from it.
    if (conflict)
      text_line(scope, "perform/trigger-conflict",
                "Already connected to " + *conflict + ". Replace moves this trigger here.");
    auto& choices = row_box(scope, "perform/connect-row");
    choices.scope().begin();
    // Connecting changes the session, so it needs edit permission, while picking a timing or
    // choosing another candidate is possible without it.
    plain_key(choices.scope(), "perform/connect-trigger", conflict ? "Replace Trigger" : "Connect Trigger", edit,
        std::nullopt, [this] {
          if (auto c = osc()) c->confirm_learning();
          render_request_.request();
        });
    plain_key(choices.scope(), "perform/choose-another", "Choose another", true, std::nullopt, [this] {
      if (auto c = osc()) c->choose_another();
    });
    choices.scope().end();
    text_line(scope, "perform/connect-note", "Connecting keeps the current picture on air.");
    return;
  }
  // A session with no state yet isn't starting, so it shows the prompt to trigger something.
  const bool starting = session.state && std::holds_alternative<ov_osc::server::state::Starting>(*session.state);
  text_line(scope, "perform/learn-wait",
            starting ? "Starting listener\u2026" : "Trigger the clip or button you want to connect.");
  text_line(scope, "perform/learn-paused", "External OSC controls are paused while learning.");
  scope.child<DeckText>("perform/resolume-legend").set(printed_legend("Resolume setup"));
  // The port is read from the current settings at each render, so the instructions name the port
  // the controller is set to.
  text_line(scope, "perform/resolume-help",
            "Preferences \u2192 OSC: enable Output, choose Localhost and outgoing port " +
                std::to_string(controller->settings().port) +
                ". In Shortcuts \u2192 Edit OSC, enable output for your clip triggers or choose Output All OSC "
                "Messages. Exit shortcut editing, then trigger a clip. Knob and playhead messages are ignored.");
}

void SavedLookControlPanel::open_menu(QPointF at) {
  // Only records where the menu belongs; the next render creates it, and clearing the anchor in
  // choose() takes it away.
  menu_anchor_ = at;
  render_request_.request();
}

// Ends the menu's life in both cases: an empty item just closes it, and a chosen one first runs
// its action on the look shown and acts on the outcome.
void SavedLookControlPanel::choose(const std::string& item) {
  if (!item.empty() && look_) {
    const auto outcome = saved_looks::run_look_action(*host_, *look_, item);
    switch (outcome.kind) {
      case saved_looks::Outcome::Kind::Rename:
        // The old dialog must be gone before a new one is presented. Plain assignment would build
        // the new one first, and present() returns null while an open dialog still holds the modal
        // slot.
        rename_.reset();
        // May give null, for example when editing isn't allowed, and then no dialog is held.
        rename_ = rename::RenameLookDialog::present(host_, *look_, window());
        break;
      // Sets the flag so the trigger section stays open after learning ends and shows the newly
      // connected trigger.
      case saved_looks::Outcome::Kind::Learning: triggers_shown_ = true; break;
      case saved_looks::Outcome::Kind::Copied: feedback_ = outcome.copied; break;
      case saved_looks::Outcome::Kind::Nothing: break;
    }
  }
  // Cleared after the action whatever its outcome, so the following render no longer builds the
  // menu.
  menu_anchor_.reset();
  render_request_.request();
}

}  // namespace ov_views::shell::perform::saved_control
