/*
 * Hosts what lies over the engine's picture and turns mouse, wheel and pinch input on it into
 * calls on the deck. set() stores the props and creates or drops the optional layers, then place()
 * sizes and stacks them; a resize runs place() again from the stored props. Each paint reports the
 * area's place in the window to the deck. Pointer positions are converted to window coordinates
 * before they leave this class.
 */
#include "picture_area.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_views/shell/deck.h"
#include "ov_views/shell/monitor/recording_overlays.h"
#include "ov_views/shell/monitor/viewer.h"
#include "picture_overlays.h"

namespace ov_views::shell::monitor {
namespace {

using ov_ui::deck::DeckText;

// A wheel notch is 120 eighths of a degree.
constexpr double kNotch = 120;

// With the preview in the other window the area shows the main window's
// surround, and the note in the deck's own ink.
const QColor kEmptySurround = QColor::fromRgbF(0.043f, 0.034f, 0.027f);
const QColor kNoteInk = QColor::fromHslF(210.0f / 360, 0.111f, 0.91f);

}  // namespace

PictureArea::PictureArea(Deck& deck, QWidget* parent) : QWidget(parent), deck_(deck), scope_(this) {
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = "Picture";
  node.apply(*this, "monitor/picture");
  // Without tracking, Qt sends moves only while a button is down, and a plain hover would neither
  // wake the viewer's chrome nor reach drag_to().
  setMouseTracking(true);
  setAttribute(Qt::WA_AcceptTouchEvents);
  setMinimumSize(0, 0);
  // A viewer gets the chrome and any other deck the recording overlays, so place() tests each
  // pointer before using it.
  if (deck.viewer()) {
    chrome_ = new viewer::ViewerChrome(deck.model_host(), viewer::ViewerLifetime::desktop(), this);
  } else {
    overlays_ = new recording::RecordingOverlays(
        deck.model_host(),
        [&deck](const recording::DeckEvent& event) {
          using Kind = recording::DeckEvent::Kind;
          RecordingDeckEvent asked;
          // Whatever is neither Cancel nor Done becomes ShowInFolder, so a kind added to the
          // overlay's events needs its own case here.
          asked.kind = event.kind == Kind::Cancel ? RecordingDeckEvent::Kind::Cancel
                       : event.kind == Kind::Done ? RecordingDeckEvent::Kind::Done
                                                  : RecordingDeckEvent::Kind::ShowInFolder;
          asked.path = event.path;
          deck.recording_event(asked);
        },
        this);
  }
}

PictureArea::~PictureArea() = default;

void PictureArea::set(const PictureProps& props) {
  // Kept because resizeEvent() calls place() without props; the widget pointers in it are used
  // again then.
  props_ = props;
  setCursor(props.panning ? Qt::ClosedHandCursor : Qt::ArrowCursor);
  scope_.begin();
  if (props.picture_elsewhere) {
    auto& note = scope_.child<DeckText>("monitor/picture-only");
    note.set(DeckText::Props{QStringLiteral("Showing picture only"), ov_ui::deck::DeckFont{12, 400, 100, false},
                             kNoteInk, 0, 1, std::nullopt});
    note.setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  if (props.zoom) scope_.child<ZoomReadout>("monitor/zoom-readout", deck_).set(*props.zoom);
  if (props.wipe) scope_.child<WipeLayer>("monitor/wipe", deck_);
  scope_.end();
  // The deck's own children: they stay the deck's, only shown here.
  for (QWidget* kept : {props.no_signal, props.mode_hint}) {
    if (kept == nullptr) continue;
    // Reparenting hides a widget in Qt, so it is done only when the parent really differs, and the
    // card is shown again further down.
    if (kept->parentWidget() != this) kept->setParent(this);
  }
  // A card no longer given goes.
  if (shown_card_ && shown_card_ != props.no_signal) shown_card_->hide();
  shown_card_ = props.no_signal;
  if (props.no_signal) props.no_signal->show();
  // Comes last, since it looks up the layers the scope has just made and sizes the cards that were
  // just taken in.
  place();
}

// The order of the raise() calls is the stacking order: chrome, zoom readout, wipe, recording
// overlays, and the mode hint on top. A new layer has to be put at the right point in this
// sequence.
void PictureArea::place() {
  if (chrome_) {
    chrome_->setGeometry(rect());
    chrome_->show();
    chrome_->raise();
  }
  if (auto* note = scope_.find("monitor/picture-only")) {
    // The size must be settled before the note is centred: a note 120 wide in an area of 800 lands
    // at x = 340.
    note->adjustSize();
    note->move((width() - note->width()) / 2, (height() - note->height()) / 2);
    note->show();
  }
  for (QWidget* cover : {props_.no_signal, props_.mode_hint})
    if (cover != nullptr) cover->setGeometry(rect());
  if (auto* readout = static_cast<ZoomReadout*>(scope_.find("monitor/zoom-readout"))) {
    readout->adjustSize();
    readout->move(width() - ZoomReadout::kInset - readout->width(),
                  height() - ZoomReadout::kInset - readout->height());
    readout->show();
    readout->raise();
  }
  // Both the widget and its props are needed, because the props are dereferenced below.
  if (auto* wipe = static_cast<WipeLayer*>(scope_.find("monitor/wipe")); wipe && props_.wipe) {
    wipe->setGeometry(rect());
    wipe->set(*props_.wipe);
    wipe->show();
    wipe->raise();
  }
  if (overlays_) {
    overlays_->setGeometry(rect());
    overlays_->show();
    overlays_->raise();
  }
  if (props_.mode_hint != nullptr) props_.mode_hint->raise();
}

void PictureArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void PictureArea::paintEvent(QPaintEvent*) {
  // The engine's picture shows through; the paint is when the area's final
  // place is known.
  if (props_.picture_elsewhere) QPainter(this).fillRect(rect(), kEmptySurround);
  // Reported on each paint, even with the preview in the other window. The rectangle is in the
  // window's logical pixels, with the device pixel ratio beside it.
  deck_.picture_painted(QRectF(mapTo(window(), QPoint(0, 0)), QSizeF(size())), devicePixelRatioF());
}

void PictureArea::mousePressEvent(QMouseEvent* event) {
  const QPointF at = in_window(*this, event->position());
  if (event->button() == Qt::RightButton) return deck_.open_preview_menu(at);
  // Other buttons are ignored so that Qt passes them on to the parent widget.
  if (event->button() != Qt::LeftButton) return event->ignore();
  deck_.begin_pan(at);
}

// Qt's default handler would treat the second press as an ordinary one and begin a pan; this one
// doesn't. A double click therefore runs begin_pan, end_drags, toggle_viewer and, on the last
// release, end_drags again.
void PictureArea::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return event->ignore();
  deck_.setFocus(Qt::MouseFocusReason);
  deck_.toggle_viewer();
}

void PictureArea::mouseMoveEvent(QMouseEvent* event) {
  if (chrome_) chrome_->wake();
  // Moves without the left button are passed on too, with false, so the deck also hears of plain
  // hovering.
  deck_.drag_to(in_window(*this, event->position()), bool(event->buttons() & Qt::LeftButton));
}

void PictureArea::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) deck_.end_drags(true);
}

