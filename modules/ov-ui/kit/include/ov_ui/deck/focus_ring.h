// The keyboard focus ring. Its colour is faint where it lies on the silver
// finish, a lit key or a pale picture, so a dark edge runs along its outside:
// one of the two lines stands out at 3:1 or more against any colour, light or
// dark, whatever the ring is drawn over.
#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <functional>

#include "ov_ui/deck/ancestor_watch.h"

class QPainter;
class QRectF;
class QWidget;

namespace ov_ui::deck {

// The ring's two lines, outermost first.
struct FocusRingLines {
  QColor edge;
  QColor accent;
};
// Around `accent`: the focus colour, or a control's own (the knob's amber).
FocusRingLines focus_ring_lines(const QColor& accent);

inline constexpr double kFocusRingEdgeWidth = 1;
inline constexpr double kFocusRingAccentWidth = 1.5;
// How far into its bounds the ring reaches.
inline constexpr double kFocusRingWidth = kFocusRingEdgeWidth + kFocusRingAccentWidth;

// Paints the ring just inside `bounds`, its outer edge on a rounded rectangle
// of `radius`; in the focus colour unless an accent is given.
void paint_focus_ring(QPainter& painter, const QRectF& bounds, double radius);
void paint_focus_ring(QPainter& painter, const QRectF& bounds, double radius, const QColor& accent);

// The ring of a control that does not paint its own: it lies just outside
// the control, where the rows and help wrappers around it would clip it, so
// it is drawn by a widget of the control's window, right above the window's
// child that holds the control (so below the overlays and sheets laid over
// it, above them for a control on one), and follows the control while it
// shows.
class FocusRing final : public QObject {
 public:
  // How far outside the control the ring's outer edge lies.
  static constexpr int kOutside = 3;

  explicit FocusRing(QWidget& key);
  // Shown while the keyboard has brought the focus to `key`, whose own
  // corner radius is `radius`.
  FocusRing(QWidget& key, double radius);
  ~FocusRing() override;

  // The control's own corner radius (the ring's outer corners are rounded by
  // `radius` + kOutside); the ring shows while `wanted` answers true, asked
  // again as the control's focus and the window's last input change.
  void set(double radius, std::function<bool()> wanted);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  void place();

  QWidget& key_;
  std::function<bool()> wanted_;
  QPointer<QWidget> window_;  // whose last input is watched
  QPointer<QWidget> ring_;
  AncestorWatch ancestors_;
  double radius_ = 3;
  bool shown_ = false;
};

}  // namespace ov_ui::deck
