// A private X server for the tests that need a real display, and a few
// helpers that make windows on it.
#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <string>

namespace orvelune::live::test {

class Xvfb {
 public:
  // A 1920 × 1080 × 24 server on a display number it picks itself; none
  // (with the reason in `why`) when Xvfb is not installed or won't start.
  static std::unique_ptr<Xvfb> start(std::string* why);
  ~Xvfb();

  const std::string& display() const { return display_; }

 private:
  Xvfb() = default;
  pid_t pid_ = -1;
  std::string display_;
};

// A private X server that this process uses as its display: DISPLAY points
// at it and a connection is open, until the session ends.
class XSession {
 public:
  // None (with the reason in `why`) when the server won't start.
  static std::unique_ptr<XSession> start(std::string* why);
  ~XSession();

  const std::string& display() const { return server_->display(); }
  xcb_connection_t* connection() const { return connection_; }

 private:
  XSession() = default;
  std::unique_ptr<Xvfb> server_;
  xcb_connection_t* connection_ = nullptr;
};

struct WindowSpec {
  int x = 0;
  int y = 0;
  int width = 200;
  int height = 100;
  std::string title;
  std::string application;  // WM_CLASS class; empty: no WM_CLASS
  std::uint32_t pid = 0;    // _NET_WM_PID; 0: none
  std::uint32_t color = 0x336699;
  bool overrideRedirect = false;
};

// Makes, maps and fills a window; returns its id once the server drew it.
xcb_window_t makeWindow(xcb_connection_t* connection, const WindowSpec& spec);
void setAtomProperty(xcb_connection_t* connection, xcb_window_t window, const char* property, const char* value);

}  // namespace orvelune::live::test
