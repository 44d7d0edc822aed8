/*
 * Runs a private Xvfb for the tests and draws windows on it through XCB. XSession::start launches
 * the server, learns its display number through a pipe, connects and points DISPLAY at it; ending
 * the session undoes this in reverse. The server process belongs to an Xvfb object from the moment
 * it is spawned, so each later failure also stops it. makeWindow returns only after the server has
 * handled its requests, so a capture that follows finds the window drawn.
 */
#include "xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace orvelune::live::test {

std::unique_ptr<Xvfb> Xvfb::start(std::string* why) {
  if (access("/usr/bin/Xvfb", X_OK) != 0) {
    *why = "Xvfb is not installed (scripts/deps installs it)";
    return nullptr;
  }
  int pipe[2];
  // Close-on-exec keeps both ends out of the server; the copy that dup2 makes as descriptor 3
  // lacks the flag and stays open there.
  if (pipe2(pipe, O_CLOEXEC) != 0) {
    *why = "no pipe";
    return nullptr;
  }
  // -displayfd: the server takes a free display number and tells it.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], 3);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                                   "-noreset"};
  // Points into the strings of `args`, which must stay unchanged until the spawn; the list has to
  // end with a null pointer.
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, "/usr/bin/Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must go, or a server that dies early would never cause an end of file
  // and the read below would wait for its timeout.
  close(pipe[1]);
  if (spawned != 0) {
    close(pipe[0]);
    *why = "Xvfb could not be started";
    return nullptr;
  }
  // Owns the process from here on, so the early return below also stops and reaps it.
  std::unique_ptr<Xvfb> server(new Xvfb());
  server->pid_ = pid;
  std::string number;
  pollfd readable{pipe[0], POLLIN, 0};
  // Waits up to 10 s for each byte and stops at the newline, at end of file or on an error. The
  // bytes "99\n" make the display ":99".
  while (poll(&readable, 1, 10000) > 0) {
    char c;
    if (read(pipe[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(pipe[0]);
  if (number.empty()) {
    *why = "Xvfb did not report a display";
    return nullptr;
  }
  server->display_ = ":" + number;
  return server;
}

Xvfb::~Xvfb() {
  // The guard matters: kill() with -1 would signal every process this user may signal.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // Reaps the child, so no zombie stays behind and the server is gone when the destructor
    // returns.
    waitpid(pid_, nullptr, 0);
  }
}

namespace {

// Waits for the server's answer. The 0 means that an atom which doesn't exist yet is created; a
// failed request gives XCB_NONE.
xcb_atom_t intern(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : XCB_NONE;
  free(reply);
  return atom;
}

}  // namespace

void setAtomProperty(xcb_connection_t* c, xcb_window_t window, const char* property, const char* value) {
  const xcb_atom_t atom = intern(c, value);
  // The change is only queued here; a later flush or a call that waits for a reply sends it.
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, intern(c, property), XCB_ATOM_ATOM, 32, 1, &atom);
}

xcb_window_t makeWindow(xcb_connection_t* c, const WindowSpec& spec) {
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t window = xcb_generate_id(c);
  // The values must follow the order of the mask bits, lowest first: the background pixel, then
  // override-redirect.
  const std::uint32_t values[] = {spec.color, spec.overrideRedirect ? 1u : 0u};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, std::int16_t(spec.x), std::int16_t(spec.y),
                    std::uint16_t(spec.width), std::uint16_t(spec.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
  if (!spec.title.empty()) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, intern(c, "_NET_WM_NAME"), intern(c, "UTF8_STRING"), 8,
                        std::uint32_t(spec.title.size()), spec.title.data());
  }
  if (!spec.application.empty()) {
    // WM_CLASS holds two strings, instance and class, each ended by a zero byte. The zeros are
    // added as one-character strings because a literal would stop at them. "Painter" gives 8 + 1 +
    // 7 + 1 = 17 bytes.
    const std::string wmClass = "instance" + std::string(1, '\0') + spec.application + std::string(1, '\0');
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        std::uint32_t(wmClass.size()), wmClass.data());
  }
  if (spec.pid != 0) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, intern(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                        &spec.pid);
  }
  xcb_map_window(c, window);
  // Fill it explicitly: the background alone is drawn only on exposure.
  const xcb_gcontext_t gc = xcb_generate_id(c);
  xcb_create_gc(c, gc, window, XCB_GC_FOREGROUND, &spec.color);
  const xcb_rectangle_t all{0, 0, std::uint16_t(spec.width), std::uint16_t(spec.height)};
  xcb_poly_fill_rectangle(c, window, gc, 1, &all);
  xcb_free_gc(c, gc);
  free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // a round trip: all of it is done
  return window;
}

std::unique_ptr<XSession> XSession::start(std::string* why) {
  std::unique_ptr<XSession> session(new XSession);
  session->server_ = Xvfb::start(why);
  if (session->server_ == nullptr) return nullptr;
  session->connection_ = xcb_connect(session->server_->display().c_str(), nullptr);
  // xcb_connect returns an object even when it fails, so the error has to be asked for; the
  // session's destructor releases that object too.
  if (xcb_connection_has_error(session->connection_) != 0) {
    if (why != nullptr) *why = "couldn't connect to " + session->server_->display();
    return nullptr;
  }
  // Lets code that opens the default display reach this server.
  setenv("DISPLAY", session->server_->display().c_str(), 1);
  return session;
}

XSession::~XSession() {
  // Disconnects while the server is still running, then ends the server.
  if (connection_ != nullptr) xcb_disconnect(connection_);
  server_.reset();
  unsetenv("DISPLAY");
}

}  // namespace orvelune::live::test
