/*
 * Builds the deck's small keys on a common shell: a row of options, a step key, a trigger with a
 * flashing lamp and an icon key. Each set stores the props, hands their description and click
 * handler to render_shell, then brings cap, lamp, glyph and legend into line and fits the size. A
 * press runs the other way, from the shell to the owner's handlers. In the option row it passes
 * through the row, and the selection shown changes only when the owner sets new props.
 */
#include "ov_ui/deck/selector_keys.h"

#include <QHBoxLayout>
#include <cmath>

#include "key_parts.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/glyph.h"
#include "ov_ui/deck/key_cap.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/palette.h"
#include "ov_ui/deck/typography.h"

namespace ov_ui::deck::keys {

using paint::hsla;

// One key of the row. Lamp, legend and detail are made once and shown or hidden by each set, so a
// change of look needs no new widgets.
class SelectorKeys::OptionKey final : public KeyShell {
 public:
  OptionKey() : KeyShell(nullptr), cap_(new KeyCap), lamp_(new lights::Led), legend_(new DeckText), detail_(new DeckText) {
    set_cap(cap_);
    auto* row = parts::body_row(body(), {}, 0);
    row->addWidget(lamp_);
    row->addWidget(legend_);
    row->addWidget(detail_);
  }

  // index must lie within row.options. The whole row is passed because look, selection and count
  // are shared by its keys.
  void set(const SelectorKeys::Props& row, std::size_t index, Handler on_press) {
    const auto& option = row.options[index];
    const bool selected = row.selected == index;
    const Finish finish = Theme::current();
    Shell shell;
    // One of the row's options: a screen reader hears which holds, and
    // where it stands among them, inside the row named by its label.
    shell.node.role = a11y::Role::RadioButton;
    shell.node.label = key_label(option.accessible_label, option.label).toStdString();
    if (option.help) shell.node.description = option.help->toStdString();
    shell.toggled = selected;
    // A lamp key gives its state as the value On or Off; the other looks mark it as selected
    // instead.
    if (row.look == SelectorLook::Lamp) shell.node.value = selected ? "On" : "Off";
    else shell.selected = selected;
    shell.id = row.id + "/" + std::to_string(index);
    shell.sinks = true;
    shell.disabled = row.disabled;
    shell.on_click = std::move(on_press);
    render_shell(std::move(shell));
    // Positions count from one: index 0 of three options is 1 of 3.
    a11y::set_position(*this, a11y::SetPosition{int(index) + 1, int(row.options.size())});

    struct Look {
      int padding;
      int gap;
      float radius;
      std::optional<float> lamp;
      float legend_size;
      float tracking;
    };
    // Indexed by the numeric value of SelectorLook, so the entries must keep the order of that
    // enum. An entry without a lamp size hides the lamp.
    static constexpr Look kLooks[] = {
        {12, 6, 3, 5.5f, 10, 0.8f},
        {8, 5, 3, std::nullopt, 8.5f, 1.2f},
        // 6, not 7: in this build's faces five small-lamp keys came 3 px
        // wider than the simple panel's Bend box, the one row they fill.
        {6, 4, 2.5f, 4.5f, 8.5f, 0.5f},
    };
    const Look& look = kLooks[std::size_t(row.look)];
    // The cast relies on the constructor having laid out body() as a horizontal row.
    auto* layout = static_cast<QHBoxLayout*>(body().layout());
    layout->setContentsMargins(look.padding, 0, look.padding, 0);
    layout->setSpacing(look.gap);
    cap_->set({std::nullopt, look.radius, 0.06f, selected});
    lamp_->setVisible(look.lamp.has_value());
    if (look.lamp) lamp_->set({key_lamp_green(), 1.0f, *look.lamp, selected});
    legend_->set(parts::legend(row.as_written ? option.label : uppercase(option.label), look.legend_size, 650, 115,
                               look.tracking, deck_ink(finish)));
    // A detail shows in the Framed look only; in the others it is hidden even when the option has
    // one.
    const bool detail = row.look == SelectorLook::Framed && option.detail;
    detail_->setVisible(detail);
    if (detail) detail_->set(parts::legend(*option.detail, 10, 400, 100, 0, deck_soft_ink(finish)));
    fit(std::nullopt, 24);
  }

