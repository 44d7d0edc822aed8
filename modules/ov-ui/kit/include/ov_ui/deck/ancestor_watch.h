// What a widget's containers show of it, and where it lies in its window,
// change with the containers as well as with the widget itself: a panel
// scrolls by moving its contents, a layout moves a row, a window resizes a
// panel. A watch hears all of these from the containers of one widget.
#pragma once

#include <QPointer>
#include <functional>
#include <vector>

class QWidget;

namespace ov_ui::deck {

class AncestorWatchHub;

// Calls `changed` when one of the widget's containers below its window moves,
// resizes, shows, hides, is raised or lowered, or is put in another parent.
// Each container carries one event filter whatever the number of watches
// under it, so a page of hundreds of watched controls stays cheap.
class AncestorWatch final {
 public:
  AncestorWatch(QWidget& widget, std::function<void()> changed);
  ~AncestorWatch();
  AncestorWatch(const AncestorWatch&) = delete;
  AncestorWatch& operator=(const AncestorWatch&) = delete;

  // On: the widget's containers as they are now (unchanged ones are kept);
  // off: none.
  void watch(bool on);

 private:
  friend class AncestorWatchHub;
  void leave_all();

  QWidget& widget_;
  std::function<void()> changed_;
  std::vector<QPointer<AncestorWatchHub>> hubs_;
};

}  // namespace ov_ui::deck
