// Windows: a weak, typed handle to a top-level widget, and the set-up that
// makes a top-level an application window (key routing, focus-visible
// tracking, its overlay host).
#pragma once

#include <QPointer>
#include <QWidget>
#include <string>
#include <type_traits>
#include <utility>

#include "ov_core/result.h"
#include "ov_ui/update.h"

namespace ov_ui {

inline constexpr const char* kWindowNotFound = "window not found";

// Makes `window` (a top-level widget) an application window: key events in
// it go through the key router, it tracks the last input's modality for
// focus-visible, and it gets its overlay host. Idempotent.
void adopt_window(QWidget* window);
bool is_adopted(const QWidget* window);

template <class Root = QWidget>
class WindowHandle {
 public:
  WindowHandle() = default;
  explicit WindowHandle(Root* root) : root_(root) {}

  // Null once the window is gone.
  Root* get() const { return root_.data(); }
  explicit operator bool() const { return !root_.isNull(); }

  // Runs fn(root) as an update; fails with "window not found" when the
  // window no longer exists.
  template <class F, class R = std::invoke_result_t<F, Root&>>
  ov_core::Result<std::conditional_t<std::is_void_v<R>, void, R>, std::string> update(F&& fn) const {
    if (root_.isNull()) return ov_core::err(std::string(kWindowNotFound));
    Root* root = root_.data();
    if constexpr (std::is_void_v<R>) {
      ov_ui::update([&] { std::forward<F>(fn)(*root); });
      return {};
    } else {
      return ov_ui::update([&] { return std::forward<F>(fn)(*root); });
    }
  }

  friend bool operator==(const WindowHandle& a, const WindowHandle& b) { return a.root_ == b.root_; }

 private:
  QPointer<Root> root_;
};

}  // namespace ov_ui
