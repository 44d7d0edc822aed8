// A small layer over xcb for the live sources and the display output: one
// connection per user of it, atoms, properties, the RandR outputs and the
// top-level windows.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvelune::live::x11 {

// Frees what xcb hands out with malloc.
struct FreeDeleter {
  void operator()(void* pointer) const;
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

class Connection {
 public:
  // `display` empty: $DISPLAY. None with the reason in `error`.
  static std::unique_ptr<Connection> open(const std::string& display, std::string* error = nullptr);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  xcb_connection_t* get() const { return connection_; }
  xcb_screen_t* screen() const { return screen_; }
  xcb_window_t root() const { return screen_->root; }
  // The name the connection was opened with ($DISPLAY resolved).
  const std::string& displayName() const { return displayName_; }
  bool failed() const { return xcb_connection_has_error(connection_) != 0; }

  xcb_atom_t atom(std::string_view name);
  bool hasExtension(const char* name);

 private:
  Connection() = default;

  xcb_connection_t* connection_ = nullptr;
  xcb_screen_t* screen_ = nullptr;
  std::string displayName_;
  std::mutex mutex_;
  std::map<std::string, xcb_atom_t, std::less<>> atoms_;
};

struct Property {
  xcb_atom_t type = XCB_NONE;
  std::uint8_t format = 0;  // 8, 16 or 32
  std::vector<std::uint8_t> bytes;
};
// None when the window has no such property (or is gone).
std::optional<Property> property(Connection& x, xcb_window_t window, xcb_atom_t name,
                                 std::uint32_t maxBytes = 1 << 20);
std::vector<std::uint32_t> cardinals(Connection& x, xcb_window_t window, std::string_view name);
// _NET_WM_NAME as UTF-8, else WM_NAME (taken as Latin-1); empty when neither.
std::string windowTitle(Connection& x, xcb_window_t window);
// The class part of WM_CLASS: the application's name.
std::string windowClass(Connection& x, xcb_window_t window);
std::string latin1ToUtf8(std::span<const std::uint8_t> text);

// The monitor's own name from its EDID (descriptor 0xFC); empty when it has
// none.
std::string edidMonitorName(std::span<const std::uint8_t> edid);

struct Output {
  std::uint32_t id = 0;
  std::string connector;    // "HDMI-1"
  std::string monitorName;  // from the EDID, may be empty
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool primary = false;
  double refreshRate = 0;  // of the active mode; 0 when unknown
};
// The connected outputs that show part of the root window, in the server's
// order. Without RandR, one output covering the root window (id = root).
std::vector<Output> outputs(Connection& x);

struct TopWindow {
  xcb_window_t window = XCB_NONE;
  int width = 0;
  int height = 0;
  std::uint32_t pid = 0;  // 0 when the window does not tell
  bool normalLayer = true;  // not a panel, menu, dock, tooltip or the like
  std::string title;
  std::string application;
};
// The on-screen application windows, desktop windows excluded: the window
// manager's client list when one runs, else the mapped top-level windows.
std::vector<TopWindow> onScreenWindows(Connection& x);
// Whether `window` exists and is mapped and viewable.
bool windowViewable(Connection& x, xcb_window_t window);

}  // namespace orvelune::live::x11