 private:
  KeyCap* cap_;
  lights::Led* lamp_;
  DeckText* legend_;
  DeckText* detail_;
};

SelectorKeys::SelectorKeys(QWidget* parent) : QWidget(parent), row_(new QHBoxLayout(this)) {
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(4);
  row_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

SelectorKeys::~SelectorKeys() = default;

void SelectorKeys::set(Props props) {
  props_ = std::move(props);
  a11y::A11yNode node;
  node.role = a11y::Role::Group;
  node.label = props_.label.toStdString();
  node.apply(*this, props_.id);
  // Keys are reused by position, and only the end of the row grows or shrinks: going from five
  // options to three deletes the last two and sets the first three again.
  while (keys_.size() > props_.options.size()) {
    delete keys_.back();
    keys_.pop_back();
  }
  while (keys_.size() < props_.options.size()) {
    keys_.push_back(new OptionKey);
    row_->addWidget(keys_.back());
    // A layout leaves hidden widgets out of its size hint, so a new key has to be shown before the
    // row is sized below.
    keys_.back()->show();
  }
  for (std::size_t i = 0; i < keys_.size(); ++i) keys_[i]->set(props_, i, [this, i] { press(i); });
  // expandedTo keeps the fixed size from going below zero.
  setFixedSize(row_->sizeHint().expandedTo(QSize(0, 0)));
}

QWidget* SelectorKeys::option_key(std::size_t index) const {
  return index < keys_.size() ? keys_[index] : nullptr;
}

void SelectorKeys::press(std::size_t index) {
  // The handlers may render this row anew.
  const auto feedback = props_.on_feedback;
  const auto select = props_.on_select;
  // Worked out from the props as they stood at the press, before a handler can replace them.
  // Feedback goes out ahead of the selection, and either handler may be empty.
  const auto plan = selector_press(props_.look, props_.selected == index, props_.reselect);
  if (feedback)
    for (const auto value : plan.feedback) feedback(value);
  if (plan.select && select) select(index);
}

StepKey::StepKey(QWidget* parent) : KeyShell(parent), cap_(new KeyCap), glyph_(new glyph::GlyphIcon({})) {
  set_cap(cap_);
  parts::body_row(body(), {}, 0)->addWidget(glyph_, 0, Qt::AlignCenter);
}

void StepKey::set(Props props) {
  props_ = std::move(props);
  Shell shell = parts::button_shell(props_.id, props_.label, props_.disabled);
  shell.on_click = [this] { parts::press_with(props_.on_feedback, KeyFeedback::Step, props_.on_step); };
  render_shell(std::move(shell));
  cap_->set({std::nullopt, 3, 0.06f, false});
  glyph_->set({deck_ink(Theme::current()), 9, 700, props_.glyph});
  fit(26, 44);
}

TriggerKey::TriggerKey(QWidget* parent)
    : KeyShell(parent), flash_(std::make_shared<FlashState>()), cap_(new KeyCap), lamp_(new lights::Led) {
  set_cap(cap_);
  parts::body_row(body(), {}, 0)->addWidget(lamp_, 0, Qt::AlignCenter);
  // A change of the flash renders the key again with the props it already holds. set takes them by
  // value, so props_ is copied before it is assigned.
  flash_->changed = [this] { set(props_); };
}

void TriggerKey::set(Props props) {
  props_ = std::move(props);
  Shell shell = parts::button_shell(props_.id, props_.label, props_.disabled);
  shell.on_click = [this] {
    // A second hold on the flash state, so that it outlives whatever the press handlers do. The
    // flash starts once they have returned.
    const auto state = flash_;
    parts::press_with(props_.on_feedback, KeyFeedback::On, props_.on_press);
    flash(state);
  };
  render_shell(std::move(shell));
  // The flash is kept outside the props, so a render by the owner in the middle of one does not
  // end it.
  const bool flashing = flash_->on;
  cap_->set({std::nullopt, 3, 0.06f, flashing});
  // During a flash the lamp is on even when props_.lit is false, and takes 1.0; a lamp that is
  // merely lit takes 0.6.
  lamp_->set({hsla(0.0079, 1.0, 0.58), flashing ? 1.0f : 0.6f, 6.0f, flashing || props_.lit});
  fit(34, 22);
}

IconKey::IconKey(QWidget* parent)
    : KeyShell(parent), cap_(new KeyCap), glyph_(new glyph::GlyphIcon({})), legend_(new DeckText) {
  set_cap(cap_);
  auto* row = parts::body_row(body(), {}, 6);
  row->addWidget(glyph_, 0, Qt::AlignCenter);
  row->addWidget(legend_);
}

void IconKey::set(Props props) {
  props_ = std::move(props);
  const Finish finish = Theme::current();
  Shell shell = parts::button_shell(props_.id, props_.label, props_.disabled);
  if (props_.help) shell.node.description = props_.help->toStdString();
  shell.radius = props_.radius;
  shell.on_click = props_.on_click;
  render_shell(std::move(shell));
  cap_->set({std::nullopt, props_.radius, 0.06f, false});
  glyph_->set({deck_ink(finish), props_.glyph_size, props_.glyph_weight, props_.glyph});
  const bool legend = !props_.legend.isEmpty();
  legend_->setVisible(legend);
  body().layout()->setContentsMargins(legend ? 8 : 0, 0, legend ? 8 : 0, 0);
  if (legend) legend_->set(parts::legend(uppercase(props_.legend), 9, 650, 115, 0.8f, deck_ink(finish)));
  const int height = int(std::ceil(props_.height));
  // props_.width counts only without a legend, where 25.2 is rounded up to 26. With a legend the
  // width is left open and the body gets 8 of padding on either side.
  if (legend) fit(std::nullopt, height);
  else fit(int(std::ceil(props_.width)), height);
}

}  // namespace ov_ui::deck::keys
