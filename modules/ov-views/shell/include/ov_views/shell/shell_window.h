// The application's top-level windows: one ShellWindow per window, holding
// its root view, asking its close handler before it closes, and a weak
// reference to it that fails with "window not found" once it is gone.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ov_core/result.h"
#include "ov_views/shell/frames.h"

class QMenuBar;

namespace ov_views::shell {

enum class WindowKind : std::uint8_t { Main, Viewer, Setup, RenderQueue, WorkflowGuide, ReferenceGuide, Panel };

struct WindowOptions {
  Frame frame{};
  std::string title{};
  std::optional<QSize> minimum_size{};
  bool resizable = true;
  bool decorated = true;    // false: no title bar and no border
  bool floating = false;    // a tool window kept above the application's others
  bool transparent = false; // the window's background is not painted
  // Takes the focus (becomes the active window); otherwise it is only
  // raised, as a quiet launch asks.
  bool focus = true;
};

class ShellWindow : public QWidget {
 public:
  // Answers whether the window may close when the user closes it.
  using CloseHandler = std::function<bool()>;

  // Made and shown with `options`; `build` installs the close handler and
  // the root view before the window is shown. `owner` keeps a floating
  // window above it.
  static ShellWindow* open(WindowKind kind, const WindowOptions& options,
                           const std::function<void(ShellWindow&)>& build, QWidget* owner = nullptr);

  WindowKind kind() const { return kind_; }
  void set_close_handler(CloseHandler handler) { close_handler_ = std::move(handler); }
  // The view that fills the window.
  void set_root(QWidget* root);
  QWidget* root() const { return root_.data(); }
  // A menu bar across the top of the window, made on the first call; the
  // root view fills the rest.
  QMenuBar* menu_bar();
  template <class T>
  T* root_as() const {
    return dynamic_cast<T*>(root_.data());
  }

  // Closes the window without asking its handler, as the application does
  // when it removes a window itself.
  void remove();
  // Closed and waiting to be deleted: as good as gone.
  bool gone() const { return gone_; }
  // The window's frame in global coordinates, its decoration left out.
  Frame frame() const;

 protected:
  explicit ShellWindow(WindowKind kind, QWidget* owner);
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void childEvent(QChildEvent* event) override;

 private:
  WindowKind kind_;
  CloseHandler close_handler_;
  void place_root();

  QPointer<QWidget> root_;
  QPointer<QMenuBar> menu_bar_;
  bool removing_ = false;
  bool gone_ = false;
};

// A registered window. Stale once the window is gone.
class WindowRef {
 public:
  WindowRef() = default;
  explicit WindowRef(ShellWindow* window) : window_(window) {}

  // The window, or "window not found".
  ov_core::Result<ShellWindow*, std::string> get() const;
  // Null once gone.
  ShellWindow* live() const;
  bool refers_to(const QWidget* window) const { return window != nullptr && window_.data() == window; }

 private:
  QPointer<ShellWindow> window_;
};

}  // namespace ov_views::shell
