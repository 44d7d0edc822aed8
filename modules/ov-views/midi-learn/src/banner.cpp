/*
 * Builds the MIDI learn strip and fills it from the MIDI controller's state. The constructor
 * creates the parts once, and `render` then sets all their contents, whether called by the
 * controller's observer, a theme change or the timer that runs between show and hide. Without a
 * MIDI service at construction no parts are made, and `lamp_` staying null tells the other methods
 * to do nothing. The banner holds the controller weakly, so each use locks it first.
 */
#include "ov_views/shell/midi_ui/banner.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <chrono>
#include <cmath>

#include "ov_midi/label.h"
#include "ov_midi_bridge/midi_controller.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/typography.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/midi_ui/control_menu.h"
#include "ov_views/shell/midi_ui/midi_button.h"
#include "ov_views/shell/services.h"

namespace ov_views::shell::midi_ui {
namespace {

using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;

QColor hsl(double h, double s, double l) { return QColor::fromHslF(float(h), float(s), float(l)); }

double wall_seconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The key is blank until `render` gives it its props, the compact size among them. Its parent
// widget owns it.
ov_ui::deck::keys::Key* compact_key(QWidget* parent, QHBoxLayout* row) {
  auto* key = new ov_ui::deck::keys::Key(parent);
  row->addWidget(key);
  return key;
}

}  // namespace

bool banner_lamp_lit(bool has_target, double wall) {
  if (!has_target) return true;
  // One full blink is 0.8 s, which this scales to 2; the lamp is lit in the first half. At 1.0 s
  // the phase is 2.5 - 2 = 0.5, lit; at 0.5 s it is 1.25, dark. Times at or below zero count as
  // phase 0, lit.
  const double x = wall > 0 ? 2.5 * wall : 0;
  return x - 2 * std::trunc(x / 2) < 1;
}

MidiBanner::MidiBanner(model_host::ModelHost& host, QWidget* parent) : QWidget(parent), host_(host) {
  setObjectName("midi/banner");
  setFixedHeight(34);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  const Services* services = services_global().try_get();
  if (services == nullptr || !services->midi) return;  // drawn empty for its whole life
  midi_ = services->midi;
  observation_ = services->midi->observe([this] { render(); });
  subscriptions_.push_back(ov_ui::deck::Theme::observe([this] { render(); }));

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 0, 12, 0);
  row->setSpacing(10);
  lamp_ = new ov_ui::deck::lights::Led(this);
  lamp_->setFixedSize(12, 12);
  row->addWidget(lamp_);
  title_ = new DeckText(this);
  row->addWidget(title_);
  instruction_ = new DeckText(this);
  instruction_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  row->addWidget(instruction_, 1);
  status_ = new ov_ui::deck::lights::TextReadout({130.0f, {}, false, false}, this);
  status_->setMinimumSize(130, 20);
  row->addWidget(status_);
  copy_ = compact_key(this, row);
  mappings_ = compact_key(this, row);
  done_ = compact_key(this, row);
  // Must come last: `render` tests only `lamp_` and then uses every other part.
  render();
}

// The lamp blinks and the readout fades only while the banner is shown.
void MidiBanner::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (lamp_ == nullptr) return;
  // Draws at once, so that the strip doesn't show stale contents until the first tick. The 125 ms
  // step fits about three ticks into each 0.4 s half of the blink.
  render();
  ticker_ = ov_ui::every(std::chrono::milliseconds(125), [this] { render(); });
}

void MidiBanner::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  ticker_.cancel();
}

void MidiBanner::render() {
  auto midi = midi_.lock();
  if (!midi || lamp_ == nullptr) return;
  // References into the controller's state, valid here because `midi` keeps the controller alive
  // until the end of the call.
  const auto& state = midi->state();
  const auto& target = state.controller.learn_target;
  std::optional<std::string> label;
  if (target) label = ov_midi::model::label(host_.core(), *target);
  const bool has_source = !state.sources.empty();
  const auto& last = state.controller.last_message;
  // The last message wins even when no source is connected any more; the two fixed texts appear
  // only before a first message.
  const QString status = last ? QString::fromStdString(*last) : has_source ? "WAITING" : "NO MIDI INPUT";
  const auto activity = midi->last_activity();
  // Measured on the host's clock, unlike the lamp, which uses wall time. A message 1.4 s old still
  // lights the readout, one of exactly 1.5 s doesn't; the timer is what turns it off when no
  // further message comes.
  const bool recent = activity && host_.clock().now() - *activity < kActivityWindow;
  const bool dark = ov_ui::deck::is_dark(ov_ui::deck::Theme::current());

  lamp_->set({hsl(0.0947, 1.0, 0.56), 1.0f, 8, banner_lamp_lit(target.has_value(), wall_seconds())});
  DeckText::Props title;
  title.text = "MIDI LEARN";
  title.font = DeckFont{8.5f, 650, 115, false};
  title.color = dark ? hsl(0.1333, 0.1020, 0.8775) : hsl(0.0833, 0.04, 0.125);
  title.tracking = 0.6f;
  title_->set(std::move(title));
  DeckText::Props said;
  said.text = QString::fromStdString(instruction(label, has_source));
  said.font = DeckFont{10.5f, 400, 100, false};
  said.color = dark ? hsl(0.125, 0.0294, 0.66) : hsl(0.0833, 0.0385, 0.26);
  said.min_scale = 0.7f;
  instruction_->set(std::move(said));
  status_->set({130.0f, status, recent, false});

  copy_->setVisible(target.has_value());
  if (target) {
    const std::string address = target_address(*target);
    ov_ui::deck::keys::Key::Props props;
    props.id = "midi/copy-osc";
    props.label = "Copy OSC";
    props.compact = true;
    props.help = QString::fromStdString("Copy " + address + " to send this control over OSC");
    // The address is captured by value, because the learn target can change or vanish before the
    // click.
    props.on_click = [address] { QGuiApplication::clipboard()->setText(QString::fromStdString(address)); };
    copy_->set(std::move(props));
  }
  ov_ui::deck::keys::Key::Props mappings;
  mappings.id = "midi/mappings";
  mappings.label = QString("Mappings %1").arg(state.controller.bindings.size());
  mappings.compact = true;
  mappings.help = "Everything that's mapped, how each control is read, and program change (Setup \u203a MIDI)";
  mappings.on_click = [] {
    if (auto windows = window_manager().lock()) (void)windows->open_setup(SetupPage::Midi);
  };
  mappings_->set(std::move(mappings));
  ov_ui::deck::keys::Key::Props done;
  done.id = "midi/done";
  done.label = "Done";
  done.compact = true;
  done.help = "Leave MIDI learn";
  // Captures the weak pointer, so the key neither keeps the controller alive nor fails when it is
  // gone; a click then does nothing.
  done.on_click = [weak = midi_] {
    if (auto bridge = weak.lock()) ov_ui::update([&] { bridge->set_learning(false); });
  };
  done_->set(std::move(done));
}

}  // namespace ov_views::shell::midi_ui
