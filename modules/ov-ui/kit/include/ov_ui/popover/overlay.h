// What the context menu and the popover share: the state of one opening
// (focus taken and given back, a single dismissal, closing by itself when
// the window resigns or the opener goes), the panel surface they draw on,
// and the element that keeps an overlay above its window while its owner
// renders it.
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "ov_ui/popover/placement.h"

class QPainter;

namespace ov_ui::popover {

// Drawing priorities in the window's overlay host: a menu opened from a
// popover lies above it.
inline constexpr int kPopoverPriority = 1;
inline constexpr int kMenuPriority = 2;

class OverlayState {
 public:
  // The state of an overlay that opens now in `window`, drawn by
  // `container`. With `takes_focus` it remembers the window's focused
  // widget and focuses `container` after the current update.
  static std::shared_ptr<OverlayState> open(QWidget* window, QWidget* container, bool takes_focus);
  ~OverlayState();
  OverlayState(const OverlayState&) = delete;
  OverlayState& operator=(const OverlayState&) = delete;

  // True only for the call that dismissed. Focus goes back to where it was
  // at opening when it is still inside the overlay (and the owner still
  // wanted the overlay open).
  bool dismiss();
  bool dismissed() const { return dismissed_; }

  // Each render: takes the owner's `open`. When the overlay must go (closed
  // by the owner, the window resigned after having been active, the widget
  // focused at opening is gone) it dismisses after the update and calls
  // `on_dismissed` if that was the first dismissal.
  void sync(bool open, std::function<void()> on_dismissed);

  // Runs when the window resigns, so the overlay renders again.
  void set_changed(std::function<void()> changed) { changed_ = std::move(changed); }
  // Runs once, at the dismissal, after focus went back.
  void set_closed(std::function<void()> closed) { closed_ = std::move(closed); }

  // Focus is on the container or inside it.
  bool focus_inside() const;

 private:
  class ActivationWatch;
  OverlayState() = default;
  void activation_changed();
  bool window_active() const;

  std::weak_ptr<OverlayState> self_;
  QPointer<QWidget> window_;
  QPointer<QWidget> container_;
  QPointer<QWidget> previous_focus_;
  bool had_previous_focus_ = false;
  bool open_ = true;
  bool dismissed_ = false;
  bool window_was_active_ = false;
  bool window_resigned_ = false;
  std::unique_ptr<ActivationWatch> watch_;
  std::function<void()> changed_;
  std::function<void()> closed_;
};

// The property a panel given a highest point carries it under, in window
// pixels, for the interface audit.
inline constexpr const char* kPanelTopProperty = "ov_panel_top";

// The room `window`'s top-level gives its overlays, in its pixels: all of
// it below its menu bar. A pop-up window's is its opener's window's.
Rect overlay_room(const QWidget* window);
// The room of an overlay that may leave its window: the available part of
// the window's screen, in `window`'s top-level's pixels.
Rect screen_room(const QWidget* window);

// The panel surface of menus and of the Compact and Panel popovers; the
// Smoked popover has its own colours.
struct SurfaceColors {
  QColor top;
  QColor bottom;
  QColor border;
  QColor text;
  bool operator==(const SurfaceColors&) const = default;
};
SurfaceColors panel_surface(bool dark);

// An overlay's container: the surface painted behind its children (a
// vertical gradient, a 1 px border inside the bounds, rounded corners) with
// a soft shadow below it. Text colour goes to the palette for its children.
class OverlayPanel : public QWidget {
 public:
  explicit OverlayPanel(QWidget* parent = nullptr);
  void set_surface(SurfaceColors colors, double radius);
  const SurfaceColors& surface() const { return colors_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fit_mask();

  SurfaceColors colors_;
  double radius_ = 3;
};

// The element an owner renders while its overlay is open: it takes no room
// and draws nothing itself; its panel floats above the window in the
// window's overlay host (over a hover shield when asked), placed at an
// anchor or a point. Its opening state lives as long as the element.
class OverlayElement : public QWidget {
 public:
  ~OverlayElement() override;
  OverlayPanel& panel() const { return *panel_; }
  // This opening's state; null before the first render.
  const std::shared_ptr<OverlayState>& state() const { return state_; }

 protected:
  OverlayElement(QWidget* parent, OverlayPanel* panel);

  struct Presentation {
    int priority = kPopoverPriority;
    bool shielded = true;
    std::function<void()> on_shield_press;
    std::optional<PopoverAnchor> anchor;
    Point position;
    // The panel's width; else its natural width.
    std::optional<int> width;
    // The highest the panel may reach, in window pixels (never over the
    // menu bar).
    std::optional<double> top;
    // Its own pop-up window in front of every window of the program, so
    // that a floating window over the opener's window cannot cut it. Without
    // it, an overlay with a shield that takes the keyboard becomes one only
    // where a floating window, or the pop-up window it opens in, would cut it.
    bool top_level = false;
    // A pop-up window of its own placed on its window's screen, past the
    // window's edges where the window is too small to hold it.
    bool on_screen = false;
  };
  // The overlay's part of a render: shows and places the panel; the state
  // opens when the panel first shows (`takes_focus` is read then only).
  void present(Presentation presentation, bool takes_focus);
  // Dismisses the opening; true for the first dismissal.
  bool dismiss_overlay();

  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A panel in a window of its own closed by the windowing system, not by
  // its owner.
  virtual void closed_from_outside() {}

 private:
  void show_panel();
  // Where the panel goes, in its window's pixels.
  QRect placement() const;
  void place_panel();
  void hide_panel();

  QPointer<OverlayPanel> panel_;
  std::shared_ptr<OverlayState> state_;
  Presentation presentation_;
  bool takes_focus_ = true;
  bool presented_ = false;
  bool hiding_ = false;
  bool own_window_ = false;
  bool note_window_ = false;
};

}  // namespace ov_ui::popover
