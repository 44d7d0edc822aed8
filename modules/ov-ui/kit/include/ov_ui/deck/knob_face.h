// A knob's face, painted: a printed scale round a machined metal cap with a
// knurled edge, a conic sheen and turned rings, a bevel, the pointer, and
// for a modulated parameter an amber arc with a live dot. The parts that
// stay put are painted apart from those that move, so that a knob can keep
// the first as a picture.
#pragma once

#include <QColor>
#include <QSize>

#include "ov_ui/deck/font.h"
#include "ov_ui/deck/knob_face_geometry.h"

class QImage;
class QPainter;
class QRectF;

namespace ov_ui::deck {

// Printed ticks, the default dot and the pointer at rest.
QColor scale_ink(double alpha = 1);
// The knob's accent (pointer while dragging, focus ring) in every view,
// and the modulation's arc and live dot.
QColor knob_accent();
// The ring round the live dot, darker on the black finish.
QColor knob_halo(Finish finish);

// The colours a face is painted in besides its fixed ones.
struct KnobInks {
  QColor accent = knob_accent();
  QColor amber = knob_accent();
  QColor halo = knob_halo(Finish::Silver);
};

// One straight stroke with plain ends.
void stroke_line(QPainter& painter, const QColor& color, double x1, double y1, double x2, double y2, double width);

// `bounds` is the knob's whole box (the cap's size + 18 square). A face is
// painted in three parts, each over the one before; they do not overlap,
// except that the scale lies on the cap's shadow. The cap: its shadow, and
// the cap with its knurl, rim, sheen, rings and bevel, the same on every
// knob of a size.
void paint_knob_cap(QPainter& painter, const QRectF& bounds);
// The cap of a knob of `size` (its whole box), painted once per size and
// pixel ratio. UI thread only.
const QImage& knob_cap_picture(QSize size, qreal ratio);
// The printed scale, the default dot and the modulation's arc (a
// translucent stroke costs too much to draw every frame).
void paint_knob_scale(QPainter& painter, const QRectF& bounds, const KnobFace& face, const KnobInks& inks);
// The moving parts, over the static ones: the modulation's live dot,
// pointer, focus ring.
void paint_knob_moving(QPainter& painter, const QRectF& bounds, const KnobFace& face, const KnobInks& inks);

}  // namespace ov_ui::deck
