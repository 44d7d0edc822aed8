// The session commands and the conversations before them. Each waiting step
// holds the model host weakly and ends without effect once it has gone.
#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_model/recovery_writer/earlier_runs.h"
#include "ov_model/session/atomic_write.h"
#include "ov_model/session/problem.h"
#include "ov_model/session/session.h"
#include "ov_ui/tasks.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/session_ui/dialogs.h"
#include "ov_views/shell/session_ui/rules.h"
#include "ov_views/shell/session_ui/session_ui.h"
#include "held_prompt.h"

namespace ov_views::shell::session_ui {
namespace {

namespace general = ov_model::intent::general;
using ov_model::Intent;
using Weak = std::weak_ptr<model_host::ModelHost>;

template <class T>
Intent general_intent(T intent) {
  return ov_model::intent::General{std::move(intent)};
}

// Callers compare the answer with the button's position: 0 recovers, 1 discards, 2 cancels.
// Reordering the labels changes what each button does.
const Prompt& recovery_prompt() {
  static const Prompt prompt{"A previous session can be recovered",
                             "Recover it before opening other work, or discard its autosave.",
                             {"Recover", "Discard Recovery", "Cancel"}};
  return prompt;
}

// Positions matter here as well: ask_to_save reads 0 as Save, 1 as Don't Save and 2 as Cancel.
const Prompt& save_prompt() {
  static const Prompt prompt{"Save this session before opening another?",
                             "Save preserves settings, media references and recorded performance.",
                             {"Save", "Don't Save", "Cancel"}};
  return prompt;
}

const std::vector<ContentType>& session_types() {
  static const std::vector<ContentType> types{{ContentType::Kind::Extension, "orvelune"}};
  return types;
}

void finish(const Done& done) {
  if (done) done();
}

bool exporting(const model_host::ModelHost& host) { return host.model().services.export_running; }

// The replacement questions after the recovery prompt.
void ask_to_save(const Weak& weak, QWidget* window, std::function<void(bool)> answer) {
  // With the host gone the answer is not called at all; callers must not count on hearing back.
  auto host = weak.lock();
  if (!host) return;
  if (!session_state(*host).dirty) return answer(true);
  ask_holding_modal(host, window, save_prompt(), [weak, answer](std::optional<int> chosen) {
    if (!chosen || *chosen == 2) return answer(false);
    if (*chosen == 1) return answer(true);
    // Taken afresh, since the host can go while the question is up. The lambda holds it weakly so
    // that an open dialog does not keep it alive.
    auto host = weak.lock();
    if (!host) return;
    present_save_session(host, false, [weak, answer] {
      auto host = weak.lock();
      if (!host) return;
      // A cancelled or failed save keeps the session.
      answer(!session_state(*host).dirty);
    });
  });
}

// One kind of asset a session may refer to, tied to its field by a pointer to member so that
// relink_row can check and replace each kind with the same code.
struct RelinkRow {
  const char* kind;
  std::optional<ov_model::session::Asset> ov_model::session::Session::*field;
  const char* types[2];
};

constexpr RelinkRow kRelinkRows[] = {
    {"media", &ov_model::session::Session::media, {"public.image", "public.movie"}},
    {"Source B", &ov_model::session::Session::source_b, {"public.image", "public.movie"}},
    {"audio", &ov_model::session::Session::audio, {"public.audio", "public.movie"}},
};

// What the chain of file dialogs carries from one to the next. The callbacks share this one
// object, and the session in it is edited in place until it is handed to the model.
struct Relink {
  Weak host;
  ov_model::session::Session session;
  std::string path;
  bool recovered = false;
  Done done;
};

// At most this much of a name on standard error: a path may be far longer
// than a line.
constexpr std::size_t kShownNameBytes = 120;

std::string shown_name(const std::string& name) {
  if (name.size() <= kShownNameBytes) return name;
  // Steps back over UTF-8 continuation bytes so that no character is cut in half. With a two-byte
  // character at bytes 119 and 120, byte 120 is a continuation, so end becomes 119 and the whole
  // character is dropped.
  std::size_t end = kShownNameBytes;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end) + "…";
}

// The dialog asks for the file; a script or a log hears of it as of any
// other file that could not be read.
void say_missing(const std::string& session, const char* kind, const std::filesystem::path& asset,
                 const std::error_code& why) {
  std::fprintf(stderr, "orvelune: session: %s: missing %s %s: %s\n", shown_name(session).c_str(), kind,
               shown_name(file_name(asset.string())).c_str(), ov_model::session::os_error_text(why.value()).c_str());
}

// A loop that pauses at each missing file: it opens one dialog and returns, and that dialog's
// answer calls it again with the next row. When no row is left the session is opened and done is
// run. If the host has gone, neither happens.
void relink_row(std::shared_ptr<Relink> relink, std::size_t row) {
  auto host = relink->host.lock();
  if (!host) return;
  for (; row < std::size(kRelinkRows); ++row) {
    const RelinkRow& r = kRelinkRows[row];
    const auto& asset = relink->session.*r.field;
    if (!asset) continue;
    const std::filesystem::path resolved = asset->resolved(std::filesystem::path(relink->path));
    std::error_code ec;
    (void)std::filesystem::status(resolved, ec);
    // A lookup failure of any kind counts as missing, including a folder on the way that may not
    // be searched.
    if (!ec) continue;
    say_missing(relink->path, r.kind, resolved, ec);
    const std::string message = std::string("Locate missing ") + r.kind + ": " + file_name(resolved.string());
    std::vector<ContentType> types;
    for (const char* type : r.types) types.push_back({ContentType::Kind::Identifier, type});
    dialogs().open_file(message, types, [relink, row](PanelAnswer answer) {
      // Without a chosen file the asset keeps its old reference and the walk goes on, so
      // cancelling skips one file, not the opening.
      if (answer.path)
        relink->session.*kRelinkRows[row].field = ov_model::session::Asset::create(*answer.path, std::nullopt);
      relink_row(relink, row + 1);
    });
    return;
  }
  dispatch(*host, ov_model::intent::Interface{ov_model::intent::interface::OpenSessionDocument{
                      relink->path, std::move(relink->session), relink->recovered}});
  finish(relink->done);
}

// The earlier run's copy the user decides about: the newest one aside, or the
// one still at the recovery path when it could not be moved aside.
std::filesystem::path earlier_copy(const model_host::ModelHost& host) {
  const std::filesystem::path& recovery = host.model().state.paths.recovery;
  return ov_model::recovery_writer::waiting_recovery(recovery).value_or(recovery);
}

// While the launch's recovery question is up, a second one (a session handed
// over meanwhile) waits for its answer rather than opening beside it.
struct LaunchOffer {
  bool up = false;
  // Set by leave_recovery_for_next_start and not reset, so it holds for the rest of the run.
  bool withheld = false;
  std::vector<std::function<void()>> waiting;
};
LaunchOffer& launch_offer() {
  static LaunchOffer offer;
  return offer;
}

// Keeps the launch's question up until its last holder lets go: once it is
// answered and what the answer started has finished, or once its dialog
// closes without a button and drops the callback that holds this. What
// waited goes on a later turn, not inside the dialog's teardown.
struct LaunchOfferHold {
  LaunchOfferHold() { launch_offer().up = true; }
  ~LaunchOfferHold() {
    LaunchOffer& offer = launch_offer();
    // Cleared before the waiting steps are posted, because each of them goes through
    // confirm_session_replacement again and would queue itself once more if the flag were still
    // set. The exchange empties the list, so a step is posted once.
    offer.up = false;
    for (auto& next : std::exchange(offer.waiting, {})) ov_ui::post(std::move(next));
  }
  // A copy's destructor would clear the flag while the first holder still lives; sharing goes
  // through a shared_ptr.
  LaunchOfferHold(const LaunchOfferHold&) = delete;
  LaunchOfferHold& operator=(const LaunchOfferHold&) = delete;
};

std::string home_folder() {
  const char* home = std::getenv("HOME");
  return home != nullptr ? std::string(home) : std::string("/");
}

}  // namespace

