// The session commands (new, open, open recent, save, save as, recover,
// discard recovery) and the quit flow. None changes the session itself: each
// decides, asks where it must, and hands one intent to the model host.
// Operations that wait for an answer return at once and go on when it
// comes; one whose model host or windows have gone by then ends without
// effect. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace ov_model {
struct Intent;
}
namespace ov_model::session {
struct Session;
}
namespace ov_views::model_host {
class ModelHost;
}
namespace ov_views::shell {
class ApplicationWindows;
}

namespace ov_views::shell::session_ui {

using ModelHostHandle = std::shared_ptr<model_host::ModelHost>;
using Done = std::function<void()>;

struct SessionState {
  bool recovery_pending = false;
  bool dirty = false;
  std::optional<std::string> path;
};
SessionState session_state(const model_host::ModelHost& host);

// The active window, else the first open window; null without one.
QWidget* prompt_window();

void new_session(const ModelHostHandle& host);
void open_session(const ModelHostHandle& host);
// Also the way in of session files opened by URL.
void open_recent_session(const ModelHostHandle& host, std::string path);
void save_session(const ModelHostHandle& host);
void save_session_as(const ModelHostHandle& host);
void recover_session(const ModelHostHandle& host);
void discard_session_recovery(const ModelHostHandle& host);
// Asks about an earlier run's work waiting for a decision, as a launch
// does; a session handed over meanwhile is asked about once this is answered.
void offer_recovery_at_launch(const ModelHostHandle& host);
// A run started to do one job and quit: its launch asks nothing, and an
// earlier run's work waits for the next start of the window, as one line on
// standard error says. Before the windows open.
void leave_recovery_for_next_start();

// The steps the commands are made of; `done` runs when each has finished
// (also without effect), `yes` with the answer.
void confirm_session_replacement(const ModelHostHandle& host, QWidget* window, bool check_recovery,
                                 std::function<void(bool yes)> answer);
void present_session(const ModelHostHandle& host, QWidget* window, std::string path, Done done = {});
void relink_and_open(const ModelHostHandle& host, ov_model::session::Session session, std::string path,
                     bool recovered, Done done = {});
void recover(const ModelHostHandle& host, QWidget* window, Done done = {});
void present_save_session(const ModelHostHandle& host, bool save_as, Done done = {});

// One intent as the system, unless the host has shut down.
void dispatch(model_host::ModelHost& host, ov_model::Intent intent);
void report_problem(model_host::ModelHost& host, std::string text);

// ---- The quit flow ----

enum class QuitPhase : std::uint8_t { Idle = 0, Asking = 1, Stopping = 2, Quitting = 3 };

// Whether a movie export or a render-queue job still runs.
bool renders_active(const model_host::ModelHost& host);

// The application's way out: asks first about unsaved changes, a running
// recording and active renders, stops them, then closes the windows and
// quits. Ignored while an earlier request is under way.
void request_quit(const std::shared_ptr<ApplicationWindows>& windows, const ModelHostHandle& host);

// The last step, replaceable so that tests keep their process.
void set_application_quit(std::function<void()> quit);

}  // namespace ov_views::shell::session_ui
