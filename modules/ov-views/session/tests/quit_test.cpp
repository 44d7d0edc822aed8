/*
 * Drives a quit request from its first checks, through a question when something would be lost, to
 * the call that ends the application, which here only raises a counter. The fake host supplies the
 * recording state and the model supplies exports, unsaved changes and the render queue. The
 * scripted dialogs keep each question open until the test answers it, so the state in between can
 * be examined. The phase lives on the windows object and outlasts a single request: declining
 * returns it to Idle, while a test that quits again after a completed quit has to reset it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "ov_views/shell/tray.h"
#include "session_fixture.h"

namespace ov_views::shell::session_ui::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class QuitTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // Replaces the real exit, so a completed quit leaves the test running and can be counted.
    set_application_quit([this] { ++quits; });
    Views views = stubs::stub_views();
    views.request_quit = [this](const std::shared_ptr<ApplicationWindows>& w) { request_quit(w, session_host); };
    views.refresh_menu_bar = [](bool, bool, std::optional<bool>) {};
    windows = ApplicationWindows::create(port, views, [] { return std::vector<Frame>{{0, 0, 1920, 1080}}; });
  }
  void TearDown() override {
    set_tray_probe({});
    // The hook captures this fixture, so it must be removed before the fixture is destroyed.
    set_application_quit(nullptr);
    if (auto* main = windows->main_window()) main->remove();
    windows.reset();
    SessionTest::TearDown();
  }

  void quit() { request_quit(windows, session_host); }
  // The windows object stores the phase as a plain number; the cast gives it back its names.
  QuitPhase phase() const { return QuitPhase(windows->quit_state()); }

 public:
  // Public because a case function calls it through a QuitTest reference, which C++ does not allow
  // for a protected member from a derived test class. The failure stays in force until the host's
  // failures are cleared.
  void fail_recording_reads(const char* text) {
    host->failures["recording_state"] = ov_host::HostError{ov_host::HostErrorKind::Internal, text};
  }


 protected:
  std::shared_ptr<shell::testing::FakeHost> port = std::make_shared<shell::testing::FakeHost>();
  std::shared_ptr<ApplicationWindows> windows;
  int quits = 0;
};

TEST_F(QuitTest, NothingToLoseQuitsAtOnce) {
  quit();
  EXPECT_TRUE(scripted->asked.empty());
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(phase(), QuitPhase::Quitting);
  EXPECT_EQ(port->shutdowns, 1);
  // The second request finds the phase at Quitting and must not end the application again.
  quit();
  EXPECT_EQ(quits, 1) << "once";
}

TEST_F(QuitTest, TheStopPromptNamesWhatRunsOnTheMainWindow) {
  // The title follows the recording, and the message gains a sentence for renders. The second row
  // has both: a recording title, and a message that also says what happens to the queue.
  const struct {
    bool recording;
    bool finishing;
    bool exporting;
    bool tray;
    const char* title;
    const char* message;
    std::vector<std::string> buttons;
  } cases[] = {
      {true, false, false, true, "Stop recording and quit?",
       "The recording is finished and saved to Videos › Orvelune before Orvelune quits.",
       {"Keep Recording", "Stop and Quit"}},
      {false, true, true, true, "Stop recording and quit?",
       "The recording is finished and saved to Videos › Orvelune before Orvelune quits. Active renders will stop and "
       "queued jobs will be discarded.",
       {"Keep Recording", "Stop and Quit"}},
      {false, false, true, true, "Quit and stop rendering?",
       "Active renders will stop and queued jobs will be discarded. Close the deck to keep working in tray mode.",
       {"Keep Running", "Quit"}},
      // Without a tray closing the deck quits as well: it is not offered.
      {false, false, true, false, "Quit and stop rendering?",
       "Active renders will stop and queued jobs will be discarded.", {"Keep Running", "Quit"}},
  };
  // The deck is opened first, so that the checks can tell it is the window the question is asked
  // on.
  ShellWindow* main = *ov_ui::update([&] { return windows->open_main({0, 0, 1280, 800}); });
  for (const auto& c : cases) {
    scripted->asked.clear();
    host->recording.recording = c.recording;
    host->recording.finishing = c.finishing;
    m().services.export_running = c.exporting;
    // The flag is copied into the probe, which stays set after this round of the loop has ended.
    set_tray_probe([tray = c.tray] { return tray; });
    quit();
    EXPECT_EQ(phase(), QuitPhase::Asking);
    // A request during Asking must join the open question, not put up a second one.
    quit();
    ASSERT_EQ(scripted->asked.size(), 1u) << "one prompt, asked twice";
    EXPECT_EQ(scripted->asked[0].window, main);
    EXPECT_EQ(scripted->asked[0].prompt.title, c.title);
    EXPECT_EQ(scripted->asked[0].prompt.message, c.message);
    EXPECT_EQ(scripted->asked[0].prompt.buttons, c.buttons);
    // In all four rows the first button is the one that keeps things running. It returns the phase
    // to Idle, which is why the loop can quit again without a reset.
    scripted->answer(0);
    EXPECT_EQ(phase(), QuitPhase::Idle);
    EXPECT_FALSE(m().services.render_queue.paused) << "declining stops nothing";
    EXPECT_EQ(quits, 0);
  }
}

// The question stands only while something runs: once the render or the
// recording it asks about has ended, it is taken back, and the quit asked
// for goes on; a question still needed stays.
enum class Running { Export, Recording, Finishing };

class StaleQuestionTest : public QuitTest, public ::testing::WithParamInterface<Running> {
 protected:
  // Changes only the state that the quit reads. Nothing is told of it, so tell_views has to follow
  // before the question can react.
  void running(bool on) {
    switch (GetParam()) {
      case Running::Export: m().services.export_running = on; break;
      case Running::Recording: host->recording.recording = on; break;
      case Running::Finishing: host->recording.finishing = on; break;
    }
  }
  // Any change reaches the views; a knob turned here stands for the model's
  // own report that the render or the recording ended.
  void tell_views() {
    // The value must differ each time to count as a change: 0.3 becomes 0.4 on the first call and
    // 0.5 on the second.
    intensity += 0.1;
    ov_ui::update([&] { session_host->dispatch_system(ov_model::intent::EditParameter{intensity, param("intensity")}); });
    run_for(50ms);
  }
  double intensity = 0.3;
};

TEST_P(StaleQuestionTest, IsTakenBackOnceNothingRuns) {
  (void)ov_ui::update([&] { return windows->open_main({0, 0, 1280, 800}); });
  running(true);
  quit();
  ASSERT_EQ(scripted->asked.size(), 1u);
  // A change alone must not take the question back while the work still runs.
  tell_views();
  EXPECT_EQ(quits, 0) << "still running";
  EXPECT_TRUE(scripted->asked[0].answer) << "still asked";
  running(false);
  tell_views();
  // An empty answer function is how a withdrawn question looks to the scripted dialogs. The quit
  // then goes on as if nothing had been running.
  EXPECT_FALSE(scripted->asked[0].answer) << "the question was taken back";
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(phase(), QuitPhase::Quitting);
}

INSTANTIATE_TEST_SUITE_P(Runs, StaleQuestionTest,
                         ::testing::Values(Running::Export, Running::Recording, Running::Finishing),
                         [](const auto& info) {
                           // Names the runs, so a failure reads as
                           // Runs/StaleQuestionTest.IsTakenBackOnceNothingRuns/Export and not as a
                           // bare index.
                           switch (info.param) {
                             case Running::Export: return "Export";
                             case Running::Recording: return "Recording";
                             case Running::Finishing: return "Finishing";
                           }
                           return "";
                         });

TEST_F(QuitTest, AFinishingRecordingIsWaitedForBeforeQuitting) {
  host->recording.finishing = true;
  quit();
  ::testing::internal::CaptureStderr();
  // The second button agrees to stop. The recording is still being finished, so the phase goes to
  // Stopping, not straight to Quitting, and the queue is paused meanwhile.
  scripted->answer(1);
  EXPECT_EQ(phase(), QuitPhase::Stopping);
  EXPECT_TRUE(m().services.render_queue.paused);
  // Gives the wait 150 ms of event loop in three runs, so it is checked more than once while the
  // recording is unfinished.
  for (int i = 0; i < 3; ++i) run_for(50ms);
  EXPECT_EQ(quits, 0) << "still finishing";
  host->recording.finishing = false;
  // An error at this point must not hold the quit back: it is written to stderr and the
  // application still ends.
  host->recording.error = "disk full";
  run_for(50ms);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "orvelune: recording failed while quitting: disk full\n");
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(phase(), QuitPhase::Quitting);
}

// Covers the moment after the person agreed to stop: if the recording is still running, or its
// state cannot be read, the quit is given up with a problem and not carried through.
TEST_F(QuitTest, AnUnconfirmedStopKeepsTheApplicationRunning) {
  const struct {
    const char* name;
    std::function<void(QuitTest&)> after_stop;
    std::string problem;
  } cases[] = {
      {"still recording", [](QuitTest&) {}, "Could not stop recording. Orvelune is still running."},
      {"unreadable", [](QuitTest& t) { t.fail_recording_reads("host gone"); },
       "Could not check whether the recording finished saving: host gone. Orvelune is still running."},
  };
  for (const auto& c : cases) {
    // Removes the read failure of an earlier round, which would otherwise stop the quit before its
    // question.
    host->failures.clear();
    host->recording.recording = true;
    quit();
    // Runs while the question is open. The read before the prompt has then already succeeded, and
    // only the one after the answer fails.
    c.after_stop(*this);
    scripted->answer(1);
    EXPECT_EQ(problem(), c.problem) << c.name;
    // Back at Idle and not at Stopping, so that a later request can ask again.
    EXPECT_EQ(phase(), QuitPhase::Idle) << c.name;
    EXPECT_EQ(quits, 0) << c.name;
  }
}

TEST_F(QuitTest, AnUnreadableRecordingStateBeforeThePromptStopsTheQuit) {
  // Set before the request, so the very first read fails. No question may be built on an unknown
  // state, and the message differs from the one used after a stop.
  fail_recording_reads("no engine");
  quit();
  EXPECT_EQ(problem(), "Could not check recording before quitting: no engine");
  EXPECT_EQ(phase(), QuitPhase::Idle);
  EXPECT_TRUE(scripted->asked.empty());
  EXPECT_EQ(quits, 0);
}

TEST_F(QuitTest, UnsavedChangesAreAskedAboutBeforeQuitting) {
  // The buttons count from 0: Save, Don't Save, Cancel. Closing the question without an answer, or
  // the save panel without a file, has to work like Cancel.
  const struct {
    const char* name;
    std::function<void(ScriptedDialogs&, const std::filesystem::path&)> answers;
    bool quits;
  } cases[] = {
      {"Cancel", [](ScriptedDialogs& d, const auto&) { d.answer(2); }, false},
      {"no answer", [](ScriptedDialogs& d, const auto&) { d.answer(std::nullopt); }, false},
      {"Save, panel cancelled",
       [](ScriptedDialogs& d, const auto&) {
         // Save leads on to the file panel because this session has no path yet, so the row needs
         // a second answer.
         d.answer(0);
         d.choose(PanelAnswer{});
       },
       false},
      {"Don't Save", [](ScriptedDialogs& d, const auto&) { d.answer(1); }, true},
      {"Save",
       [](ScriptedDialogs& d, const std::filesystem::path& file) {
         d.answer(0);
         d.choose(PanelAnswer{file.string(), std::nullopt});
       },
       true},
  };
  for (const auto& c : cases) {
    scripted->asked.clear();
    scripted->panels.clear();
    // Marked as changed by hand in each round, since a round that saved may have cleared the mark.
    m().state.session_dirty = true;
    windows->set_quit_state(0);  // as in a new run
    quits = 0;
    quit();
    ASSERT_EQ(scripted->titles(), std::vector<std::string>{"Save this session before quitting?"}) << c.name;
    EXPECT_EQ(phase(), QuitPhase::Asking);
    // The name is given without an extension; the check after the loop expects the saved file to
    // have gained one.
    c.answers(*scripted, folder / "Kept");
    EXPECT_EQ(quits, c.quits ? 1 : 0) << c.name;
    EXPECT_EQ(phase(), c.quits ? QuitPhase::Quitting : QuitPhase::Idle) << c.name;
  }
  EXPECT_TRUE(std::filesystem::exists(folder / "Kept.orvelune"));
}

// While a question is up nothing acts behind it: the agent server, OSC and
// MIDI are refused as busy until it is answered, and the answer itself acts.
TEST_F(QuitTest, EveryQuestionHoldsTheModalSlotWhileItIsUp) {
  // Four questions from different places, each with an answer that closes it. The table holds only
  // how to raise it and how to end it, since the checks on the slot are the same for all.
  const struct {
    const char* name;
    std::function<void()> ask;
    std::optional<int> answer;
  } cases[] = {
      {"recovery at launch",
       [&] {
         m().state.recovery_pending = true;
         offer_recovery_at_launch(session_host);
       },
       2},
      {"save before a new session",
       [&] {
         m().state.session_dirty = true;
         new_session(session_host);
       },
       2},
      {"unsaved work at the quit",
       [&] {
         m().state.session_dirty = true;
         quit();
       },
       std::nullopt},
      {"a recording at the quit",
       [&] {
         host->recording.recording = true;
         quit();
       },
       0},
  };
  // Takes the entry meant for outside control, which honours the modal slot, and moves the look by
  // one so that an accepted step is visible in the model.
  const auto remote_step = [&] {
    return session_host->dispatch_external(ov_model::intent::General{ov_model::intent::general::StepLook{1}});
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scripted->asked.clear();
    windows->set_quit_state(0);
    c.ask();
    ASSERT_EQ(scripted->asked.size(), 1u);
    EXPECT_TRUE(session_host->modal_up());
    // Kept to show that the refused step changed nothing, beyond returning an error.
    const std::size_t look = m().look_index;
    const auto refused = remote_step();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), model_host::ExternalDispatchError::Busy);
    EXPECT_EQ(m().look_index, look);
    scripted->answer(c.answer);
    EXPECT_FALSE(session_host->modal_up());
    // The same step must now be accepted, which shows that the slot was the only thing in its way.
    EXPECT_TRUE(remote_step());
    // All three causes are cleared whichever row ran, so the next row raises its own question and
    // no other.
    m().state.recovery_pending = false;
    m().state.session_dirty = false;
    host->recording.recording = false;
  }
  // A question whose dialog goes without an answer gives the slot back too.
  m().state.session_dirty = true;
  windows->set_quit_state(0);
  quit();
  ASSERT_TRUE(session_host->modal_up());
  // Dropping the answer function destroys what it holds. The slot has to be released by that, or a
  // dialog that vanished would block outside control for good.
  scripted->asked.back().answer = nullptr;
  EXPECT_FALSE(session_host->modal_up());
}

// Work the person chose not to keep leaves nothing to recover at the next
// start; the copy of work kept unsaved stays, for a crash.
TEST_F(QuitTest, DontSaveLeavesNoCopyToRecover) {
  const fs::path recovery = m().state.paths.recovery;
  // Cancel comes first because the application goes on after it; Don't Save completes the quit and
  // so must be last.
  for (const int chosen : {2, 1}) {
    SCOPED_TRACE(chosen == 1 ? "Don't Save" : "Cancel");
    // Makes a real change through the model and then has the recovery copy written, so that there
    // is a file to keep or to remove.
    session_host->dispatch_system(ov_model::intent::EditParameter{0.25, m().param("noise").value()});
    session_host->dispatch_system(ov_model::intent::General{ov_model::intent::general::FlushRecovery{}});
    ASSERT_TRUE(fs::exists(recovery));
    windows->set_quit_state(0);
    quit();
    scripted->answer(chosen);
    EXPECT_EQ(quits, chosen == 1 ? 1 : 0);
    // After Cancel the copy must still be there; after Don't Save it must be gone.
    EXPECT_EQ(fs::exists(recovery), chosen != 1);
  }
  // The shut-down that follows the quit writes no copy either.
  session_host->shutdown();
  EXPECT_FALSE(fs::exists(recovery));
}

}  // namespace
}  // namespace ov_views::shell::session_ui::testing

namespace ov_views::shell::session_ui::testing {
namespace {

TEST_F(QuitTest, WithoutAWindowToAskOnTheQuitIsDeclinedAndCanBeAskedAgain) {
  host->recording.recording = true;
  // With its only window hidden there is nothing to put the question on, although the recording
  // makes one necessary.
  window->hide();
  ASSERT_EQ(prompt_window(), nullptr);
  quit();
  // If the phase stayed at Asking with no question open, every later request would be taken for a
  // repeat and the application could no longer be quit.
  EXPECT_EQ(phase(), QuitPhase::Idle);
  EXPECT_EQ(quits, 0);
  window->show();
  ov_ui_testing::show_active(window.get());
  quit();
  EXPECT_EQ(scripted->asked.size(), 1u) << "asked on the next quit";
}

}  // namespace
}  // namespace ov_views::shell::session_ui::testing
