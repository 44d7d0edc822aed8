#include "ov_views/shell/modulation/small_knob.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/knob.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/palette.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/hint/hint_label.h"
#include "ov_ui/numeric_entry/numeric_entry.h"
#include "ov_views/shell/modulation/drawer_state.h"
#include "ov_views/shell/modulation/style.h"

namespace ov_views::shell::modulation {

std::string small_knob_id(std::uint32_t slot, bool global, std::string_view label) {
  std::string id = std::string("modulation/") + (global ? "global" : "look") + "/" + std::to_string(slot + 1) + "/";
  for (const char c : label) id += char(std::tolower(static_cast<unsigned char>(c)));
  return id;
}

SmallKnobView::SmallKnobView(QWidget* parent)
    : QWidget(parent),
      lamp_(new ov_ui::deck::lights::Led),
      label_(new ov_ui::hint::HintLabel),
      learn_(new QWidget),
      knob_(new ov_ui::deck::Knob(learn_)),
      entry_(new ov_ui::numeric_entry::NumericEntry) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(3);
  auto* header = new QHBoxLayout;
  header->setSpacing(4);
  header->addStretch(1);
  header->addWidget(lamp_, 0, Qt::AlignVCenter);
  header->addWidget(label_, 0, Qt::AlignVCenter);
  header->addStretch(1);
  column->addLayout(header);
  auto* learn = new QVBoxLayout(learn_);
  learn->setContentsMargins(0, 0, 0, 0);
  learn->addWidget(knob_);
  column->addWidget(learn_, 0, Qt::AlignHCenter);
  column->addWidget(entry_, 0, Qt::AlignHCenter);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SmallKnobView::set(const std::shared_ptr<DrawerState>& drawer, std::uint32_t slot, bool global,
                        const SmallKnob& knob, std::optional<ov_ui::deck::EditGroup> edit_group) {
  const std::string id = small_knob_id(slot, global, knob.label);
  const bool in_look = !global;
  const auto& model = drawer->port().model();
  const std::string key = Slot{&model, slot, global}.key(knob.field);
  learn_->setObjectName(QString::fromStdString(id + "/learn"));
  learn_key_ = in_look && ov_model::ParamId::from_key(key) ? std::optional(key) : std::nullopt;

  ov_ui::a11y::render_anew(*this);
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = std::string(knob.label);
  if (in_look) node.description = "MIDI target: parameter:" + key;
  node.apply(*this, id);

  lamp_->set({ov_ui::deck::amber(), 1.0f, 6.5f, knob.lit()});
  ov_ui::hint::HintLabelProps label{knob.hint, QString::fromUtf8(knob.label.data(), qsizetype(knob.label.size()))
                                                   .toUpper()
                                                   .toStdString(),
                                    id + "/hint", 9, std::nullopt, ov_ui::hint::HintSide::Below};
  label_->set_props(label);

  bool changed = false;
  if (in_look && model.look_index < model.looks.size())
    if (const auto param = ov_model::ParamId::from_key(key))
      changed = std::abs(bank_value(model, key, false) - model.current_look().values[ov_model::index(*param)]) >
                1e-6;

  const std::weak_ptr<DrawerState> weak = drawer;
  ov_ui::deck::Knob::Props props;
  props.id = id + "/knob";
  props.label = std::string(knob.label);
  props.value = knob.position;
  props.default_value = knob.reset_position;
  props.min = knob.knob_range.minimum;
  props.max = knob.knob_range.maximum;
  props.value_text = knob.value_text;
  props.hint = knob.hint;
  props.accent = ov_ui::deck::amber();
  props.link = link_;
  props.edit_group = edit_group;
  props.size = 34;
  props.changed = changed;
  props.on_change = std::make_shared<ov_ui::deck::KnobCallback>(
      [weak, slot, global, knob](const ov_ui::deck::KnobEvent& event) {
        if (const auto state = weak.lock()) state->knob_event(slot, global, knob, event);
      });
  knob_->set(std::move(props));

  ov_ui::numeric_entry::NumericEntry::Props entry;
  entry.id = id;
  // The entry names itself "… value".
  entry.label = QString::fromUtf8(knob.label.data(), qsizetype(knob.label.size()));
  entry.range = {knob.entry_range.minimum, knob.entry_range.maximum};
  entry.value = knob.entry_value;
  entry.scale = knob.entry_unit_factor;
  entry.unit = knob.unit;
  entry.display_text = QString::fromStdString(knob.value_text);
  entry.edit_group = edit_group;
  entry.link = link_;
  entry.width = style::kValueFieldWidth;
  entry.on_event = [weak, slot, global, field = std::string(knob.field), scale = knob.entry_scale](const auto& event) {
    if (event.kind != ov_ui::numeric_entry::NumericEntryEvent::Kind::Committed) return;
    if (const auto state = weak.lock()) state->set_setting(global, slot, field, scale.stored(event.value));
  };
  entry_->set(std::move(entry));
}

}  // namespace ov_views::shell::modulation
