// The quit flow. It asks before unsaved changes are lost, and before a
// running recording or active renders are stopped; then it stops them,
// waits for the recording to be saved, closes the windows and quits.
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <cstdio>

#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_ui/tasks.h"
#include "ov_ui/update.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/session_ui/dialogs.h"
#include "ov_views/shell/session_ui/session_ui.h"
#include "ov_views/shell/tray.h"
#include "held_prompt.h"

namespace ov_views::shell::session_ui {
namespace {

namespace services = ov_model::intent::services;
using ov_model::render_queue::JobState;
using WeakWindows = std::weak_ptr<ApplicationWindows>;
using WeakHost = std::weak_ptr<model_host::ModelHost>;

// What ends the process, held in a slot that `set_application_quit` can fill with something else.
std::function<void()>& application_quit() {
  static std::function<void()> quit = [] { QCoreApplication::quit(); };
  return quit;
}

// The one poll of a finishing recording; a process quits once.
std::optional<ov_ui::Task>& recording_poll() {
  static std::optional<ov_ui::Task> task;
  return task;
}

// `request_quit` ignores every request while the phase is not Idle. A path that gives up after the
// phase has changed must therefore set Idle again, or no later quit would be heard.
void set_phase(ApplicationWindows& windows, QuitPhase phase) { windows.set_quit_state(std::uint8_t(phase)); }

// The main window if there is one, else whatever window can carry a prompt. It can be null, and
// both callers then drop the quit.
QWidget* quit_window(const ApplicationWindows& windows) {
  if (QWidget* main = windows.main_window()) return main;
  return prompt_window();
}

// Work the person chose not to save leaves no copy to recover: only a crash
// or a forced quit does.
enum class Work : std::uint8_t { Kept, Discarded };

// The last step of every path. The discard is dispatched while the windows are still open, then
// they close, then the process is told to end. `Discarded` has effect only with a host, so the
// callers that pass none are those with nothing to discard.
void quit(ApplicationWindows& windows, model_host::ModelHost* host = nullptr, Work work = Work::Kept) {
  if (host && work == Work::Discarded)
    ov_ui::update([&] { dispatch(*host, ov_model::intent::General{ov_model::intent::general::DiscardUnsavedWork{}}); });
  windows.close_all();
  application_quit()();
}

// Looks at the recording once and then reports a failure, arranges the next look, or quits. The
// handles are weak so that a waiting poll does not keep the windows or the model alive; if either
// is gone the chain simply ends.
void poll_recording(const WeakWindows& weak_windows, const WeakHost& weak_host, Work work) {
  auto windows = weak_windows.lock();
  auto host = weak_host.lock();
  if (!windows || !host) return;
  const auto back = [&](std::string text) {
    report_problem(*host, std::move(text));
    set_phase(*windows, QuitPhase::Idle);
  };
  auto state = host->model().host->recording_state();
  if (!state)
    return back("Could not check whether the recording finished saving: " + state.error().message +
                ". Orvelune is still running.");
  // The stop was dispatched before the first look, so a recording that still runs has not obeyed
  // it. It is reported and not waited for; only `finishing` is worth another look.
  if (state->recording) return back("Could not stop recording. Orvelune is still running.");
  if (state->finishing) {
    // A timer rather than a loop, so the interface keeps working while the file is written. A save
    // that takes one second is looked at about twenty times.
    recording_poll() = ov_ui::after(std::chrono::milliseconds(50),
                                    [weak_windows, weak_host, work] { poll_recording(weak_windows, weak_host, work); });
    return;
  }
  // A recording that failed does not hold up the quit. The text goes to stderr, as the windows are
  // about to close.
  if (state->error) std::fprintf(stderr, "orvelune: recording failed while quitting: %s\n", state->error->c_str());
  quit(*windows, host.get(), work);
}

// Reached only when the stop question is answered with button 1, by the person or by its
// withdrawal. The four intents go out in one update, with the queue paused before its renders are
// cancelled, and the first poll follows directly.
void stop_and_quit(const WeakWindows& weak_windows, const WeakHost& weak_host, Work work) {
  auto windows = weak_windows.lock();
  auto host = weak_host.lock();
  if (!windows || !host) return;
  set_phase(*windows, QuitPhase::Stopping);
  ov_ui::update([&] {
    dispatch(*host, ov_model::intent::Services{services::SetQueuePaused{true}});
    dispatch(*host, ov_model::intent::Services{services::CancelRenders{}});
    dispatch(*host, ov_model::intent::Services{services::CancelExport{}});
    dispatch(*host, ov_model::intent::Services{services::SetRecording{false}});
  });
  poll_recording(weak_windows, weak_host, work);
}

// A recording state that cannot be read counts as running, so the question stays up instead of
// being answered on a guess.
bool still_running(const model_host::ModelHost& host) {
  if (renders_active(host)) return true;
  const auto state = host.model().host->recording_state();
  return !state || state->recording || state->finishing;
}

// What runs and records decides between quitting and the stop prompt.
void ask_to_stop(const WeakWindows& weak_windows, const WeakHost& weak_host, Work work) {
  auto windows = weak_windows.lock();
  auto host = weak_host.lock();
  if (!windows || !host) return;
  // Read afresh and not handed over from `request_quit`: the question about unsaved changes and
  // the saving may have taken a while, and renders can have ended or begun since.
  const bool renders = renders_active(*host);
  auto state = host->model().host->recording_state();
  if (!state) {
    report_problem(*host, "Could not check recording before quitting: " + state.error().message);
    return set_phase(*windows, QuitPhase::Idle);
  }
  // A recording that is still being written counts too; quitting straight away would not wait for
  // its file.
  const bool recording = state->recording || state->finishing;
  if (!renders && !recording) return quit(*windows, host.get(), work);

  Prompt prompt;
  if (recording) {
    prompt.title = "Stop recording and quit?";
    prompt.message = std::string("The recording is finished and saved to Videos › Orvelune before Orvelune quits.") +
                     (renders ? " Active renders will stop and queued jobs will be discarded." : "");
    // The order matters: index 1 is the button that goes ahead in both variants, and the handler
    // and the withdrawal below count on it. Index 0 is the harmless one, which holds the focus.
    prompt.buttons = {"Keep Recording", "Stop and Quit"};
  } else {
    prompt.title = "Quit and stop rendering?";
    // Without a tray closing the deck quits too: nothing to offer instead.
    prompt.message = std::string("Active renders will stop and queued jobs will be discarded.") +
                     (tray_available() ? " Close the deck to keep working in tray mode." : "");
    prompt.buttons = {"Keep Running", "Quit"};
  }
  QWidget* window = quit_window(*windows);
  // Nothing can carry the question (the deck closed in menu-bar mode): as
  // declined, so that a later quit is not ignored.
  if (window == nullptr) return set_phase(*windows, QuitPhase::Idle);
  // The question stands only while something runs or records: once the
  // last render or the recording has ended it is taken back, and the quit
  // asked for goes on.
  prompt.withdrawal = std::make_shared<PromptWithdrawal>();
  // Shared because the answer handler has to cancel a subscription that is made only after the
  // question has been put.
  auto watch = std::make_shared<ov_ui::Subscription>();
  // Runs at each model event and once by hand. It holds the host and the withdrawal weakly, so the
  // subscription keeps neither alive, and it does nothing once the question is answered.
  const auto settled = [weak_host, withdrawal = std::weak_ptr(prompt.withdrawal)] {
    auto host = weak_host.lock();
    auto taken_back = withdrawal.lock();
    if (!host || !taken_back || !taken_back->answer_now || still_running(*host)) return;
    // Posted and not called directly, because the answer cancels the subscription whose event may
    // be running this very code. The person may answer before the posted call runs, hence the
    // second look at `answer_now`.
    ov_ui::post([taken_back] {
      // The slot is emptied before the call, so two posted calls cannot both answer. 1 is the
      // button that goes ahead.
      if (taken_back->answer_now) std::exchange(taken_back->answer_now, nullptr)(1);
    });
  };
  ask_holding_modal(host, window, prompt,
                    [weak_windows, weak_host, work, watch, withdrawal = prompt.withdrawal](std::optional<int> chosen) {
                      // Cleared first, so that a withdrawal already posted finds nothing left to
                      // answer.
                      withdrawal->answer_now = nullptr;
                      watch->cancel();
                      auto windows = weak_windows.lock();
                      if (!windows) return;
                      // No answer at all compares unequal to 1 as well, and counts as declined.
                      if (chosen != 1) return set_phase(*windows, QuitPhase::Idle);
                      stop_and_quit(weak_windows, weak_host, work);
                    });
  *watch = host->subscribe([settled](const model_host::ModelEvent&) { settled(); });
  // What ended while the question was being put.
  settled();
}

}  // namespace

// A cancelled job still counts for as long as it has a session, so cancelling alone does not make
// the queue idle. A running export counts without any job.
bool renders_active(const model_host::ModelHost& host) {
  const auto& services = host.model().services;
  if (services.export_running) return true;
  for (const auto& job : services.render_queue.jobs)
    if (job.unfinished() || (job.state == JobState::Cancelled && job.session)) return true;
  return false;
}

void set_application_quit(std::function<void()> quit) { application_quit() = std::move(quit); }

void request_quit(const std::shared_ptr<ApplicationWindows>& windows, const ModelHostHandle& host) {
  if (windows->quit_state() != std::uint8_t(QuitPhase::Idle)) return;
  // After a shutdown neither the model nor the recording is consulted; the windows close and the
  // process ends without a question.
  if (host->shut_down()) return quit(*windows);
  const bool renders = renders_active(*host);
  auto state = host->model().host->recording_state();
  // The phase is still Idle here, so reporting is enough and the next request is heard.
  if (!state) return report_problem(*host, "Could not check recording before quitting: " + state.error().message);
  const bool recording = state->recording || state->finishing;
  const bool dirty = session_state(*host).dirty;
  if (!renders && !recording && !dirty) return quit(*windows);

  // Set before any question is put: a second request made while one is open returns at the top.
  set_phase(*windows, QuitPhase::Asking);
  const WeakWindows weak_windows = windows;
  const WeakHost weak_host = host;
  if (!dirty) return ask_to_stop(weak_windows, weak_host, Work::Kept);
  // Unsaved changes are asked about first: quitting would lose them.
  static const Prompt unsaved{"Save this session before quitting?",
                              "Save preserves settings, media references and recorded performance.",
                              {"Save", "Don't Save", "Cancel"}};
  QWidget* window = quit_window(*windows);
  if (window == nullptr) return set_phase(*windows, QuitPhase::Idle);
  ask_holding_modal(host, window, unsaved, [weak_windows, weak_host](std::optional<int> chosen) {
    auto windows = weak_windows.lock();
    auto host = weak_host.lock();
    if (!windows || !host) return;
    // Closing without an answer and "Cancel" (2) are the same.
    if (!chosen || *chosen == 2) return set_phase(*windows, QuitPhase::Idle);
    // Nothing is thrown away yet. The choice travels along as `Discarded` and takes effect in
    // `quit`, so keeping the recording at the next question also keeps the unsaved work.
    if (*chosen == 1) return ask_to_stop(weak_windows, weak_host, Work::Discarded);
    present_save_session(host, false, [weak_windows, weak_host] {
      auto windows = weak_windows.lock();
      auto host = weak_host.lock();
      if (!windows || !host) return;
      // A session that is still dirty after the save step was not fully saved, or was changed
      // meanwhile; the quit is dropped rather than lose it.
      if (session_state(*host).dirty) return set_phase(*windows, QuitPhase::Idle);
      ask_to_stop(weak_windows, weak_host, Work::Kept);
    });
  });
}

}  // namespace ov_views::shell::session_ui
