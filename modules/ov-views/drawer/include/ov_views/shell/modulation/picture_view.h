// A canvas that draws one of the drawer's live pictures: the owner passes
// the painter in each render, the canvas runs it over its own bounds.
#pragma once

#include <QWidget>
#include <functional>

#include "ov_views/shell/modulation/graphics.h"

class QPainter;

namespace ov_views::shell::modulation {

// Draws a list of primitives with QPainter.
void paint_picture(QPainter& painter, const graphics::Picture& picture);

class PictureView final : public QWidget {
 public:
  using Painter = std::function<graphics::Picture(graphics::Bounds)>;
  explicit PictureView(QWidget* parent = nullptr);
  void set(Painter painter);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Painter painter_;
};

}  // namespace ov_views::shell::modulation
