/*
 * Draws a knob in three layers that share one geometry worked out from the widget's bounds: the
 * cap, the scale around it and the parts that move. Knob::paintEvent copies the cap picture into
 * its cached face, paints the scale over it there, and draws the moving parts fresh on top at each
 * paint. Cap pictures depend on size and pixel ratio alone, so they sit in one static map that the
 * knobs share. Positions from 0 to 1 on the scale become angles through knob_angle, and Geometry
 * turns those into points.
 */
#include "ov_ui/deck/knob_face.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRadialGradient>
#include <cmath>
#include <map>
#include <numbers>

#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/typography.h"

namespace ov_ui::deck {
namespace {

constexpr double kDegree = std::numbers::pi / 180;
// The modulation arc and its live dot run this far inside the face's edge.
constexpr double kModulationInset = 2.2;

QColor grey(double lightness, double alpha = 1) { return QColor::fromHslF(0, 0, float(lightness), float(alpha)); }

// The radii are R for the outer edge, then r and q, each further in. On a very small widget q can
// be zero or less, and the public paint functions return before drawing in that case.
struct Geometry {
  explicit Geometry(const QRectF& bounds)
      : c(bounds.center()),
        R(std::min(bounds.width(), bounds.height()) / 2),
        r(R - kCapInset),
        q(r - kKnurlDepth) {}

  // Y grows downward in Qt, so angles run clockwise from the right: at(10, 90) is the point 10
  // below the centre.
  QPointF at(double radius, double degrees) const {
    return c + radius * QPointF(std::cos(degrees * kDegree), std::sin(degrees * kDegree));
  }

  // The initialisers build r from R and q from r, and members are initialised in declaration
  // order, so keep this order.
  QPointF c;
  double R;
  double r;  // the cap
  double q;  // the cap's face inside the knurl
};

// Leaves its pen and brush set on the painter. The cap, scale and moving painters wrap their work
// in save and restore for that reason.
void disc(QPainter& painter, QPointF centre, double radius, const QBrush& fill) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawEllipse(centre, radius, radius);
}

void ring(QPainter& painter, QPointF centre, double radius, double width, const QColor& color) {
  paint::stroke_border(painter, QRectF(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)), radius, width,
                       color);
}

// Flat caps end a line exactly at its end points; the knob's pointer adds its own round ends.
QPen plain_pen(const QColor& color, double width) {
  QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  pen.setMiterLimit(4);
  return pen;
}

// The disc under the cap, with its drop shadow 2.5 below and blurred over
// 2.5 px: the Gaussian profile of a blurred disc edge, as a radial ramp.
void paint_cap_shadow(QPainter& painter, const Geometry& g) {
  constexpr double kOffset = 2.5;
  constexpr double kSigma = 2.5 / 2;
  constexpr double kAlpha = 0.45;
  const double reach = g.r + 3 * kSigma;
  if (reach > 0) {
    QRadialGradient shadow(g.c + QPointF(0, kOffset), reach);
    shadow.setColorAt(0, QColor::fromRgbF(0, 0, 0, float(kAlpha)));
    // With sigma 1.25 this sets stops from d = -3.75 to 3.75 in steps of 0.625. On the cap's edge,
    // d = 0, erfc gives half coverage, so the alpha is 0.45 * 0.5 = 0.225; at 3.75 it is almost
    // nothing.
    for (double d = -3 * kSigma; d <= 3 * kSigma + 1e-9; d += kSigma / 2) {
      const double rho = g.r + d;
      // On a tiny cap the inner stops would fall at or before the centre, where a gradient has no
      // positions; the stop at 0 stands in for them.
      if (rho <= 0) continue;
      const double covered = 0.5 * std::erfc(d / (kSigma * std::numbers::sqrt2));
      shadow.setColorAt(rho / reach, QColor::fromRgbF(0, 0, 0, float(kAlpha * covered)));
    }
    disc(painter, g.c + QPointF(0, kOffset), reach, shadow);
  }
  disc(painter, g.c, g.r, grey(0.55));
}

}  // namespace

QColor scale_ink(double alpha) { return QColor::fromHslF(1.0f / 12, 0.04f, 0.125f, float(alpha)); }
QColor knob_accent() { return QColor::fromHslF(0.0947f, 1.0f, 0.56f, 1.0f); }
QColor knob_halo(Finish finish) { return grey(0, is_dark(finish) ? 0.55 : 0.18); }

