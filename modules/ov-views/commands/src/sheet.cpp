/*
 * Covers the whole parent window with a dim backdrop and holds the content of one sheet on it.
 * render() takes the content and its dismiss callback, then places, raises and shows the
 * container. The event filter on the parent calls place() again on each resize, so backdrop and
 * content follow the window. A DismissSheet action runs the callback of the latest render().
 */
#include "ov_views/shell/sheet/sheet.h"

#include <QAccessible>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/keys.h"
#include "ov_views/shell/menus/commands.h"

namespace ov_views::shell::sheet {

SheetContainer::SheetContainer(QWidget* window, FocusListeners keep_focus_inside) : QWidget(window) {
  setFocusPolicy(Qt::ClickFocus);
  ov_ui::set_tab_stop(this, false);
  ov_ui::set_key_context(this, "OvSheet");
  dismiss_listener_ = ov_ui::on_action(this, DismissSheet::kName, [this](const ov_ui::Action&, ov_ui::DispatchContext&) {
    if (dismiss_) dismiss_();
  });
  if (keep_focus_inside) focus_listeners_ = keep_focus_inside(this);
  window->installEventFilter(this);
  hide();
}

SheetContainer::~SheetContainer() {
  if (parentWidget()) parentWidget()->removeEventFilter(this);
}

void SheetContainer::render(std::string_view id, QWidget* content, int top, std::function<void()> dismiss) {
  // It holds the keyboard as the sheet comes: a screen reader hears the
  // sheet it is, by the name of what it holds.
  QAccessibleInterface* held = content != nullptr ? QAccessible::queryAccessibleInterface(content) : nullptr;
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Dialog;
  node.label = held != nullptr ? held->text(QAccessible::Name).toStdString() : std::string();
  node.apply(*this, id);
  dismiss_ = std::move(dismiss);
  top_ = top;
  if (content_ != content) {
    // The former content is hidden, not deleted, and only if it is still a child here; another
    // parent may have taken it since.
    if (content_ && content_->parentWidget() == this) content_->hide();
    content_ = content;
    if (content_) content_->setParent(this);
  }
  if (content_) content_->show();
  place();
  raise();
  show();
}

void SheetContainer::place() {
  if (!parentWidget()) return;
  setGeometry(parentWidget()->rect());
  // Centred across, at a fixed distance from the top: content 1000 wide in a window of 1200 starts
  // at (1200 - 1000) / 2 = 100.
  if (content_) content_->move((width() - content_->width()) / 2, top_);
}

void SheetContainer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, 89));  // black at 35 %
}

// The deck under the backdrop takes no clicks while a sheet shows.
void SheetContainer::mousePressEvent(QMouseEvent* event) { event->accept(); }

bool SheetContainer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  // False in every case, so the window still handles its own resize.
  return false;
}

}  // namespace ov_views::shell::sheet
