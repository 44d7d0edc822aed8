// One modulator setting as a small knob: its lamp and hinted label, the
// amber knob and its click-to-type value, all reaching the drawer's knob
// events and setting writes.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "ov_ui/deck/edit_group.h"
#include "ov_ui/deck/entry_link.h"
#include "ov_views/shell/modulation/rack.h"

namespace ov_ui::deck {
class Knob;
namespace lights {
class Led;
}
}  // namespace ov_ui::deck
namespace ov_ui::hint {
class HintLabel;
}
namespace ov_ui::numeric_entry {
class NumericEntry;
}

namespace ov_views::shell::modulation {

class DrawerState;

// "modulation/look/2/rate": the knob's element id.
std::string small_knob_id(std::uint32_t slot, bool global, std::string_view label);

class SmallKnobView final : public QWidget {
 public:
  explicit SmallKnobView(QWidget* parent = nullptr);
  void set(const std::shared_ptr<DrawerState>& drawer, std::uint32_t slot, bool global, const SmallKnob& knob,
           std::optional<ov_ui::deck::EditGroup> edit_group);

  // The knob's MIDI learn holder and the setting a controller drives
  // through it; only a This Look route's settings are the look's.
  QWidget* learn_holder() const { return learn_; }
  const std::optional<std::string>& learn_key() const { return learn_key_; }

 private:
  ov_ui::deck::lights::Led* lamp_;
  ov_ui::hint::HintLabel* label_;
  QWidget* learn_;
  ov_ui::deck::Knob* knob_;
  ov_ui::numeric_entry::NumericEntry* entry_;
  ov_ui::deck::EntryLink link_;
  std::optional<std::string> learn_key_;
};

}  // namespace ov_views::shell::modulation