// A snapshot, not a view: code that waits for a dialog must take it again afterwards.
SessionState session_state(const model_host::ModelHost& host) {
  const auto& state = host.model().state;
  SessionState result;
  result.recovery_pending = state.recovery_pending;
  result.dirty = state.session_dirty;
  if (state.session_path) result.path = state.session_path->string();
  return result;
}

QWidget* prompt_window() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible() && window->isWindow() && !window->inherits("QMenu")) return window;
  return nullptr;
}

void dispatch(model_host::ModelHost& host, Intent intent) {
  // Intents for a host that has shut down are dropped here, so callers need no check of their own.
  if (host.shut_down()) return;
  (void)host.dispatch_system(std::move(intent));
}

void report_problem(model_host::ModelHost& host, std::string text) {
  dispatch(host, ov_model::intent::Interface{ov_model::intent::interface::ShowProblem{std::move(text)}});
}

// Decides whether the open session may be replaced. If check_recovery is set it asks about a
// pending recovery first, then about unsaved changes, and a yes needs both settled. The answer can
// come at once or after several dialogs, and not at all if the host goes while the save question
// is up.
void confirm_session_replacement(const ModelHostHandle& host, QWidget* window, bool check_recovery,
                                 std::function<void(bool)> answer) {
  const Weak weak = host;
  QPointer<QWidget> carrier(window);
  // The launch's recovery question holds the modal slot: what comes while
  // it is up waits for its answer.
  if (check_recovery && launch_offer().up) {
    launch_offer().waiting.push_back([weak, carrier, answer] {
      // Runs the whole check again, since the launch's answer may have recovered or discarded the
      // pending work.
      if (auto host = weak.lock()) confirm_session_replacement(host, carrier, true, answer);
    });
    return;
  }
  if (host->modal_up()) return answer(false);
  if (!check_recovery || !session_state(*host).recovery_pending) return ask_to_save(host, window, std::move(answer));
  ask_holding_modal(host, window, recovery_prompt(), [weak, carrier, answer](std::optional<int> chosen) {
    auto host = weak.lock();
    if (!host || !chosen || *chosen == 2) return answer(false);
    if (*chosen == 0) {
      // The recovered session, if any, is the open one now.
      return recover(host, carrier, [answer] { answer(false); });
    }
    dispatch(*host, general_intent(general::DiscardRecovery{}));
    // Discarding settles the recovery alone; the open session may still have unsaved changes.
    ask_to_save(weak, carrier, answer);
  });
}

