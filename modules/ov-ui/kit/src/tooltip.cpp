/*
 * Shows a card with a widget's help text in place of Qt's own tooltip. The text is kept as a
 * property on the widget, where an event filter reads it when Qt asks for a tooltip. One card at a
 * time serves all widgets and belongs to the window it was made for. It goes below the pointer, or
 * above it where there is no room, and is then held within bounds taken from window and screen.
 */
#include "ov_ui/deck/tooltip.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "ov_ui/deck/font.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/hint/hint.h"

namespace ov_ui::deck {
namespace {

using paint::hsla;

constexpr const char* kTooltipProperty = "ov_tooltip";
constexpr const char* kWatchedProperty = "ov_tooltip_watched";
constexpr int kPadX = 8, kPadY = 4, kMaxWidth = 300;
// Below the pointer's arrow.
constexpr QPoint kBelowPointer(0, 18);

class TooltipCard final : public QWidget {
 public:
  // A window of its own that goes with `owner`.
  explicit TooltipCard(QWidget* owner) : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint) {
    setObjectName("ov-tooltip");
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(DeckFont{11, 400, 100, false}.font());
  }

  void show_text(const QString& text, const QWidget& over, QPoint global) {
    text_ = text;
    setAccessibleName(text_);
    const QFontMetrics metrics(font());
    const auto wrapped = [&](int width) {
      return metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text_);
    };
    // 300 less 16 of padding and one spare pixel leaves 283 for the text. The resize below adds
    // them back, so the text is painted into one pixel more than was measured.
    const int widest = kMaxWidth - 2 * kPadX - 1;
    QRect lines = wrapped(widest);
    // Wrapped, the lines share the words evenly: the narrowest card with as
    // few lines leaves no word alone on the last one.
    if (lines.height() > metrics.height()) {
      // A binary search for the narrowest width that needs no more height. From 1 and 283 it tries
      // 142: if that takes another line, low becomes 143, otherwise high becomes 142. high is at
      // each step a width that fits, so low ends on one.
      int low = 1, high = widest;
      while (low < high) {
        const int mid = (low + high) / 2;
        if (wrapped(mid).height() > lines.height()) low = mid + 1;
        else high = mid;
      }
      lines = wrapped(low);
    }
    resize(lines.width() + 2 * kPadX + 1, lines.height() + 2 * kPadY);
    move(tip_position(over, global, size()));
    show();
    update();
  }
  const QString& text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    paint::rounded_rect(path, rect(), 4);
    painter.fillPath(path, hsla(0.63725, 0.06883, 0.1235));
    painter.setPen(hsla(0.58333, 0.11111, 0.91));
    painter.drawText(rect().adjusted(kPadX, kPadY, -kPadX, -kPadY), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                     text_);
  }

 private:
  QString text_;
};

// The pointer clears itself when the card goes down with its window, so it has to be tested before
// each use.
QPointer<TooltipCard>& card() {
  static QPointer<TooltipCard> shown;
  return shown;
}

class TooltipWatch final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The cast holds because set_tooltip installs this filter on widgets only.
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
      case QEvent::ToolTip: {
        const QVariant text = widget->property(kTooltipProperty);
        // Without a text the event goes on to the widget; returning true further down ends it
        // here, so Qt shows no tooltip of its own.
        if (!text.isValid()) return false;
        // A card is a child of its window, so a widget in another window needs a new one. Deleting
        // the old card clears card(), and the next line makes its successor.
        if (card() && card()->parentWidget() != widget->window()) delete card().data();
        if (!card()) card() = new TooltipCard(widget->window());
        card()->show_text(text.toString(), *widget, static_cast<QHelpEvent*>(event)->globalPos());
        return true;
      }
      case QEvent::Leave:
      case QEvent::MouseButtonPress:
      case QEvent::Hide:
        // Hidden rather than deleted, so that the next tooltip in the window can reuse it. The
        // event still reaches the widget.
        if (card()) card()->hide();
        return false;
      default:
        return false;
    }
  }
};

}  // namespace

void set_tooltip(QWidget& widget, std::optional<QString> text) {
  if (!text) {
    widget.setProperty(kTooltipProperty, QVariant());
    return;
  }
  widget.setProperty(kTooltipProperty, *text);
  // Clearing the text leaves the filter in place, and this mark keeps a later text from installing
  // a second one.
  if (!widget.property(kWatchedProperty).toBool()) {
    widget.setProperty(kWatchedProperty, true);
    widget.installEventFilter(new TooltipWatch(&widget));
  }
}

std::optional<QString> tooltip_of(const QWidget& widget) {
  const QVariant text = widget.property(kTooltipProperty);
  return text.isValid() ? std::optional(text.toString()) : std::nullopt;
}

QWidget* shown_tooltip() { return card() && card()->isVisible() ? card().data() : nullptr; }

QPoint tip_position(QPoint pointer, QSize size, QRect window, QRect screen) {
  const auto rect = [](QRect r) { return hint::Rect{float(r.x()), float(r.y()), float(r.width()), float(r.height())}; };
  const hint::Rect bounds = hint::tip_bounds(rect(window), rect(screen), float(size.width()), float(size.height()));
  const QRect within(int(bounds.x), int(bounds.y), int(bounds.width), int(bounds.height));
  QPoint at = pointer + kBelowPointer;
  // QRect::bottom() is the last row inside, hence the + 1. With the pointer at y 100, a card 20
  // high and bounds ending at 110, the place below would end at 138, so the card moves up to 76.
  if (at.y() + size.height() > within.bottom() + 1) at.setY(pointer.y() - 4 - size.height());
  // The lower limit is applied last, so a card larger than the bounds keeps its left and top edges
  // in view.
  at.setX(std::max(within.left(), std::min(at.x(), within.right() + 1 - size.width())));
  at.setY(std::max(within.top(), std::min(at.y(), within.bottom() + 1 - size.height())));
  return at;
}

QPoint tip_position(const QWidget& widget, QPoint pointer, QSize size) {
  const QWidget* top = widget.window();
  const QScreen* screen = QGuiApplication::screenAt(pointer);
  if (!screen) screen = top->screen();
  // With no screen at all, the bounds are three cards wide and high around the pointer: for a card
  // of 80 by 20 at (100, 100) they start at (20, 80) and measure 240 by 60.
  const QRect bounds = screen ? screen->geometry() : QRect(pointer - QPoint(size.width(), size.height()), size * 3);
  return tip_position(pointer, size, top->frameGeometry(), bounds);
}

}  // namespace ov_ui::deck
