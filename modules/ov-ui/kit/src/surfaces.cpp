/*
 * Paints the deck's passive surfaces: plates, recessed panels, smoked glass, titled boxes, section
 * headers and grooves. Each set reads the current theme and stores the finish, or the colours made
 * from it, and painting uses only what was stored, so a change of theme shows once set has been
 * called again. The larger surfaces draw through a cached face, which set has to invalidate
 * whenever something drawn into it changes. Text is left to child widgets.
 */
#include "ov_ui/deck/surfaces.h"

#include <QChildEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/paint_geometry.h"
#include "ov_ui/deck/palette.h"
#include "ov_ui/deck/typography.h"

namespace ov_ui::deck::surfaces {

using paint::rgba;
using paint::stroke_border;
using paint::vertical_gradient;

namespace {

// Runs from the lighter shade at the top of bounds to the darker one at the bottom, however tall
// bounds are.
QBrush faceplate_gradient(const QRectF& bounds, Finish finish) {
  return is_dark(finish) ? vertical_gradient(bounds, rgba(0.135, 0.135, 0.142), rgba(0.115, 0.115, 0.122))
                         : vertical_gradient(bounds, rgba(0.772, 0.764, 0.745), rgba(0.706, 0.698, 0.680));
}

// A rim dark at the top and light at the bottom: the surface sits below the
// plate.
QBrush recessed_rim(const QRectF& bounds, double dark_alpha, double light_alpha) {
  return vertical_gradient(bounds, rgba(0, 0, 0, dark_alpha), rgba(1, 1, 1, light_alpha));
}

void fill_rounded(QPainter& painter, const QRectF& bounds, double radius, const QBrush& brush) {
  QPainterPath path;
  paint::rounded_rect(path, bounds, radius);
  painter.fillPath(path, brush);
}

}  // namespace

Faceplate::Faceplate(QWidget* parent) : QWidget(parent) { set(); }

// Only a change of finish drops the cached face. The hole is cut by clipping at paint time, so a
// new one needs no more than an update.
void Faceplate::set(paint::HoleSource hole) {
  const Finish finish = Theme::current();
  if (finish != finish_) face_.invalidate();
  finish_ = finish;
  hole_ = std::move(hole);
  update();
}

void Faceplate::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRectF bounds = rect();
  std::optional<paint::Rect> hole;
  // The source is asked at each paint and may answer with nothing. Its rectangle is in window
  // coordinates: for a plate at (20, 30) in the window, a hole at (120, 80) starts at (100, 50) on
  // the plate. Only the corner is mapped; the size carries over.
  if (hole_) {
    if (const auto in_window = hole_()) {
      const QPointF origin = mapFrom(window(), in_window->topLeft());
      hole = paint::Rect{origin.x(), origin.y(), in_window->width(), in_window->height()};
    }
  }
  const auto bands = paint::faceplate_bands({0, 0, bounds.width(), bounds.height()}, hole);
  // With no band left nothing of the plate shows, so the face need not be drawn.
  if (bands.empty()) return;
  // The cached face covers the whole plate, so the texture runs on across
  // the hole; only the bands around it are shown.
  QPainterPath shown;
  for (const paint::Rect& band : bands) shown.addRect(QRectF(band.x, band.y, band.width, band.height));
  painter.setClipPath(shown);
  face_.draw(painter, *this, [&](QPainter& face) { paint::paint_faceplate(face, bounds, is_dark(finish_)); });
}

InsetPanel::InsetPanel(QWidget* parent) : InsetPanel(Props{}, parent) {}

InsetPanel::InsetPanel(Props props, QWidget* parent) : QWidget(parent) { set(props); }

void InsetPanel::set(Props props) {
  // Views set their surfaces on every render: one set as it was keeps its
  // drawn face and is not drawn again.
  if (props == props_ && finish_ == Theme::current()) return;
  props_ = props;
  finish_ = Theme::current();
  face_.invalidate();
  update();
}

void InsetPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  face_.draw(painter, *this, [this](QPainter& face) {
    const QRectF bounds = rect();
    // On a dark finish the shadow at the top carries the rim, 0.55 against 0.09; on a light one
    // the highlight at the bottom does, 0.55 against 0.18. The dark fill is translucent, so what
    // lies behind the panel tints it.
    const bool dark = is_dark(finish_);
    fill_rounded(face, bounds, props_.radius, dark ? rgba(0.035, 0.036, 0.042, 0.6) : rgba(0.80, 0.79, 0.77));
    stroke_border(face, bounds, props_.radius, 1,
                  dark ? recessed_rim(bounds, 0.55, 0.09) : recessed_rim(bounds, 0.18, 0.55));
  });
}

SmokedGlass::SmokedGlass(QWidget* parent) : SmokedGlass(Props{}, parent) {}

