#include "ov_ui/question.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace ov_ui {
namespace {

// One entry for each question standing, by the window it is asked in.
std::vector<QPointer<QWidget>>& asked_in() {
  static std::vector<QPointer<QWidget>> asked;
  std::erase_if(asked, [](const QPointer<QWidget>& window) { return window.isNull(); });
  return asked;
}

// For each window asking, the window that had the keyboard when its first
// question came.
std::map<const QWidget*, QPointer<QWidget>>& had_keyboard() {
  static std::map<const QWidget*, QPointer<QWidget>> kept;
  return kept;
}

// The shown windows that float over `window` as its own: a tool window kept
// above its owner would cover what the owner asks.
std::vector<QWidget*> floating_over(const QWidget* window) {
  std::vector<QWidget*> found;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top != window && top->isVisible() && top->parentWidget() == window && top->windowType() == Qt::Tool)
      found.push_back(top);
  return found;
}

xcb_connection_t* x_connection() {
  const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
  const xcb_atom_t found = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return found;
}

// A window manager keeps a tool window above the window it names as its
// owner (its transient-for), and above every window of the program while it
// is a utility window of none, whatever either asks for. So a floating
// window becomes a plain window of its own for as long as its owner asks,
// and a tool window of its owner again after. The manager reads the kind
// anew when the owner changes: the kind goes first.
void own(QWidget* floating, const QWidget* owner) {
  xcb_connection_t* connection = x_connection();
  if (connection == nullptr || !floating->windowHandle() || (owner && !owner->windowHandle())) return;
  const auto window = xcb_window_t(floating->windowHandle()->winId());
  const xcb_atom_t type = atom(connection, "_NET_WM_WINDOW_TYPE");
  const xcb_atom_t normal = atom(connection, "_NET_WM_WINDOW_TYPE_NORMAL");
  if (owner != nullptr) {
    // As the toolkit declares a tool window: a utility, else a normal one.
    const xcb_atom_t kinds[] = {atom(connection, "_NET_WM_WINDOW_TYPE_UTILITY"), normal};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, type, XCB_ATOM_ATOM, 32, 2, kinds);
    const auto owner_window = xcb_window_t(owner->windowHandle()->winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                        &owner_window);
  } else {
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, type, XCB_ATOM_ATOM, 32, 1, &normal);
    xcb_delete_property(connection, window, XCB_ATOM_WM_TRANSIENT_FOR);
  }
  xcb_flush(connection);
}

}  // namespace

Question::Question(QWidget* inside) {
  if (inside == nullptr) return;
  window_ = inside->window();
  // What a window that went while it asked left behind.
  std::erase_if(had_keyboard(), [](const auto& kept) { return !asking(kept.first); });
  asked_in().emplace_back(window_);
  for (QWidget* floating : floating_over(window_)) {
    own(floating, nullptr);
    floating->lower();
  }
  // In front of every window of the program, and with the keyboard, while
  // the program is the one being worked with: a command forwarded from
  // another of its windows may be what asks.
  window_->raise();
  if (QApplication::activeWindow() != nullptr && QApplication::activeWindow() != window_) {
    if (!had_keyboard().count(window_)) had_keyboard()[window_] = QApplication::activeWindow();
    window_->activateWindow();
  }
}

Question& Question::operator=(Question&& other) noexcept {
  if (this != &other) {
    answered();
    window_ = std::exchange(other.window_, nullptr);
  }
  return *this;
}

void Question::answered() {
  QWidget* window = std::exchange(window_, nullptr);
  if (window == nullptr) return;
  auto& asked = asked_in();
  if (auto at = std::find(asked.begin(), asked.end(), window); at != asked.end()) asked.erase(at);
  if (asking(window)) return;
  for (QWidget* floating : floating_over(window)) {
    own(floating, window);
    floating->raise();
  }
  // Back where the person was before the questions took the keyboard,
  // unless they went elsewhere meanwhile.
  const auto kept = had_keyboard().find(window);
  if (kept == had_keyboard().end()) return;
  const QPointer<QWidget> back = kept->second;
  had_keyboard().erase(kept);
  if (back && back->isVisible() && QApplication::activeWindow() == window) {
    back->raise();
    back->activateWindow();
  }
}

bool asking(const QWidget* window) {
  const auto& asked = asked_in();
  return std::any_of(asked.begin(), asked.end(), [window](const QPointer<QWidget>& w) { return w == window; });
}

}  // namespace ov_ui
