/*
 * Lets the user change the library's width by dragging a narrow strip or through an accessibility
 * slider. A press on the strip records where the drag began, an application-wide event filter
 * follows the pointer from there, and both ways end in resize_to, which writes a preference. The
 * drag state is reached through props_.drag, so set must have supplied it before a press has any
 * effect.
 */
#include "ov_views/shell/library/resize_groove.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ov_model/model/intent.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/library/chrome_rules.h"
#include "ov_views/shell/theme/theme.h"

namespace ov_views::shell::library {

ResizeGroove::ResizeGroove(QWidget* parent) : QWidget(parent) {
  setFixedWidth(8);
  setCursor(Qt::SizeHorCursor);
  setAttribute(Qt::WA_Hover);
  auto* layout = new QVBoxLayout(this);
  // Of the 8 px that can be grabbed, the margins leave 2 in the middle for the visible groove.
  layout->setContentsMargins(3, 0, 3, 0);
  layout->addWidget(new ov_ui::deck::surfaces::Groove({true}, this));
  tip_ = theme::help(this, QStringLiteral("Drag to resize the looks library"));
  // A screen reader's width is a drag that ends there at once.
  set_value_ = ov_ui::a11y::on_set_value(*this, [this](double width) {
    // NaN is refused because clamp would let it through: its comparisons are all false.
    if (!std::isnan(width)) resize_to(std::clamp(width, kLibraryMinWidth, kLibraryMaxWidth));
  });
}

ResizeGroove::~ResizeGroove() { qApp->removeEventFilter(this); }

void ResizeGroove::set(Props props) {
  // Only the grip's ink is drawn from the props: renders come many times a
  // second while a movie plays.
  const bool redraw = props.dark != props_.dark;
  props_ = std::move(props);
  ov_ui::a11y::render_anew(*this);
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Slider;
  node.label = "Resize library";
  node.range = ov_ui::a11y::A11yRange{props_.width, kLibraryMinWidth, kLibraryMaxWidth, 0};
  node.apply(*this, "library/resize-groove");
  // The handlers watch every move of the window while the groove is shown.
  qApp->removeEventFilter(this);
  // Qt runs the filter installed last first, so each render puts the groove ahead of filters added
  // since.
  qApp->installEventFilter(this);
  if (redraw) update();
}

void ResizeGroove::paintEvent(QPaintEvent*) {
  if (!hovered_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  using ov_ui::deck::paint::hsla;
  painter.setBrush(props_.dark ? hsla(0.1250, 0.0294, 0.6600, 0.6) : hsla(0.0833, 0.0385, 0.2600, 0.6));
  const double middle = height() / 2.0;
  // Three marks, 11 px apart and centred: at a height of 400 they start at 185, 196 and 207.
  for (int i = -1; i <= 1; ++i) painter.drawRoundedRect(QRectF(3, middle - 4 + i * 11, 2, 8), 1, 1);
}

void ResizeGroove::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void ResizeGroove::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

void ResizeGroove::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !props_.drag) return;
  // Window coordinates are used because the groove itself may move while the width changes. Start
  // point and start width stay fixed for the whole drag, so each move is reckoned from them and
  // errors do not add up.
  props_.drag() = GrooveDrag{float(mapTo(window(), event->position()).x()), props_.width};
}

// Only watches: it returns false throughout, so the events still reach their widgets. Other
// windows are skipped, since their positions have another origin.
bool ResizeGroove::eventFilter(QObject* watched, QEvent* event) {
  if (!props_.drag || !watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != window())
    return false;
  if (event->type() == QEvent::MouseButtonRelease) {
    props_.drag().reset();
  } else if (event->type() == QEvent::MouseMove) {
    const auto* move = static_cast<QMouseEvent*>(event);
    moved(float(move->scenePosition().x()), move->buttons() & Qt::LeftButton);
  }
  return false;
}

void ResizeGroove::moved(float window_x, bool left_held) {
  auto& drag = props_.drag();
  // A release no handler saw ends the drag at the next move.
  if (!left_held) return drag.reset();
  if (!drag) return;
  resize_to(dragged_width(drag->start_width, drag->start_x, window_x));
}

// Sends the width on as given, with no limits applied here, and does nothing without a host or
// while a modal is up. No layout is changed directly.
void ResizeGroove::resize_to(double width) {
  if (!props_.model_host || props_.model_host->modal_up()) return;
  props_.model_host->dispatch_system(ov_model::intent::General{ov_model::intent::general::SetPreference{
      ov_prefs::Key::libraryWidth, ov_prefs::PrefValue::of_double(width)}});
}

}  // namespace ov_views::shell::library