SmokedGlass::SmokedGlass(Props props, QWidget* parent) : QWidget(parent) {
  // The same margin that glass_rect takes off, so a layout inside keeps to the glass. It has to
  // leave room for the lip, which reaches 1.5 beyond the glass.
  setContentsMargins(kLipMargin, kLipMargin, kLipMargin, kLipMargin);
  set(props);
}

void SmokedGlass::set(Props props) {
  // Views set their surfaces on every render: one set as it was keeps its
  // drawn face and is not drawn again.
  if (props == props_ && finish_ == Theme::current()) return;
  props_ = props;
  finish_ = Theme::current();
  face_.invalidate();
  update();
}

QRectF SmokedGlass::glass_rect() const {
  return QRectF(rect()).adjusted(kLipMargin, kLipMargin, -kLipMargin, -kLipMargin);
}

void SmokedGlass::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  face_.draw(painter, *this, [this](QPainter& face) {
    const QRectF glass = glass_rect();
    const double radius = props_.radius;
    // A glass of 100 by 60 has a lip of 103 by 63. Its radius grows by the same 1.5, which keeps
    // the two corner curves concentric.
    const QRectF lip = glass.adjusted(-1.5, -1.5, 1.5, 1.5);
    const QBrush lip_paint = is_dark(finish_) ? recessed_rim(lip, 0.6, 0.09) : recessed_rim(lip, 0.28, 0.55);
    if (props_.frame_only) {
      // Only the lip, in the four bands just outside the glass.
      QPainterPath bands;
      // The upper and lower bands take in the corners and the side bands only the height of the
      // glass, so none overlap. A path fills by the odd-even rule unless told otherwise, and a
      // part covered twice would drop out of the clip. The clip also keeps the lip's curve off the
      // glass where a large radius would carry it inside.
      bands.addRect(QRectF(glass.left() - 1.5, glass.top() - 1.5, glass.width() + 3, 1.5));
      bands.addRect(QRectF(glass.left() - 1.5, glass.bottom(), glass.width() + 3, 1.5));
      bands.addRect(QRectF(glass.left() - 1.5, glass.top(), 1.5, glass.height()));
      bands.addRect(QRectF(glass.right(), glass.top(), 1.5, glass.height()));
      face.setClipPath(bands);
      stroke_border(face, lip, radius + 1.5, 1, lip_paint);
      return;
    }
    fill_rounded(face, glass, radius, vertical_gradient(glass, rgba(0.05, 0.06, 0.075), rgba(0.02, 0.025, 0.035)));
    stroke_border(face, glass, radius, 1, rgba(0, 0, 0, 0.8));
    // The reflection fades out at half the height; the lower half is clear.
    const QRectF upper(glass.left(), glass.top(), glass.width(), glass.height() / 2);
    // The fill keeps the outline of the whole glass while its gradient spans the upper half: on a
    // glass 60 high, white falls from 0.07 at the top to 0 at 30.
    fill_rounded(face, glass, radius, vertical_gradient(upper, rgba(1, 1, 1, 0.07), rgba(1, 1, 1, 0)));
    stroke_border(face, lip, radius + 1.5, 1, lip_paint);
  });
}

// The title and optional note, set into the top edge of the box. No layout holds this widget:
// PrintedBox sizes, places and raises it by hand.
class PrintedBox::TitlePlate final : public QWidget {
 public:
  explicit TitlePlate(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(6);
    title_ = new DeckText(this);
    note_ = new DeckText(this);
    row->addWidget(title_, 0, Qt::AlignVCenter);
    row->addWidget(note_, 0, Qt::AlignVCenter);
  }

  void set(const Props& props, Finish finish) {
    finish_ = finish;
    const bool dark = is_dark(finish);
    title_->set({props.title.toUpper(), DeckFont{8.5f, 650, 115, false}, legend_ink(finish), 1.8f, 1, std::nullopt});
    note_->setVisible(props.note.has_value());
    if (props.note) {
      note_->set({*props.note, DeckFont{9.5f, 400, 100, false}, dark ? rgba(0.60, 0.60, 0.59) : rgba(0.26, 0.25, 0.235),
                  0, 1, std::nullopt});
    }
    update();
  }

 protected:
  // The faceplate's gradient hides the outline behind the title.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), faceplate_gradient(rect(), finish_));
  }

 private:
  DeckText* title_;
  DeckText* note_;
  Finish finish_ = Finish::Silver;
};

PrintedBox::PrintedBox(Props props, QWidget* parent) : QWidget(parent) {
  // The outline starts kTitleOverhang below the widget's top, so the contents keep 16 from it
  // there and 10 on the other sides.
  setContentsMargins(10, kTitleOverhang + 16, 10, 10);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  plate_ = new TitlePlate(this);
  set(std::move(props));
}

