// A second client of the test's X server that looks at what the user would
// see: the cursor's image, the pointer's position and whether anyone holds
// the pointer.
#pragma once

#include <xcb/xcb.h>

#include <QPoint>

#include <functional>
#include <string>

namespace ov_platform::test {

class XObserver {
 public:
  XObserver();
  ~XObserver();
  XObserver(const XObserver&) = delete;
  XObserver& operator=(const XObserver&) = delete;

  bool connected() const { return connection_ != nullptr; }
  bool cursor_hidden();
  bool pointer_grabbed();
  QPoint pointer();
  // Whether the window manager is asked to draw no frame around `window`.
  bool asks_for_no_frame(xcb_window_t window);
  // A window of another application, mapped, with the input focus.
  void focus_foreign_window();

 private:
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_window_t foreign_ = 0;
};

// Runs `xdotool ARGS`; false when it failed.
bool xdotool(const std::string& args);
bool have_xdotool();

// Turns the event loop until `done` holds, for at most five seconds.
bool process_until(const std::function<bool()>& done);

}  // namespace ov_platform::test
