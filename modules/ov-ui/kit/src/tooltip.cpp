#include "ov_ui/deck/tooltip.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "ov_ui/deck/font.h"
#include "ov_ui/deck/paint.h"

namespace ov_ui::deck {
namespace {

using paint::hsla;

constexpr const char* kTooltipProperty = "ov_tooltip";
constexpr const char* kWatchedProperty = "ov_tooltip_watched";
constexpr int kPadX = 8, kPadY = 4;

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

  void show_text(const QString& text, QPoint global) {
    text_ = text;
    setAccessibleName(text_);
    const QFontMetrics metrics(font());
    resize(metrics.horizontalAdvance(text_) + 2 * kPadX + 1, metrics.height() + 2 * kPadY);
    move(global + QPoint(0, 18));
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
    painter.drawText(rect().adjusted(kPadX, kPadY, -kPadX, -kPadY), Qt::AlignLeft | Qt::AlignVCenter, text_);
  }

 private:
  QString text_;
};

QPointer<TooltipCard>& card() {
  static QPointer<TooltipCard> shown;
  return shown;
}

class TooltipWatch final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
      case QEvent::ToolTip: {
        const QVariant text = widget->property(kTooltipProperty);
        if (!text.isValid()) return false;
        if (card() && card()->parentWidget() != widget->window()) delete card().data();
        if (!card()) card() = new TooltipCard(widget->window());
        card()->show_text(text.toString(), static_cast<QHelpEvent*>(event)->globalPos());
        return true;
      }
      case QEvent::Leave:
      case QEvent::MouseButtonPress:
      case QEvent::Hide:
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
  if (!widget.property(kWatchedProperty).toBool()) {
    widget.setProperty(kWatchedProperty, true);
    widget.installEventFilter(new TooltipWatch(&widget));
  }
}

QWidget* shown_tooltip() { return card() && card()->isVisible() ? card().data() : nullptr; }

}  // namespace ov_ui::deck
