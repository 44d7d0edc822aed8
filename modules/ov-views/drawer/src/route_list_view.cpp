/*
 * Paints the list of modulators by hand, row by row, in a single paintEvent. A running y steps
 * down the visible rows and a running x steps across each one, from the on/off key through source,
 * amount and destination to the menu key. Waves, responses and sliders arrive from the graphics
 * functions as lists of primitives, which the local paint function replays through QPainter.
 * Everything shown is read from the DrawerState and its model during the paint, and sizeHint has
 * to use the same row pitch as the loop.
 */
#include "ov_views/shell/modulation/route_list_view.h"

#include <QPainter>
#include <QPainterPath>

#include "ov_model/model/model.h"
#include "ov_ui/deck/font.h"
#include "ov_ui/deck/palette.h"
#include "ov_ui/deck/typography.h"
#include "ov_views/shell/modulation/drawer_state.h"
#include "ov_views/shell/modulation/graphics.h"
#include "ov_views/shell/modulation/sound_status.h"

namespace ov_views::shell::modulation {
namespace {

using ov_ui::deck::Finish;

// QColor::fromHslF takes each part from 0 to 1, the hue too, so a hue of 0.6 means 216 degrees.
QColor color(const graphics::Hsla& c) { return QColor::fromHslF(c.h, c.s, c.l, c.a); }

// Primitives are drawn in list order, later ones on top. The painter's pen and brush are left
// changed, so callers set their own before they draw again.
void paint(QPainter& p, const graphics::Picture& picture) {
  for (const auto& prim : picture) {
    switch (prim.kind) {
      case graphics::Primitive::Kind::Quad: {
        const QRectF r(prim.quad.x, prim.quad.y, prim.quad.w, prim.quad.h);
        p.setPen(Qt::NoPen);
        p.setBrush(color(prim.color));
        if (prim.radius > 0) p.drawRoundedRect(r, prim.radius, prim.radius);
        else p.drawRect(r);
        break;
      }
      case graphics::Primitive::Kind::Polyline: {
        QPolygonF line;
        for (const auto& pt : prim.points) line << QPointF(pt.x, pt.y);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(color(prim.color), prim.stroke));
        p.drawPolyline(line);
        break;
      }
      case graphics::Primitive::Kind::Area: {
        // Without points there is no front or back to read, so an empty area has to be skipped.
        if (prim.points.empty()) break;
        // The outline starts on the base line under the first point and comes back down under the
        // last. Points (0,5) and (10,2) with bottom 20 give (0,20), (0,5), (10,2), (10,20), then
        // close.
        QPainterPath path(QPointF(prim.points.front().x, prim.bottom));
        for (const auto& pt : prim.points) path.lineTo(pt.x, pt.y);
        path.lineTo(prim.points.back().x, prim.bottom);
        path.closeSubpath();
        p.fillPath(path, color(prim.color));
        break;
      }
    }
  }
}

QFont deck(float size, std::uint16_t weight = 500, std::uint16_t width = 100) {
  return ov_ui::deck::DeckFont{size, weight, width, false}.font();
}

// A smoked-glass chip: dark glass with a faint rim.
void glass(QPainter& p, const QRectF& r) {
  p.setPen(QPen(QColor::fromHslF(0.6, 0.05, 0.3, 0.6), 1));
  p.setBrush(QColor::fromHslF(0.633333, 0.090909, 0.0825, 0.92));
  // The inset of half a pixel puts the middle of the 1 px pen on pixel centres and keeps the whole
  // rim inside r.
  p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

// Drawing text at a point places its baseline there, so y is the foot of the letters and not their
// top.
void legend(QPainter& p, Finish finish, double x, double y, const QString& text) {
  p.setFont(deck(9, 650, 115));
  p.setPen(ov_ui::deck::legend_ink(finish));
  p.drawText(QPointF(x, y), text);
}

}  // namespace

RouteListView::RouteListView(DrawerState& state, QWidget* parent) : QWidget(parent), state_(state) {
  setObjectName("modulation/routes");
}

// The height follows the loop in paintEvent: a 6 px start, then kRowHeight + 6 for each row, and 6
// px more at the end. Three rows give 30 + 3 * kRowHeight. An empty list still asks for the height
// of one row.
QSize RouteListView::sizeHint() const {
  const int rows = static_cast<int>(state_.visible_rows().size());
  return {kWidth, 12 + std::max(rows, 1) * (kRowHeight + 6)};
}

void RouteListView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Finish finish = ov_ui::deck::Theme::current();
  const bool dark = ov_ui::deck::is_dark(finish);
  p.fillRect(rect(), dark ? QColor::fromHslF(0.6, 0.06, 0.13) : QColor::fromHslF(0.1, 0.05, 0.80));
  const auto& model = state_.port().model();
  const auto selected = state_.selected_row();
  double clock = 0;  // a clock error counts as time 0
  // The host may be absent and its clock may fail. The time is read once before the loop, so all
  // rows show the same moment.
  if (model.host)
    if (auto seconds = model.host->clock_seconds()) clock = seconds.value();
  // No transport and a rate of 0 or less both fall back to 30, so the wave pictures never get a
  // zero frame rate.
  const double fps = model.transport && model.transport->frame_rate > 0 ? model.transport->frame_rate : 30;
  double y = 6;
  for (const auto& route : state_.visible_rows()) {
    const QRectF row(6, y, width() - 12, kRowHeight);
    // Both parts must match, since a global route and a look route can have the same slot number.
    const bool is_selected = selected && selected->slot == route.slot && selected->global == route.global;
    // The key cap of the row, pressed in while selected.
    p.setPen(QPen(ov_ui::deck::printed_line(finish, 0.6), 1));
    p.setBrush(is_selected ? (dark ? QColor::fromHslF(0.6, 0.06, 0.2) : QColor::fromHslF(0.1, 0.05, 0.70))
                           : (dark ? QColor::fromHslF(0.6, 0.06, 0.17) : QColor::fromHslF(0.1, 0.05, 0.88)));
    p.drawRoundedRect(row, 6, 6);
    if (is_selected) {
      p.setPen(QPen(ov_ui::deck::amber(), 2));
      p.drawLine(QPointF(row.left() + 3, row.top() + 8), QPointF(row.left() + 3, row.bottom() - 8));
    }
    // The on/off key.
    const QRectF power(row.left() + 12, row.center().y() - 11, 22, 22);
    p.setPen(QPen(ov_ui::deck::printed_line(finish), 1));
    p.setBrush(dark ? QColor::fromHslF(0.6, 0.05, 0.24) : QColor::fromHslF(0.1, 0.04, 0.94));
    p.drawRoundedRect(power, 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(route.enabled ? ov_ui::deck::indicator_green() : QColor::fromHslF(0.6, 0.05, 0.4));
    p.drawEllipse(power.center(), 3.25, 3.25);

    // The fade of a bypassed route covers only what is drawn up to the restore below. The on/off
    // key is painted before it and the menu key after it, so both keep full strength.
    p.save();
    if (!route.enabled) p.setOpacity(0.55);
    const double top = row.top() + 14;
    // SOURCE: chip and live reading.
    double x = power.right() + 14;
    legend(p, finish, x, top, "SOURCE");
    // The columns have fixed places. From a row edge at 6 the chip runs from 54 to 234 and the
    // reading from 240 to 322, the amount starts at 352 and the destination at 574.
    const QRectF chip(x, top + 6, 180, 32);
    glass(p, chip);
    p.setFont(deck(11, 500));
    p.setPen(ov_ui::deck::display_cyan());
    // The 20 px on the right keep the name clear of the small triangle drawn next.
    p.drawText(chip.adjusted(10, 0, -20, 0), Qt::AlignVCenter | Qt::AlignLeft, QString::fromStdString(route.source));
    p.setPen(QColor::fromHslF(0, 0, 0.7));
    p.drawText(chip.adjusted(0, 0, -8, 0), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("\u25BE"));
    const QRectF reading(chip.right() + 6, chip.top(), 82, 32);
    glass(p, reading);
    // The picture is 22 px high with 5 px of glass above and below, which fills the 32 px of the
    // chip.
    const graphics::Bounds rb{reading.left() + 4, reading.top() + 5, reading.width() - 8, 22};
    if (route.sound()) {
      // The values are taken as they stand in the state; unlike RouteRow::render_reading, this
      // paint does not sample first.
      auto& readings = state_.readings({route.slot, route.global});
      const auto sound = readings.sound.values();
      const auto response = readings.response.values();
      const auto reason = rack::quiet_reason(model, route.listen,
                                             round_setting(Slot{&model, route.slot, route.global}.value("TempoSource")),
                                             sound, response);
      paint(p, graphics::response_scope(rb, response, reason, reason.has_value()));
      // Any other reason is printed over the trace; for "SILENT" the picture stands alone.
      if (reason && *reason != "SILENT") {
        p.setFont(deck(7, 650, 115));
        p.setPen(color(graphics::with_alpha(graphics::kSignal, 0.8)));
        p.drawText(reading, Qt::AlignCenter, QString::fromUtf8(reason->data(), static_cast<int>(reason->size())));
      }
    } else {
      paint(p, graphics::scope(rb, clock, fps, route.slot, wave(Slot{&model, route.slot, route.global})));
    }
    x = reading.right() + 8;
    p.setFont(deck(12, 500));
    p.setPen(ov_ui::deck::deck_soft_ink(finish));
    p.drawText(QRectF(x, chip.top(), 16, 32), Qt::AlignCenter, QStringLiteral("\u2192"));
    x += 22;
    // AMOUNT: slider and value.
    legend(p, finish, x, top, "AMOUNT");
    // One knob supplies both the slider's position and the printed value, so the two cannot
    // disagree.
    const auto knob = rack::amount_knob(Slot{&model, route.slot, route.global});
    paint(p, graphics::amount_slider({x, chip.top() + 4, 120, 24}, slider::fraction(knob), dark));
    p.setFont(deck(10.5, 500, 100));
    p.setPen(ov_ui::deck::deck_ink(finish));
    p.drawText(QRectF(x + 124, chip.top(), 70, 32), Qt::AlignVCenter | Qt::AlignLeft,
               QString::fromStdString(knob.value_text));
    x += 200;
    p.setFont(deck(12, 500));
    p.setPen(ov_ui::deck::deck_soft_ink(finish));
    p.drawText(QRectF(x, chip.top(), 16, 32), Qt::AlignCenter, QStringLiteral("\u2192"));
    x += 22;
    // DESTINATION.
    legend(p, finish, x, top, "DESTINATION");
    // The destination takes what is left, ending 8 px before the menu key. With the places above
    // that is the widget's width less 620, so a narrower view has no room for it.
    const QRectF target(x, chip.top(), row.right() - 40 - x, 32);
    glass(p, target);
    if (route.target) {
      p.setFont(deck(10.5, 500));
      p.setPen(ov_ui::deck::display_cyan());
      // Two lines share the 32 px: the name stands in 2 to 17, the second line in 16 to 31.
      p.drawText(target.adjusted(10, 2, -20, -15), Qt::AlignVCenter | Qt::AlignLeft,
                 QString::fromStdString(*route.target));
      p.setFont(deck(9, 400));
      p.setPen(QColor::fromHslF(0, 0, 0.75));
      // The sweep is preferred, then the plain value, and with neither the line stays blank.
      p.drawText(target.adjusted(10, 16, -20, -1), Qt::AlignVCenter | Qt::AlignLeft,
                 QString::fromStdString(route.sweep.value_or(route.value.value_or(""))));
    } else {
      p.setFont(deck(10.5, 400));
      p.setPen(QColor::fromHslF(0, 0, 0.75));
      p.drawText(target.adjusted(10, 0, -20, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Choose a control"));
    }
    p.setPen(QColor::fromHslF(0, 0, 0.7));
    p.drawText(target.adjusted(0, 0, -8, 0), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("\u25BE"));
    p.restore();
    // The menu key.
    const QRectF menu(row.right() - 32, row.center().y() - 11, 22, 22);
    p.setPen(QPen(ov_ui::deck::printed_line(finish), 1));
    p.setBrush(dark ? QColor::fromHslF(0.6, 0.05, 0.24) : QColor::fromHslF(0.1, 0.04, 0.94));
    p.drawRoundedRect(menu, 4, 4);
    p.setPen(ov_ui::deck::legend_ink(finish));
    p.setFont(deck(11, 650));
    p.drawText(menu, Qt::AlignCenter, QStringLiteral("\u22EF"));
    // This step has to stay equal to the pitch in sizeHint, or the last rows would be cut off or
    // leave a gap.
    y += kRowHeight + 6;
  }
}

}  // namespace ov_views::shell::modulation