void present_session(const ModelHostHandle& host, QWidget* window, std::string path, Done done) {
  const Weak weak = host;
  confirm_session_replacement(host, window, true, [weak, path = std::move(path), done](bool yes) {
    auto host = weak.lock();
    if (!host) return;
    if (!yes) return finish(done);
    // Looked at after the questions, so that a render begun while they were up also stops the
    // opening.
    if (exporting(*host)) {
      report_problem(*host, "Stop the active render or recording before opening a session.");
      return finish(done);
    }
    auto read = ov_model::session::Session::read(path, host->model().catalog);
    if (!read) {
      // The model reads it again and reports its own problem text.
      dispatch(*host, general_intent(general::OpenSession{path}));
      return finish(done);
    }
    relink_and_open(host, std::move(*read), path, false, done);
  });
}

void relink_and_open(const ModelHostHandle& host, ov_model::session::Session session, std::string path,
                     bool recovered, Done done) {
  relink_row(std::make_shared<Relink>(Relink{host, std::move(session), std::move(path), recovered, std::move(done)}),
             0);
}

// Must run before offer_recovery_at_launch to have an effect there; the pending copy itself is
// left alone.
void leave_recovery_for_next_start() { launch_offer().withheld = true; }

void offer_recovery_at_launch(const ModelHostHandle& host) {
  if (!session_state(*host).recovery_pending || host->modal_up() || launch_offer().up) return;
  if (launch_offer().withheld) {
    std::fprintf(stderr, "orvelune: recovery: an earlier run's unsaved work waits for the next start of the window: %s\n",
                 earlier_copy(*host).c_str());
    return;
  }
  QWidget* window = prompt_window();
  if (window == nullptr) return;  // no answer would come; the menu still offers it
  // From here on, other sessions' questions queue up. The callback owns the hold, so dropping the
  // callback unanswered releases it as well.
  auto hold = std::make_shared<LaunchOfferHold>();
  const Weak weak = host;
  QPointer<QWidget> carrier(window);
  ask_holding_modal(host, window, recovery_prompt(), [weak, carrier, hold](std::optional<int> chosen) {
    auto host = weak.lock();
    if (!host || !chosen || *chosen == 2) return;
    // The empty Done keeps the hold alive through the recovery's own dialogs; without it, a
    // waiting session would be asked about midway.
    if (*chosen == 0) return recover(host, carrier, [hold] {});
    dispatch(*host, general_intent(general::DiscardRecovery{}));
  });
}

