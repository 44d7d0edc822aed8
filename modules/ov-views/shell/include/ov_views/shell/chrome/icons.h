// Two vector icons of the window chrome, drawn in one colour: three slider
// rows (the deck header's controls button) and the undo and redo arrows.
#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

namespace ov_views::shell::chrome {

// 12 × 10.6 px: three rows 3 px high, 0.8 px apart, each a 1.2 px track
// with a knob 7.5, 2 and 5 px from the left.
class SlidersIcon : public QWidget {
 public:
  struct Props {
    QColor color;
    bool operator==(const Props&) const = default;
  };
  explicit SlidersIcon(Props props, QWidget* parent = nullptr);
  void set(Props props);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Props props_;
};

// 12 × 12 px: a stem curving up into the tip and an arrowhead; redo is the
// mirror image of undo.
class UndoRedoIcon : public QWidget {
 public:
  struct Props {
    QColor color;
    bool redo = false;
    bool operator==(const Props&) const = default;
  };
  explicit UndoRedoIcon(Props props, QWidget* parent = nullptr);
  void set(Props props);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Props props_;
};

// The drawings themselves, with (0, 0) at the icon's top left.
void paint_sliders(QPainter& painter, const QColor& color);
void paint_undo_redo(QPainter& painter, const QRectF& bounds, const QColor& color, bool redo);

}  // namespace ov_views::shell::chrome
