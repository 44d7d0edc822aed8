#include "ov_views/shell/shell_window.h"

#include <QCloseEvent>
#include <QResizeEvent>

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
  root->setGeometry(rect());
  root->show();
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
  if (root_) root_->setGeometry(rect());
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
