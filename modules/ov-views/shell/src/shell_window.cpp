#include "ov_views/shell/shell_window.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QMenuBar>
#include <QResizeEvent>
#include <algorithm>

#include "ov_ui/overlay_host.h"
#include "ov_ui/window.h"

namespace ov_views::shell {

ShellWindow::ShellWindow(WindowKind kind, QWidget* owner) : QWidget(owner, Qt::Window), kind_(kind) {
  setAttribute(Qt::WA_DeleteOnClose);
}

ShellWindow* ShellWindow::open(WindowKind kind, const WindowOptions& options,
                               const std::function<void(ShellWindow&)>& build, QWidget* owner) {
  auto* window = new ShellWindow(kind, options.floating ? owner : nullptr);
  Qt::WindowFlags flags = options.floating ? Qt::Tool : Qt::Window;
  if (!options.decorated) flags |= Qt::FramelessWindowHint;
  window->setWindowFlags(flags);
  window->setWindowTitle(QString::fromStdString(options.title));
  // The preview and the deck cover the whole window: its own background is
  // never seen. Per-pixel translucency would need a compositor.
  if (options.transparent) {
    window->setAttribute(Qt::WA_NoSystemBackground);
  } else {
    window->setAutoFillBackground(true);
  }
  const Frame& frame = options.frame;
  const QRect geometry(qRound(frame.x), qRound(frame.y), qRound(frame.width), qRound(frame.height));
  if (options.resizable) {
    if (options.minimum_size) window->setMinimumSize(*options.minimum_size);
    window->setGeometry(geometry);
  } else {
    window->setFixedSize(geometry.size());
    window->move(geometry.topLeft());
  }
  if (!options.focus) window->setAttribute(Qt::WA_ShowWithoutActivating);
  ov_ui::adopt_window(window);
  build(*window);
  window->show();
  window->raise();
  if (options.focus) window->activateWindow();
  return window;
}

void ShellWindow::set_root(QWidget* root) {
  if (root_ == root) return;
  if (root_) root_->deleteLater();
  root_ = root;
  if (!root) return;
  root->setParent(this);
  place_root();
  root->show();
}

QMenuBar* ShellWindow::menu_bar() {
  if (menu_bar_) return menu_bar_;
  menu_bar_ = new QMenuBar(this);
  menu_bar_->setObjectName("menu-bar");
  // In the window on every desktop, so that it is also where the
  // accessibility tree and the window's own keys find it.
  menu_bar_->setNativeMenuBar(false);
  // Its height follows the menus put in it.
  menu_bar_->installEventFilter(this);
  menu_bar_->show();
  place_root();
  return menu_bar_;
}

void ShellWindow::place_root() {
  int top = 0;
  if (menu_bar_) {
    top = menu_bar_->sizeHint().height();
    menu_bar_->setGeometry(0, 0, width(), top);
  }
  if (root_) root_->setGeometry(0, top, width(), std::max(0, height() - top));
}

void ShellWindow::remove() {
  if (gone_) return;
  removing_ = true;
  close();
  removing_ = false;
}

Frame ShellWindow::frame() const {
  const QRect g = geometry();
  return Frame{float(g.x()), float(g.y()), float(g.width()), float(g.height())};
}

void ShellWindow::closeEvent(QCloseEvent* event) {
  if (!removing_ && close_handler_ && !close_handler_()) {
    event->ignore();
    return;
  }
  gone_ = true;
  event->accept();
}

void ShellWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place_root();
}

void ShellWindow::childEvent(QChildEvent* event) {
  QWidget::childEvent(event);
  // The engine's preview fills the whole window under the root view: the
  // bar stays above it.
  // Raised once the one who put it there has stacked and shown it. Menus
  // and popovers stay above the bar, else its height hides their top.
  if (menu_bar_ && event->added() && event->child() != menu_bar_)
    QMetaObject::invokeMethod(
        this,
        [this, bar = menu_bar_] {
          if (!bar) return;
          bar->raise();
          for (QObject* child : children())
            if (auto* host = dynamic_cast<ov_ui::OverlayHost*>(child)) host->raise();
        },
        Qt::QueuedConnection);
}

bool ShellWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == menu_bar_ && (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved ||
                               event->type() == QEvent::LayoutRequest))
    place_root();
  return QWidget::eventFilter(watched, event);
}

ov_core::Result<ShellWindow*, std::string> WindowRef::get() const {
  if (ShellWindow* window = live()) return window;
  return ov_core::err(std::string(ov_ui::kWindowNotFound));
}

ShellWindow* WindowRef::live() const {
  ShellWindow* window = window_.data();
  return window != nullptr && !window->gone() ? window : nullptr;
}

}  // namespace ov_views::shell