void recover(const ModelHostHandle& host, QWidget* window, Done done) {
  const std::filesystem::path file = earlier_copy(*host);
  auto read = ov_model::session::Session::read(file, host->model().catalog);
  // An unreadable copy is left to the model's own recovery intent, and no relinking is done.
  if (!read) {
    dispatch(*host, general_intent(general::RecoverSession{}));
    return finish(done);
  }
  const Weak weak = host;
  // Shared because the callback is a const lambda, yet has to move the session out on its last
  // line.
  auto session = std::make_shared<ov_model::session::Session>(std::move(*read));
  // Passes false for check_recovery: the recovery is what is being carried out, and at launch the
  // flag is still up, so true would make this call wait for itself.
  confirm_session_replacement(host, window, false, [weak, file, session, done](bool yes) {
    auto host = weak.lock();
    if (!host) return;
    if (!yes) return finish(done);
    // Written back in canonical form before it is opened.
    const auto failed = [&](const std::string& why) {
      report_problem(*host, "Couldn't recover the session: " + why);
      finish(done);
    };
    const auto folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path("/");
    // Each step returns on failure, so the session is opened only once its canonical bytes have
    // been written.
    if (auto made = ov_fs::create_private_folders(folder); !made) return failed(made.error().text);
    auto bytes = session->data(host->model().catalog);
    if (!bytes) return failed(bytes.error().message());
    if (auto written = ov_model::session::atomic_write(file, *bytes, ov_fs::Access::owner_only); !written)
      return failed(written.error().message());
    relink_and_open(host, std::move(*session), file.string(), true, done);
  });
}

void present_save_session(const ModelHostHandle& host, bool save_as, Done done) {
  const SessionState state = session_state(*host);
  // Save with a known path goes there with no dialog; Save As, and a session without a path, go on
  // to the panel.
  if (!save_as && state.path) {
    dispatch(*host, general_intent(general::SaveSession{*state.path}));
    return finish(done);
  }
  std::string name = "Untitled.orvelune";
  std::string folder = home_folder();
  if (state.path) {
    const std::filesystem::path current(*state.path);
    if (save_as && !file_name(*state.path).empty()) name = current.filename().string();
    folder = current.parent_path().string();
  }
  const Weak weak = host;
  dialogs().save_file(
      "Save settings, media references, audio placement and recorded performance. Media files stay separate.",
      session_types(), folder, name, [weak, done](PanelAnswer answer) {
        auto host = weak.lock();
        if (!host) return;
        // Neither a path nor an error means the panel was cancelled. Done runs in all three cases
        // and says nothing of the outcome, so ask_to_save looks at the dirty flag instead.
        if (answer.path) {
          dispatch(*host, general_intent(general::SaveSession{session_path(*answer.path)}));
        } else if (answer.error) {
          report_problem(*host, *answer.error);
        }
        finish(done);
      });
}

void new_session(const ModelHostHandle& host) {
  if (exporting(*host)) return;
  const Weak weak = host;
  confirm_session_replacement(host, prompt_window(), true, [weak](bool yes) {
    if (auto host = weak.lock(); host && yes) dispatch(*host, general_intent(general::NewSession{}));
  });
}

void open_session(const ModelHostHandle& host) {
  // Picked before the panel opens, so the later questions go to the window in front at that time,
  // or to none if it has been destroyed.
  QPointer<QWidget> window(prompt_window());
  const Weak weak = host;
  dialogs().open_file(std::nullopt, session_types(), [weak, window](PanelAnswer answer) {
    auto host = weak.lock();
    if (!host) return;
    if (answer.path) return present_session(host, window, *answer.path);
    if (answer.error) report_problem(*host, *answer.error);
  });
}

void open_recent_session(const ModelHostHandle& host, std::string path) {
  present_session(host, prompt_window(), std::move(path));
}

void save_session(const ModelHostHandle& host) { present_save_session(host, false); }
void save_session_as(const ModelHostHandle& host) { present_save_session(host, true); }
void recover_session(const ModelHostHandle& host) { recover(host, prompt_window()); }
void discard_session_recovery(const ModelHostHandle& host) { dispatch(*host, general_intent(general::DiscardRecovery{})); }

}  // namespace ov_views::shell::session_ui