void PictureArea::wheelEvent(QWheelEvent* event) {
  const QPointF at = in_window(*this, event->position());
  Scroll scroll;
  scroll.ctrl = bool(event->modifiers() & Qt::ControlModifier);
  // Qt reports pixels only from devices that scroll by them.
  if (!event->pixelDelta().isNull()) {
    scroll.dx = event->pixelDelta().x();
    scroll.dy = event->pixelDelta().y();
  } else {
    scroll.in_lines = true;
    scroll.dx = event->angleDelta().x() / kNotch;
    // An angle delta of 240 becomes 2 notches and one of 60 half a notch, so fine wheels keep
    // their fractions.
    scroll.dy = event->angleDelta().y() / kNotch;
  }
  // The effect holds one alternative at a time, so at most one of the two branches below runs: a
  // zoom about the pointer or a pan.
  const ScrollEffect effect = scroll_effect(scroll, deck_.zoom_scale());
  if (const auto* step = std::get_if<ZoomStep>(&effect)) deck_.zoom_at(step->factor, at);
  if (const auto* pan = std::get_if<PanStep>(&effect)) deck_.pan_by(QPointF(pan->dx, pan->dy));
  // Accepted even when nothing came of it, so the scroll doesn't travel on to a parent.
  event->accept();
}

// Only the pinch is taken here; other native gestures and all other events go to QWidget, which
// hands them to the handlers above.
bool PictureArea::event(QEvent* event) {
  if (event->type() == QEvent::NativeGesture) {
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (gesture->gestureType() == Qt::ZoomNativeGesture) {
      deck_.zoom_at(pinch_step(gesture->value()).factor, in_window(*this, gesture->position()));
      return true;
    }
  }
  return QWidget::event(event);
}

}  // namespace ov_views::shell::monitor
