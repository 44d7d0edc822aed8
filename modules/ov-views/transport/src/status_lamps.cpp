/*
 * Shows the state of the signal as a row of words, one for OSC and six for sections of the picture
 * chain. The constructor builds the row, subscribes to model changes and draws once. render() then
 * reads the model, asks the rule functions which words are lit, and while something moves it books
 * its own next call by a timer. A click on a section word goes the other way, through press(),
 * which sends an intent to the model host. Both directions rely on the order of lamps_: OSC sits
 * at index 0 and the sections follow.
 */
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <chrono>

#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/keys.h"
#include "ov_ui/deck/tooltip.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/monitor/status_lamps.h"

namespace ov_views::shell::monitor::status_lamps {

namespace intent = ov_model::intent;
using ov_ui::deck::lights::VfdText;

namespace {

// Bit 7 of the change set: the modulation that MOD reads.
constexpr std::uint32_t kRedrawBits = ov_model::changes::PARAMETERS | ov_model::changes::LOOK | (1u << 7);

// One lamp word; the six section lamps answer a click.
class LampWord : public VfdText {
 public:
  // An empty press is allowed and makes a word that only carries a tip: it gets no hand cursor and
  // no click subscription, and mouse buttons pass to its parent.
  LampWord(std::function<void()> press, QWidget* parent) : VfdText({}, parent), press_(std::move(press)) {
    // Deck text lets the pointer through; a word hears it for its tip and,
    // when it opens a stage, its click.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    if (press_) {
      setCursor(Qt::PointingHandCursor);
      click_ = ov_ui::on_click(this, [this](ov_ui::ClickSource) { press_(); });
    }
  }

 protected:
  // Accepting the left press makes this widget the one that gets the release, so mouseReleaseEvent
  // can finish the click.
  void mousePressEvent(QMouseEvent* event) override {
    if (press_ && event->button() == Qt::LeftButton) event->accept();
    else event->ignore();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The release must land inside the word, so dragging off it before letting go cancels the
    // click.
    if (press_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) press_();
  }

 private:
  std::function<void()> press_;
  ov_ui::Subscription click_;
};

// Whether a parameter of the Bent, Chroma or Frame Store stages is off its
// no-effect value.
bool bent(const ov_model::model::Model& model) {
  for (const auto id : ov_schema::ParamId::all()) {
    const auto& group = model.core->descriptor(id).group;
    if (group != "Bent" && group != "Chroma" && group != "Frame Store") continue;
    // The tolerance absorbs rounding: with a neutral value of 0.5, a value of 0.5000005 still
    // counts as neutral, while 0.51 lights the lamp. The first parameter that is off ends the
    // search.
    if (std::abs(model.values[id.value()] - model.neutral_values[id.value()]) >= 0.000001) return true;
  }
  return false;
}

}  // namespace

StatusLamps::StatusLamps(model_host::ModelHost& model_host, std::function<OscState()> osc,
                         std::function<void(ov_schema::ParamId)> reveal, QWidget* parent)
    : QWidget(parent),
      model_host_(model_host),
      osc_(std::move(osc)),
      reveal_(std::move(reveal)),
      created_at_(ov_ui::now()) {
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = "Signal status";
  node.apply(*this, "monitor/status-lamps");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  lamps_.push_back(new LampWord({}, this));
  // The lambdas keep the bare pointers, which works because string literals last as long as the
  // program.
  for (const char* name : {"SYNC", "COLOR", "TAPE", "BENT", "SYNTH", "MOD"})
    lamps_.push_back(new LampWord([this, name] { press(name); }, this));
  for (QWidget* lamp : lamps_) row->addWidget(lamp);
  subscription_ = model_host_.subscribe([this](const model_host::ModelEvent& event) {
    const auto* changed = std::get_if<model_host::event::Changed>(&event);
    if (changed && (changed->bit & kRedrawBits)) render();
  });
  render();
}

StatusLamps::~StatusLamps() = default;

