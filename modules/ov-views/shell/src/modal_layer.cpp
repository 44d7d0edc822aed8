/*
 * Puts a widget over its parent that swallows mouse input while a dialog is up, and moves the
 * focus round the fields of the save dialog. The layer covers the parent from construction and
 * follows its size through an event filter, without needing a layout.
 */
#include "ov_views/shell/files/modal_layer.h"

#include <QEvent>
#include <QMouseEvent>

#include "ov_ui/keys.h"

namespace ov_views::shell::files {

ModalLayer::ModalLayer(QWidget* parent) : QWidget(parent) {
  setObjectName("library/save-modal");
  ov_ui::set_key_context(this, kSaveLookContext);
  // Without tracking, moves with no button held would not be delivered to the layer.
  setMouseTracking(true);
  if (parent != nullptr) {
    setGeometry(parent->rect());
    parent->installEventFilter(this);
  }
  raise();
  show();
}

bool ModalLayer::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
      event->accept();
      return true;
    case QEvent::MouseButtonRelease: {
      // Only the left and right releases stop here; the others go on to the
      // layer's parent.
      const auto button = static_cast<QMouseEvent*>(event)->button();
      if (button == Qt::LeftButton || button == Qt::RightButton) {
        event->accept();
        return true;
      }
      event->ignore();
      return false;
    }
    default:
      return QWidget::event(event);
  }
}

bool ModalLayer::eventFilter(QObject* watched, QEvent* event) {
  // Returning false lets the parent handle its own resize as usual.
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return false;
}

ModalLayer* modal_layer(QWidget* parent) { return new ModalLayer(parent); }

void SaveLookDialog::cycle_focus(bool forward) const {
  const QWidget* focused = nullptr;
  for (const auto& field : fields)
    if (field) {
      focused = field->window()->focusWidget();
      break;
    }
  int current = 0;
  // If none of the fields has the focus, the index stays 0, so a forward step then goes to field
  // 1.
  for (int i = 0; i < int(fields.size()); ++i)
    if (focused != nullptr && fields[std::size_t(i)] == focused) current = i;
  // Adding 2 modulo 3 is one step back without a negative number: from field 0 backward gives 2,
  // and from field 2 forward gives (2 + 1) % 3 = 0.
  const int next = (current + (forward ? 1 : 2)) % 3;
  if (const auto& field = fields[std::size_t(next)]) field->setFocus(Qt::TabFocusReason);
}

}  // namespace ov_views::shell::files
