#include "ov_views/shell/modulation/picture_view.h"

#include <QPainter>
#include <QPainterPath>

namespace ov_views::shell::modulation {

namespace {
QColor qcolor(const graphics::Hsla& c) { return QColor::fromHslF(c.h, c.s, c.l, c.a); }
}  // namespace

void paint_picture(QPainter& p, const graphics::Picture& picture) {
  for (const auto& prim : picture) {
    switch (prim.kind) {
      case graphics::Primitive::Kind::Quad: {
        const QRectF r(prim.quad.x, prim.quad.y, prim.quad.w, prim.quad.h);
        p.setPen(Qt::NoPen);
        p.setBrush(qcolor(prim.color));
        if (prim.radius > 0) {
          p.drawRoundedRect(r, prim.radius, prim.radius);
        } else {
          p.drawRect(r);
        }
        break;
      }
      case graphics::Primitive::Kind::Polyline: {
        QPolygonF line;
        for (const auto& pt : prim.points) line << QPointF(pt.x, pt.y);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(qcolor(prim.color), prim.stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(line);
        break;
      }
      case graphics::Primitive::Kind::Area: {
        if (prim.points.empty()) break;
        QPainterPath path(QPointF(prim.points.front().x, prim.bottom));
        for (const auto& pt : prim.points) path.lineTo(pt.x, pt.y);
        path.lineTo(prim.points.back().x, prim.bottom);
        path.closeSubpath();
        p.fillPath(path, qcolor(prim.color));
        break;
      }
    }
  }
}

PictureView::PictureView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void PictureView::set(Painter painter) {
  painter_ = std::move(painter);
  update();
}

void PictureView::paintEvent(QPaintEvent*) {
  if (!painter_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paint_picture(p, painter_({0, 0, double(width()), double(height())}));
}

}  // namespace ov_views::shell::modulation
