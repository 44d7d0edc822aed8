// "monitor/picture": the transparent area over the engine's preview. It
// tells the deck where it lies each time it paints, hands the pointer's
// gestures to the deck, and carries what belongs to the picture: the note
// that the picture is elsewhere, the no-signal card, the mode hint, the zoom
// readout, the A/B wipe with its tags and handle, in the main window the
// recording overlays and in the picture-only window its chrome.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "ov_ui/element_scope.h"
#include "ov_views/shell/monitor/picture_geometry.h"

namespace ov_views::shell {
class Deck;
}

namespace ov_views::shell::monitor {

namespace recording {
class RecordingOverlays;
}
namespace viewer {
class ViewerChrome;
}

struct WipeProps {
  QString tag_a;
  QString tag_b;
  double position = 0.5;
  FittedPicture fitted;
};

struct PictureProps {
  bool picture_elsewhere = false;  // the preview is in the other window, or in none
  QWidget* no_signal = nullptr;    // shown when given
  QWidget* mode_hint = nullptr;
  std::optional<double> zoom;      // the readout, while zoomed in
  std::optional<WipeProps> wipe;
  bool panning = false;
};

// A point of `widget` in its window's coordinates, as the deck keeps them.
inline QPointF in_window(const QWidget& widget, QPointF local) { return widget.mapTo(widget.window(), local); }

class PictureArea : public QWidget {
 public:
  explicit PictureArea(Deck& deck, QWidget* parent = nullptr);
  ~PictureArea() override;
  void set(const PictureProps& props);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void place();

  Deck& deck_;
  PictureProps props_;
  ov_ui::ElementScope scope_;
  // The main deck's REC display and render deck, over the picture.
  recording::RecordingOverlays* overlays_ = nullptr;
  QPointer<QWidget> shown_card_;  // the no-signal card last shown
  // The picture-only window's caption and control bar.
  viewer::ViewerChrome* chrome_ = nullptr;
};

}  // namespace ov_views::shell::monitor