void StatusLamps::press(std::string_view name) {
  // A name for which lamp_target() gives nothing opens the modulation view. The others lead to a
  // parameter, looked up by its key, and an unknown key ends the press without sending anything.
  const auto target = lamp_target(name);
  const auto send = [this](ov_model::Intent sent) {
    // Intents are dropped while a modal is up or after the host has shut down.
    if (model_host_.modal_up() || model_host_.shut_down()) return;
    model_host_.dispatch_system(std::move(sent));
  };
  if (!target) return send(intent::General{intent::general::ShowModulation{}});
  const auto param = ov_schema::ParamId::from_key(target->param);
  if (!param) return;
  send(intent::Interface{intent::interface::RevealParameter{*param}});
  if (reveal_) reveal_(*param);
}

void StatusLamps::render() {
  const auto& model = model_host_.model();
  LampInputs inputs;
  // The two lookups differ in their source: this one reads model.values, the next one the global
  // values of the state. An unknown key gives nullopt, so no array is indexed without a valid id.
  inputs.values = [&model](std::string_view key) -> std::optional<double> {
    const auto id = ov_schema::ParamId::from_key(key);
    if (!id) return std::nullopt;
    return model.values[id->value()];
  };
  inputs.global = [&model](std::string_view key) -> std::optional<double> {
    const auto id = ov_schema::ParamId::from_key(key);
    if (!id) return std::nullopt;
    return model.state.global_values[id->value()];
  };
  inputs.modulators = model.core->schema().modulator_count;
  inputs.vertical_roll = model.value("verticalRoll", false);
  inputs.bent = bent(model);
  const SectionState state = section_state(inputs);
  // Seconds since the widget was made, held at zero or above, which give lamps() its time base.
  const double t = std::max(0.0, ov_ui::now() - created_at_);
  const OscState osc = osc_ ? osc_() : OscState{};

  auto* osc_lamp = static_cast<VfdText*>(lamps_[0]);
  osc_lamp->set(VfdText::Props{QStringLiteral("OSC"), 10, 1, 600, osc.recent, true});
  ov_ui::a11y::A11yNode osc_node;
  osc_node.role = ov_ui::a11y::Role::StaticText;
  osc_node.label = osc.on ? "OSC on (lights when messages arrive)" : "OSC off (Setup)";
  osc_node.apply(*osc_lamp, "monitor/lamp/OSC");
  ov_ui::deck::set_tooltip(*osc_lamp, QString::fromStdString(osc_node.label));
  // Off, the OSC lamp shows dimmed.
  auto* dim = static_cast<QGraphicsOpacityEffect*>(osc_lamp->graphicsEffect());
  // The effect is made on the first render and belongs to the lamp from then on, so later renders
  // find it and just change its opacity.
  if (!dim) {
    dim = new QGraphicsOpacityEffect(osc_lamp);
    osc_lamp->setGraphicsEffect(dim);
  }
  dim->setOpacity(osc.on ? 1 : 0.35);

  const auto shown = lamps(state, t);
  // The offset of one skips the OSC lamp, so shown[0] goes to lamps_[1]. lamps_ holds seven words,
  // so shown may have six entries at most, in the order the constructor used.
  for (std::size_t i = 0; i < shown.size(); ++i) {
    auto* word = static_cast<VfdText*>(lamps_[i + 1]);
    const std::string name = shown[i].name;
    word->set(VfdText::Props{QString::fromStdString(name), 10, 1, 600, shown[i].lit, true});
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::Button;
    node.label = name + (shown[i].lit ? " on" : " off");
    node.description = "Open " + target_text(name);
    node.apply(*word, "monitor/lamp/" + name);
    ov_ui::deck::set_tooltip(*word, QString::fromStdString(name + ": click to open " + target_text(name)));
  }

  // Model changes can call render() while a tick is pending. The check leaves that tick in place,
  // as restarting it at each change could keep pushing it back.
  if (moving(state, osc.on)) {
    if (!tick_.active())
      tick_ = ov_ui::after(std::chrono::milliseconds(50), [this] {
        // Cleared first, so that render() finds no tick pending and can book the next one.
        tick_ = {};
        render();
      });
  } else {
    tick_.cancel();
  }
}

}  // namespace ov_views::shell::monitor::status_lamps
