// The overlay host of a top-level window: transient overlays (menus,
// popovers) are drawn above the window's content in order of priority,
// each over an optional hover shield that blocks the mouse from everything
// beneath it but lets the wheel through.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

namespace ov_ui {

inline constexpr const char* kHoverShieldId = "ov-overlay-hover-shield";

class OverlayHost final : public QWidget {
 public:
  // The host of `window`'s top-level, made on first use; it covers the
  // window and stays above its other children.
  static OverlayHost* of(QWidget* window);

  // Puts `overlay` into the host at `priority` (a higher one is drawn above;
  // within one priority the later overlay is above). With `shielded`, a
  // window-sized hover shield lies right below it; `on_shield_press` runs
  // when the shield is pressed. `opener` continues the overlay's dispatch
  // path (its key contexts and listeners apply inside the overlay). The
  // overlay leaves the host when it is hidden, deleted or removed.
  void show_overlay(QWidget* overlay, int priority, bool shielded, QWidget* opener,
                    std::function<void()> on_shield_press = {});
  void remove_overlay(QWidget* overlay);
  // Bottom to top.
  std::vector<QWidget*> overlays() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit OverlayHost(QWidget* window);
  struct Entry {
    QPointer<QWidget> overlay;
    QPointer<QWidget> shield;
    int priority;
    std::uint64_t order;
  };
  void restack(QObject* gone = nullptr);

  std::vector<Entry> entries_;
  std::uint64_t next_order_ = 0;
  bool restacking_ = false;
};

}  // namespace ov_ui
