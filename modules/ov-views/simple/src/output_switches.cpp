/*
 * Shows the state of the video outputs in two widgets: a column of switches with a status readout
 * each, and a small lamp for frame sharing. Both build their child widgets once in the
 * constructor, then subscribe to the model host and refill those children from the model in
 * render(). A click does not change the drawing itself: it sends an intent to the host, and the
 * new state comes back through a later model event. The switches compare what they are about to
 * show with what they drew last and skip equal passes, while the lamp is set again on each event.
 */
#include "ov_views/shell/outputs/output_switches.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_ui/deck/tooltip.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/keys.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/sources/source_button.h"
#include "ov_views/shell/sources/source_rules.h"

namespace ov_views::shell::outputs {

using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;
using ov_ui::deck::paint::hsla;

// Creates empty widgets only; their texts, ids and callbacks come from render(). Qt parents own
// the children, so the pointers kept in rows_ and setup_ are plain references.
OutputSwitches::OutputSwitches(std::shared_ptr<model_host::ModelHost> model_host, QWidget* parent)
    : QWidget(parent), model_host_(std::move(model_host)) {
  setObjectName("output/switches");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  // Four rows to match the four entries of switch_entries, in the same order, since render() pairs
  // them by index.
  for (int i = 0; i < 4; ++i) {
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    // The status text starts as null because its parent, the glass, does not exist yet; it is
    // filled in below, before the row is stored.
    Row parts{new ov_ui::deck::keys::ToggleKey(row), new DeckText(row), nullptr};
    // One width for all captions makes the glasses start at the same x in each row.
    parts.caption->setFixedWidth(86);
    auto* glass = new ov_ui::deck::surfaces::SmokedGlass({3, false}, row);
    glass->setFixedHeight(22 + 2 * ov_ui::deck::surfaces::SmokedGlass::kLipMargin);
    // Ignoring the width hint keeps a long status text from widening the panel; the glass takes
    // what the key and caption leave over.
    glass->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* inside = new QHBoxLayout(glass);
    inside->setContentsMargins(8, 0, 8, 0);
    parts.status = new ov_ui::deck::lights::VfdText({}, glass);
    parts.status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    inside->addWidget(parts.status, 1, Qt::AlignVCenter);
    line->addWidget(parts.key, 0, Qt::AlignVCenter);
    line->addWidget(parts.caption, 0, Qt::AlignVCenter);
    line->addWidget(glass, 1, Qt::AlignVCenter);
    column->addWidget(row);
    rows_.push_back(parts);
  }
  setup_ = new ov_ui::deck::keys::Key(this);
  column->addWidget(setup_, 0, Qt::AlignLeft);
  // The callback captures this, so the subscription is kept in a member and belongs to the widget.
  // The direct render() after it fills the rows without waiting for an event.
  subscription_ = model_host_->subscribe([this](const model_host::ModelEvent&) { render(); });
  render();
}

void OutputSwitches::render() {
  auto& host = *model_host_;
  const auto& model = host.model();
  // A listing that fails counts as empty.
  const auto screens = model.host->screens();
  const auto capabilities = model.host->output_capabilities();
  auto entries = switch_entries(model, screens ? *screens : std::vector<ov_host::Screen>{},
                                capabilities ? *capabilities : std::vector<ov_host::OutputCapability>{});
  // Most model events change nothing shown here.
  const auto finish = ov_ui::deck::Theme::current();
  // The theme is part of the comparison because the ink colour below depends on it: equal entries
  // under a new theme still have to be drawn.
  if (drawn_ && drawn_->first == finish && drawn_->second == entries) return;
  // Counts only the passes that get beyond the comparison.
  ++draws_;
  drawn_.emplace(finish, entries);
  const bool dark = ov_ui::deck::is_dark(finish);
  const QColor ink = dark ? hsla(0.13333, 0.10204, 0.8775) : hsla(0.08333, 0.04, 0.125);
  // Captures the shared pointer by value, so the host stays alive for as long as a key holds the
  // callback.
  const auto feedback = [host = model_host_](ov_ui::deck::keys::KeyFeedback value) {
    sources::feedback(*host, value);
  };
  // Stops at the shorter of the two lists, so neither index can run past its end.
  for (std::size_t i = 0; i < entries.size() && i < rows_.size(); ++i) {
    const SwitchEntry& entry = entries[i];
    ov_ui::deck::keys::ToggleKey::Props key;
    key.id = switch_id(entry.kind);
    key.label = QString::fromStdString(entry.label);
    key.on = entry.on;
    key.lamp_color = hsla(0.33333, 0.85714, 0.65);
    key.disabled = entry.missing;
    key.on_feedback = feedback;
    // The switch shows the state the user moved it to only once the host
    // reports it; while a dialog is up nothing is sent.
    key.on_change = [host = model_host_, kind = entry.kind](bool on) {
      if (host->modal_up()) return;
      // The intent names the wanted state and the output, not a flip, so its meaning does not
      // depend on what the host currently reports.
      host->dispatch_system(ov_model::intent::Services{ov_model::intent::services::SetOutputEnabled{on, kind}});
    };
    rows_[i].key->set(std::move(key));
    rows_[i].caption->set(DeckText::Props{QString::fromStdString(entry.label).toUpper(), DeckFont{8.5f, 650, 115, false},
                                          ink, 1.2f, 1, std::nullopt});
    rows_[i].status->set({QString::fromStdString(entry.status).toUpper(), 10, 0.7f, 600, entry.on, true});
    // Derived from the switch's id, for example "output/switch/Display/status".
    rows_[i].status->setObjectName(QString::fromStdString(switch_id(entry.kind) + "/status"));
  }
  ov_ui::deck::keys::Key::Props setup;
  setup.id = "output/open-setup";
  setup.label = "Video out setup…";
  setup.help = "Sizes, screens, NDI name and the camera live in Setup › Video out (Ctrl+,)";
  setup.compact = true;
  setup.on_feedback = feedback;
  setup.on_click = [this] { ov_ui::dispatch_action(this, menus::OpenSetup()); };
  setup_->set(std::move(setup));
}

OutputLamps::OutputLamps(std::shared_ptr<model_host::ModelHost> model_host, QWidget* parent)
    : QWidget(parent), model_host_(std::move(model_host)) {
  setObjectName("monitor/output-lamps");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  lamp_ = new QWidget(this);
  lamp_->setObjectName("output/lamp/SYPHON");
  auto* inside = new QHBoxLayout(lamp_);
  inside->setContentsMargins(0, 0, 0, 0);
  name_ = new ov_ui::deck::lights::VfdText({}, lamp_);
  inside->addWidget(name_);
  row->addWidget(lamp_);
  // Has to be installed before the first render(), which uses the effect without testing for null.
  // The lamp widget takes ownership of it.
  lamp_->setGraphicsEffect(new QGraphicsOpacityEffect(lamp_));
  subscription_ = model_host_->subscribe([this](const model_host::ModelEvent&) { render(); });
  render();
}

// Two independent facts are shown: whether sharing is enabled sets the opacity of the whole lamp,
// and whether a client is connected goes to the text. Enabled without clients is therefore full
// opacity with the text's flag off.
void OutputLamps::render() {
  const auto& share = model_host_->model().sources.output.frame_share;
  // The static_cast relies on the constructor having set exactly this type of effect; another
  // effect on lamp_ would make it invalid.
  static_cast<QGraphicsOpacityEffect*>(lamp_->graphicsEffect())->setOpacity(share.enabled ? 1.0 : 0.35);
  name_->set({"SHARE", 10, 1, 600, share.has_clients, true});
  const std::string text = lamp_text(share.enabled, share.has_clients);
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::StaticText;
  node.label = "SHARE";
  node.description = text;
  node.apply(*lamp_, "output/lamp/SYPHON");
  ov_ui::deck::set_tooltip(*this, QString::fromStdString(text));
}

}  // namespace ov_views::shell::outputs
