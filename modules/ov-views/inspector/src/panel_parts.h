// Small pieces the panel's render files share: colours of the finish, deck
// text, and the right-button watch of legends and stage keys.
#pragma once

#include <QColor>
#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <functional>
#include <string>

#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/element_scope.h"

namespace ov_views::shell::inspector {

inline bool dark_finish() { return ov_ui::deck::is_dark(ov_ui::deck::Theme::current()); }
inline QColor secondary_ink(bool dark) {
  return dark ? QColor::fromHslF(0.125f, 0.0294f, 0.66f) : QColor::fromHslF(0.0833f, 0.0385f, 0.26f);
}
inline QColor caption_ink(bool dark) {
  return dark ? QColor::fromHslF(0.1333f, 0.102f, 0.8775f) : QColor::fromHslF(0.0833f, 0.04f, 0.125f);
}
inline QColor status_ink(bool dark) {
  return dark ? QColor::fromHslF(0.1667f, 0.0123f, 0.595f) : QColor::fromHslF(0.1f, 0.0505f, 0.2475f);
}
inline QColor selection_accent(float alpha = 1) { return QColor::fromHslF(0.4877f, 0.871f, 0.69f, alpha); }

inline ov_ui::deck::DeckText& deck_text(ov_ui::ElementScope& scope, const std::string& id, const QString& text,
                                        ov_ui::deck::DeckFont font, QColor color) {
  auto& label = scope.child<ov_ui::deck::DeckText>(id);
  label.setObjectName(QString::fromStdString(id));
  ov_ui::deck::DeckText::Props props;
  props.text = text;
  props.font = font;
  props.color = color;
  label.set(props);
  return label;
}

// A control's name beside it in an editor, in the deck's printed capitals.
inline ov_ui::deck::DeckText& printed_label(ov_ui::ElementScope& scope, const std::string& id, const QString& name,
                                            bool dark) {
  return deck_text(scope, id, name.toUpper(), ov_ui::deck::DeckFont{9, 650, 115, false}, secondary_ink(dark));
}

// Calls back on a right-button press over the watched widget, with the
// pointer in window pixels.
class RightPress final : public QObject {
 public:
  using Handler = std::function<void(QPointF)>;
  explicit RightPress(QObject* parent) : QObject(parent) {}
  Handler handler;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress && handler) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::RightButton) {
        auto* widget = static_cast<QWidget*>(watched);
        handler(widget->mapTo(widget->window(), mouse->position()));
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

// Installs one watch per widget and keeps its handler current.
inline void on_right_press(QWidget& widget, RightPress::Handler handler) {
  RightPress* watch = nullptr;
  // No meta-object of its own: qobject_cast would take any child.
  for (QObject* child : widget.children())
    if ((watch = dynamic_cast<RightPress*>(child))) break;
  if (!watch) {
    watch = new RightPress(&widget);
    widget.installEventFilter(watch);
  }
  watch->handler = std::move(handler);
}

}  // namespace ov_views::shell::inspector
