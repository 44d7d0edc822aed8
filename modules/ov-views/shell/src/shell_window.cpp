#include "ov_views/shell/shell_window.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QMenuBar>
#include <QResizeEvent>
#include <algorithm>

#include "ov_ui/deck/typography.h"
#include "ov_ui/overlay_host.h"
#include "ov_ui/popover/overlay.h"
#include "ov_ui/window.h"

namespace ov_views::shell {
namespace {

// The bar and its menus in the deck's panel colours of the installed finish.
void style_bar(QMenuBar& bar) {
  const auto colors = ov_ui::popover::panel_surface(ov_ui::deck::is_dark(ov_ui::deck::Theme::current()));
  const QString base = colors.top.name(), text = colors.text.name(), line = colors.border.name(QColor::HexArgb);
  const QString lit = colors.text.name(), on_lit = colors.top.name();
  QColor dim = colors.text;
  dim.setAlphaF(0.45f);
  bar.setStyleSheet(QStringLiteral("QMenuBar { background: %1; color: %2; border-bottom: 1px solid %3; }"
                                   "QMenuBar::item { background: transparent; padding: 2px 8px; }"
                                   "QMenuBar::item:selected, QMenuBar::item:pressed { background: %4; color: %5; }"
                                   "QMenu { background: %1; color: %2; border: 1px solid %3; }"
                                   "QMenu::item:selected { background: %4; color: %5; }"
                                   "QMenu::item:disabled { color: %6; }"
                                   "QMenu::separator { height: 1px; background: %3; margin: 3px 6px; }")
                        .arg(base, text, line, lit, on_lit, dim.name(QColor::HexArgb)));
}

// Keeps the bar's colours with the finish for as long as the bar lives.
class FinishWatch final : public QObject {
 public:
  explicit FinishWatch(QMenuBar& bar)
      : QObject(&bar), subscription_(ov_ui::deck::Theme::observe([bar = QPointer<QMenuBar>(&bar)] {
          if (bar) style_bar(*bar);
        })) {}

 private:
  ov_ui::Subscription subscription_;
};

}  // namespace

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
  style_bar(*menu_bar_);
  new FinishWatch(*menu_bar_);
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