void stroke_line(QPainter& painter, const QColor& color, double x1, double y1, double x2, double y2, double width) {
  painter.setPen(plain_pen(color, width));
  painter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

// Layers go from the bottom up: shadow, body, knurl, rim, sheen, turned rings, bevel. The sheen
// covers the face out to q, so rings and bevel must come after it.
void paint_knob_cap(QPainter& painter, const QRectF& bounds) {
  const Geometry g(bounds);
  if (g.q <= 0) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  paint_cap_shadow(painter, g);
  disc(painter, g.c, g.r, paint::vertical_gradient(QRectF(g.c.x() - g.r, g.c.y() - g.r, 2 * g.r, 2 * g.r), grey(0.86),
                                                   grey(0.52)));
  // 48 lines at 7.5 degrees make the full turn; dark and faint ones alternate.
  for (int i = 0; i < 48; ++i) {
    const QPointF from = g.at(g.q, i * 7.5);
    const QPointF to = g.at(g.r, i * 7.5);
    stroke_line(painter, grey(0, i % 2 == 0 ? 0.22 : 0.05), from.x(), from.y(), to.x(), to.y(), 1);
  }
  ring(painter, g.c, g.r, 1, grey(0, 0.4));

  // The knurl strokes left a pen set, which would outline every wedge.
  painter.setPen(Qt::NoPen);
  for (int k = 0; k < kSheenWedges; ++k) {
    // At 3.75 degrees a wedge, a full circle takes 96 of them, so this step and kSheenWedges must
    // change together.
    const double start = k * 3.75 - 20;
    // Each wedge reaches a little into the next, so that no seam shows.
    const QPolygonF wedge{g.c, g.at(g.q, start), g.at(g.q, start + 1.875), g.at(g.q, start + 3.75 + 0.01 / kDegree)};
    painter.setBrush(grey(sheen_lightness(k)));
    painter.drawPolygon(wedge);
  }
  for (const double rho : turned_ring_radii(g.q)) ring(painter, g.c, rho + 0.3, 0.6, grey(0, 0.035));
  for (int j = 0; j < 48; ++j) {
    const double t = (std::sin((j + 0.5) * 7.5 * kDegree) + 1) / 2;  // 0 at the top of the cap, 1 at the bottom
    const QPointF from = g.at(g.q, j * 7.5);
    const QPointF to = g.at(g.q, (j + 1) * 7.5);
    // The edge runs from nearly white at alpha 0.8 at the top to nearly black at alpha 0.3 at the
    // bottom.
    stroke_line(painter, grey(1 - t, 0.8 - 0.5 * t), from.x(), from.y(), to.x(), to.y(), 1);
  }
  painter.restore();
}

// Knob::paintEvent caches this layer and redraws it when its StaticFace differs. If the scale
// comes to use another field of the face, add that field there too, or the old picture stays.
void paint_knob_scale(QPainter& painter, const QRectF& bounds, const KnobFace& face, const KnobInks& inks) {
  const Geometry g(bounds);
  if (g.q <= 0) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  for (const ScaleTick& tick : scale_ticks(face)) {
    const double angle = knob_angle(tick.position);
    const QPointF from = g.at(g.R + tick.inset, angle);
    const QPointF to = g.at(g.R - 0.5, angle);
    stroke_line(painter, scale_ink(tick.alpha), from.x(), from.y(), to.x(), to.y(), tick.width);
  }
  if (shows_default_dot(face)) disc(painter, g.at(g.R - 1.5, knob_angle(face.default_position)), 1.3, scale_ink());
  if (face.modulated) {
    const ModulationArc arc = modulation_arc(face.lo, face.hi);
    // Guards the division below. An arc from 0.2 to 0.6 in 4 segments gives five points: 0.2, 0.3,
    // 0.4, 0.5 and 0.6.
    if (arc.segments > 0) {
      QPolygonF line;
      line.reserve(arc.segments + 1);
      for (int j = 0; j <= arc.segments; ++j)
        line << g.at(g.R - kModulationInset, knob_angle(arc.from + (arc.to - arc.from) * j / arc.segments));
      QColor amber = inks.amber;
      amber.setAlphaF(amber.alphaF() * 0.85f);
      painter.setPen(plain_pen(amber, 1.6));
      painter.setBrush(Qt::NoBrush);
      painter.drawPolyline(line);
    }
  }
  painter.restore();
}

// The reference holds until a later call clears the map, so draw with it at once or copy the
// image. Adding other pictures does not move it.
const QImage& knob_cap_picture(QSize size, qreal ratio) {
  // Few sizes are in use (the inspector's, the simple panel's two); the
  // pictures are dropped together should a window ever cycle through many.
  static std::map<std::pair<std::pair<int, int>, qreal>, QImage> pictures;
  const auto key = std::pair(std::pair(size.width(), size.height()), ratio);
  if (const auto found = pictures.find(key); found != pictures.end()) return found->second;
  if (pictures.size() >= 16) pictures.clear();
  // A 60 by 60 knob at ratio 1.5 gets 90 by 90 pixels; setting the ratio lets the painter go on
  // working in the 60 by 60 units.
  QImage picture(size * ratio, QImage::Format_ARGB32_Premultiplied);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  {
    // The inner scope ends the painter before the picture is moved into the map.
    QPainter painter(&picture);
    paint_knob_cap(painter, QRectF(QPointF(0, 0), QSizeF(size)));
  }
  return pictures.emplace(key, std::move(picture)).first->second;
}

void paint_knob_moving(QPainter& painter, const QRectF& bounds, const KnobFace& face, const KnobInks& inks) {
  const Geometry g(bounds);
  if (g.q <= 0) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);

  // The live dot; its arc is one of the parts that stay put.
  if (face.modulated && std::isfinite(face.live)) {
    // The halo is 0.8 wider than the dot and shows as a rim around it. A live value that is not
    // finite draws no dot.
    const QPointF live = g.at(g.R - kModulationInset, knob_angle(face.live));
    disc(painter, live, 2.9, inks.halo);
    disc(painter, live, 2.1, inks.amber);
  }

  const QColor pointer = face.dragging ? inks.accent : scale_ink();
  const double angle = knob_angle(face.position);
  const QPointF inner = g.at(0.35 * g.q, angle);
  const QPointF outer = g.at(g.r - 0.5, angle);
  stroke_line(painter, pointer, inner.x(), inner.y(), outer.x(), outer.y(), 2.2);
  if (face.focus_visible)
    paint_focus_ring(painter, QRectF(g.c - QPointF(g.R, g.R), QSizeF(2 * g.R, 2 * g.R)), g.R, inks.accent);
  // Rounded ends for the pointer.
  disc(painter, inner, 1.1, pointer);
  // The radius is half the pointer's width of 2.2.
  disc(painter, outer, 1.1, pointer);
  painter.restore();
}

}  // namespace ov_ui::deck