void PrintedBox::set(Props props) {
  props_ = std::move(props);
  finish_ = Theme::current();
  plate_->set(props_, finish_);
  // Has to follow the new text, since sizeHint reads the plate's width.
  plate_->adjustSize();
  plate_->move(10, 0);
  plate_->raise();
  face_.invalidate();
  update();
}

QSize PrintedBox::sizeHint() const {
  // Wide enough for the title plate.
  const QSize content = QWidget::sizeHint();
  // The layout knows nothing of the plate, so its width is added here with 10 on each side:
  // contents of 120 under a plate of 150 give 170.
  return {std::max(content.width(), 10 + plate_->width() + 10), content.height()};
}

// The plate's own arrival comes through here too, while the constructor has yet to assign plate_.
// It must be null until then, which is what the test relies on.
void PrintedBox::childEvent(QChildEvent* event) {
  QWidget::childEvent(event);
  // The plate stays over everything the caller adds.
  if (event->added() && plate_ && event->child() != plate_) plate_->raise();
}

void PrintedBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  face_.draw(painter, *this, [this](QPainter& face) {
    stroke_border(face, QRectF(rect()).adjusted(0, kTitleOverhang, 0, 0), 5, 1, printed_line(finish_, 0.55));
  });
}

// A line one pixel high that asks for no width of its own; its stretch in the header's row gives
// it what title and note leave over.
class SectionHeader::Rule final : public QWidget {
 public:
  explicit Rule(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setMinimumWidth(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  void set(const QColor& color) {
    color_ = color;
    update();
  }
  QSize sizeHint() const override { return {0, 1}; }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_); }

 private:
  QColor color_;
};

// On the faceplate the colours follow the finish and lit has no effect. Elsewhere the finish has
// none, and lit changes the title alone.
SectionHeader::Colors SectionHeader::colors(const Props& props, Finish finish) {
  if (props.on_faceplate) {
    const bool dark = is_dark(finish);
    return {legend_ink(finish), printed_line(finish, 0.4), dark ? rgba(0.60, 0.60, 0.59) : rgba(0.26, 0.25, 0.235)};
  }
  return {props.lit ? display_cyan() : rgba(0.62, 0.64, 0.67), rgba(1, 1, 1, 0.08), rgba(0.52, 0.54, 0.57)};
}

SectionHeader::SectionHeader(Props props, QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  title_ = new DeckText(this);
  rule_ = new Rule(this);
  note_ = new DeckText(this);
  // A fixed width holds both texts at their size hints, so that spare width goes to the rule.
  for (DeckText* text : {title_, note_}) text->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  row->addWidget(title_, 0, Qt::AlignVCenter);
  row->addWidget(rule_, 1, Qt::AlignVCenter);
  row->addWidget(note_, 0, Qt::AlignVCenter);
  set(std::move(props));
}

void SectionHeader::set(Props props) {
  const Colors colors = SectionHeader::colors(props, Theme::current());
  title_->set({props.title.toUpper(), DeckFont{8.5f, 650, 115, false}, colors.title, 1.8f, 1, std::nullopt});
  rule_->set(colors.rule);
  note_->setVisible(props.note.has_value());
  if (props.note) note_->set({*props.note, DeckFont{10, 400, 100, false}, colors.note, 0, 1, std::nullopt});
}

Groove::Groove(QWidget* parent) : Groove(Props{}, parent) {}

Groove::Groove(Props props, QWidget* parent) : QWidget(parent) { set(props); }

void Groove::set(Props props) {
  // Compared before the stored values are overwritten. The size limits below are applied either
  // way; only the repaint is spared.
  const bool same = props == props_ && finish_ == Theme::current();
  props_ = props;
  finish_ = Theme::current();
  // Each branch also lifts the limit the other one sets. A groove turned from vertical to
  // horizontal would otherwise keep its fixed width and end up 2 by 2.
  if (props_.vertical) {
    setFixedWidth(2);
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  } else {
    setFixedHeight(2);
    setMinimumWidth(0);
    setMaximumWidth(QWIDGETSIZE_MAX);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  if (!same) update();
}

void Groove::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const bool dark = is_dark(finish_);
  // Two lines of one pixel fill the groove's width of 2, shadow above or at the left and light
  // beside it, so that it looks cut into the plate.
  const QColor shadow = rgba(0, 0, 0, dark ? 0.55 : 0.18);
  const QColor light = rgba(1, 1, 1, dark ? 0.09 : 0.44);
  if (props_.vertical) {
    painter.fillRect(QRectF(0, 0, 1, height()), shadow);
    painter.fillRect(QRectF(1, 0, 1, height()), light);
  } else {
    painter.fillRect(QRectF(0, 0, width(), 1), shadow);
    painter.fillRect(QRectF(0, 1, width(), 1), light);
  }
}

}  // namespace ov_ui::deck::surfaces
