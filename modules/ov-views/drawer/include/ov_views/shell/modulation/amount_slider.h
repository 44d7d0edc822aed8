// A route's amount: a 120 × 24 drag surface over the groove, fill and thumb
// (narrower, down to kMinWidth, in a panel short of room), with its
// click-to-type value beside it. Drags, wheel turns, a double click
// and typed numbers all become the drawer's knob events, so one undo step
// and one conversion serve the small knobs and the slider alike.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "ov_ui/deck/edit_group.h"
#include "ov_ui/deck/entry_link.h"
#include "ov_ui/update.h"

class QWheelEvent;

namespace ov_ui::numeric_entry {
class NumericEntry;
}
namespace ov_ui::surface {
class Surface;
}

namespace ov_views::shell::modulation {

class DrawerState;

class AmountSlider final : public QWidget {
 public:
  static constexpr int kWidth = 120;
  static constexpr int kMinWidth = 64;
  static constexpr int kHeight = 24;

  explicit AmountSlider(QWidget* parent = nullptr);
  ~AmountSlider() override;
  void set(std::weak_ptr<DrawerState> drawer, std::uint32_t slot, bool global,
           std::optional<ov_ui::deck::EditGroup> edit_group);

 protected:
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::weak_ptr<DrawerState> drawer_;
  std::uint32_t slot_ = 0;
  bool global_ = false;
  ov_ui::surface::Surface* surface_;
  ov_ui::numeric_entry::NumericEntry* entry_;
  ov_ui::deck::EntryLink link_;
  ov_ui::Subscription return_key_;
};

}  // namespace ov_views::shell::modulation
