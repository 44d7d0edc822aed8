/*
 * Looks at the X server through a connection of its own, apart from Qt's, so the tests see the
 * server's state and not what Qt believes. Queries wait for their replies; the replies are
 * allocated by xcb and freed here. The helpers at the end run xdotool for input and turn Qt's
 * event loop until its effects show.
 */
#include "x_observer.h"

#include <xcb/xfixes.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdint>
#include <cstdlib>

namespace ov_platform::test {

XObserver::XObserver() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  // xcb_connect reports failure through the connection's error state, not with null, and even a
  // failed connection has to be disconnected. `connection_` then stays null, so check connected()
  // before any query.
  if (xcb_connection_has_error(connection) != 0) {
    xcb_disconnect(connection);
    return;
  }
  connection_ = connection;
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  // XFixes requires a client to state its version before other requests, such as the cursor image
  // below.
  free(xcb_xfixes_query_version_reply(connection_, xcb_xfixes_query_version(connection_, 4, 0), nullptr));
}

XObserver::~XObserver() {
  if (connection_ != nullptr) xcb_disconnect(connection_);
}

bool XObserver::cursor_hidden() {
  xcb_xfixes_get_cursor_image_reply_t* image =
      xcb_xfixes_get_cursor_image_reply(connection_, xcb_xfixes_get_cursor_image(connection_), nullptr);
  if (image == nullptr) return false;
  const std::uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(image);
  const int count = xcb_xfixes_get_cursor_image_cursor_image_length(image);
  bool hidden = true;
  // The top byte is the alpha: 0xFF000000 >> 24 is 255, a visible pixel. One such pixel is enough
  // to end the search.
  for (int i = 0; i < count && hidden; ++i) hidden = (pixels[i] >> 24) == 0;
  free(image);
  return hidden;
}

// Finds out by trying to grab the pointer itself, which fails while another client holds it. A
// missing reply counts as grabbed.
bool XObserver::pointer_grabbed() {
  xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(
      connection_,
      xcb_grab_pointer(connection_, 0, root_, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                       XCB_CURRENT_TIME),
      nullptr);
  const bool grabbed = reply == nullptr || reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
  // The attempt worked, so the grab is given back and flushed at once; otherwise this observer
  // would keep the input from the window under test.
  if (reply != nullptr && reply->status == XCB_GRAB_STATUS_SUCCESS) {
    xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
    xcb_flush(connection_);
  }
  free(reply);
  return grabbed;
}

QPoint XObserver::pointer() {
  xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr);
  const QPoint position = reply != nullptr ? QPoint(reply->root_x, reply->root_y) : QPoint(-1, -1);
  free(reply);
  return position;
}

bool XObserver::asks_for_no_frame(xcb_window_t window) {
  static constexpr char kName[] = "_MOTIF_WM_HINTS";
  // The 1 asks for an existing atom only. If the name is unknown to the server, no window can
  // carry the hint.
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 1, sizeof kName - 1, kName), nullptr);
  if (atom == nullptr) return false;
  xcb_get_property_reply_t* hints = xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, window, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 5), nullptr);
  free(atom);
  if (hints == nullptr) return false;
  // flags, functions, decorations …; flag bit 1: the decorations are given.
  const auto* fields = static_cast<const std::uint32_t*>(xcb_get_property_value(hints));
  // Reading fields[2] takes three 32-bit fields, 12 bytes. A shorter property, or one that does
  // not give the decorations, asks for nothing.
  const bool none = xcb_get_property_value_length(hints) >= 12 && (fields[0] & 2u) != 0 && fields[2] == 0;
  free(hints);
  return none;
}

void XObserver::focus_foreign_window() {
  // Created on the first call and kept; later calls just move the focus to it again.
  if (foreign_ == 0) {
    foreign_ = xcb_generate_id(connection_);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, foreign_, root_, 1500, 800, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(connection_, foreign_);
  }
  xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, foreign_, XCB_CURRENT_TIME);
  // The reply is not used: waiting for it ensures that the server has handled the requests above
  // before this returns.
  free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

bool xdotool(const std::string& args) { return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0; }

bool have_xdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

// The condition is tested before the clock, so one that already holds returns true without turning
// the loop.
bool process_until(const std::function<bool()>& done) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > 5000) return false;
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
  return true;
}

}  // namespace ov_platform::test
