/*
 * Runs the session commands (new, open, save, recover) against a real model and answers their
 * questions through the scripted dialogs. A test plants flags such as session_dirty or
 * recovery_pending, calls a command, answers by button index, and then reads the outcome from the
 * model, the disk or the list of prompts. Saving through the host also sets the session path, so
 * tests that prepare a file this way reset the path before they open it. Work put off to the
 * scheduler happens when run_ready is called.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ov_model/session/atomic_write.h"
#include "ov_model/session/session.h"
#include "ov_ui/keys.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/session_ui/install.h"
#include "ov_views/shell/views.h"
#include "session_fixture.h"

namespace ov_views::shell::session_ui::testing {
namespace {

namespace fs = std::filesystem;
namespace general = ov_model::intent::general;

class SessionCommandsTest : public SessionTest {
 protected:
  // Rises when the session is replaced, so tests compare it before and after a command instead of
  // looking into the new session.
  std::uint64_t generation() { return m().session_generation; }

  // The current session saved to `file`, then given references to files
  // that do not exist.
  fs::path session_with_missing_media(const fs::path& file) {
    // Saving first and reading back gives a valid document in which just the two references are
    // wrong. The save also makes `file` the current session, which the caller has to undo.
    session_host->dispatch_system(ov_model::intent::General{general::SaveSession{file.string()}});
    auto read = ov_model::session::Session::read(file, m().catalog);
    EXPECT_TRUE(read) << (read ? "" : read.error().message());
    read->media = ov_model::session::Asset{"/nowhere/clip.mov", std::nullopt};
    read->audio = ov_model::session::Asset{"/nowhere/song.wav", std::nullopt};
    auto bytes = read->data(m().catalog);
    EXPECT_TRUE(bytes);
    EXPECT_TRUE(ov_model::session::atomic_write(file, *bytes));
    return file;
  }
};

TEST_F(SessionCommandsTest, NewSessionAsksAboutTheRecoveryFirstAndThenAboutUnsavedChanges) {
  const struct {
    bool dirty;
    std::vector<std::string> titles;
  } cases[] = {
      {false, {"A previous session can be recovered"}},
      {true, {"A previous session can be recovered", "Save this session before opening another?"}},
  };
  for (const auto& c : cases) {
    // Emptied each round so that index 0 is this round's first prompt.
    scripted->asked.clear();
    m().state.recovery_pending = true;
    m().state.session_dirty = c.dirty;
    const auto before = generation();
    new_session(session_host);
    ASSERT_EQ(scripted->titles().size(), 1u);
    EXPECT_EQ(scripted->asked[0].prompt.buttons, (std::vector<std::string>{"Recover", "Discard Recovery", "Cancel"}));
    EXPECT_EQ(scripted->asked[0].window, window.get());
    // Answers are positions in the button list checked above: 0 is Recover, 1 is Discard Recovery,
    // 2 is Cancel.
    scripted->answer(1);
    EXPECT_FALSE(m().state.recovery_pending) << "discarded";
    EXPECT_EQ(scripted->titles(), c.titles);
    // With unsaved changes, discarding the recovery only leads to the next question, and the
    // session must survive until that one is answered too. A clean session has already been
    // replaced by now.
    if (c.dirty) {
      EXPECT_EQ(generation(), before) << "not before the second answer";
      scripted->answer(1);  // Don't Save
    }
    EXPECT_GT(generation(), before) << "a new session";
  }
}

TEST_F(SessionCommandsTest, ReplacementIsRefusedByCancelByNoAnswerAndByACancelledSave) {
  const struct {
    // Each row plays a whole conversation, since the save case needs two answers and the others
    // one.
    const char* name;
    std::function<void(ScriptedDialogs&)> answers;
  } cases[] = {
      {"Cancel", [](ScriptedDialogs& d) { d.answer(2); }},
      {"no answer", [](ScriptedDialogs& d) { d.answer(std::nullopt); }},
      {"Save, then the panel cancelled",
       [](ScriptedDialogs& d) {
         // Save is button 0. The session has no file yet, so saving opens a panel, and cancelling
         // that must also cancel the replacement.
         d.answer(0);
         ASSERT_EQ(d.panels.size(), 1u);
         d.choose(PanelAnswer{});
       }},
  };
  for (const auto& c : cases) {
    scripted->asked.clear();
    scripted->panels.clear();
    m().state.session_dirty = true;
    const auto before = generation();
    new_session(session_host);
    ASSERT_EQ(scripted->titles(), std::vector<std::string>{"Save this session before opening another?"}) << c.name;
    c.answers(*scripted);
    // Both halves matter: the session was not replaced, and its changes still count as unsaved.
    EXPECT_EQ(generation(), before) << c.name;
    EXPECT_TRUE(m().state.session_dirty) << c.name;
  }
}

TEST_F(SessionCommandsTest, NothingHappensToANewSessionWhileAMovieExports) {
  // The export is checked before anything is asked; the session is made dirty so that a question
  // would otherwise be due.
  m().services.export_running = true;
  m().state.session_dirty = true;
  const auto before = generation();
  new_session(session_host);
  EXPECT_TRUE(scripted->asked.empty());
  EXPECT_EQ(generation(), before);
}

TEST_F(SessionCommandsTest, SavingAsksOnlyWithoutAFileOrForSaveAs) {
  // The home folder is what the panel offers when the session has no file of its own.
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr);
  const fs::path show = folder / "x" / "y" / "Show.orvelune";
  // The last row really writes, so its folder has to exist beforehand.
  fs::create_directories(show.parent_path());
  const struct {
    std::optional<fs::path> current;
    bool save_as;
    // No value means that no panel may open at all.
    std::optional<std::pair<std::string, std::string>> offered;  // folder, name
  } cases[] = {
      {std::nullopt, false, std::pair{std::string(home), std::string("Untitled.orvelune")}},
      {std::nullopt, true, std::pair{std::string(home), std::string("Untitled.orvelune")}},
      {show, true, std::pair{show.parent_path().string(), std::string("Show.orvelune")}},
      {show, false, std::nullopt},
  };
  for (const auto& c : cases) {
    scripted->panels.clear();
    m().state.session_path = c.current;
    present_save_session(session_host, c.save_as);
    // This row alone writes the file, as the panels of the earlier rows are never answered, so
    // finding it on disk proves the direct save.
    if (!c.offered) {
      EXPECT_TRUE(scripted->panels.empty());
      EXPECT_TRUE(fs::exists(show)) << "saved to the current file";
      continue;
    }
    ASSERT_EQ(scripted->panels.size(), 1u);
    const auto& panel = scripted->panels[0];
    EXPECT_EQ(panel.kind, "save");
    EXPECT_EQ(panel.folder, c.offered->first);
    EXPECT_EQ(panel.name, c.offered->second);
    EXPECT_EQ(panel.types, (std::vector<ContentType>{{ContentType::Kind::Extension, "orvelune"}}));
    EXPECT_EQ(panel.message,
              "Save settings, media references, audio placement and recorded performance. Media files stay separate.");
  }
}

TEST_F(SessionCommandsTest, TheSavePanelsAnswerSavesWithTheExtensionOrReportsItsError) {
  save_session(session_host);
  // A PanelAnswer holds a path and an error. "Show" is given without an extension, and both the
  // file and the session path must end up as "Show.orvelune".
  scripted->choose(PanelAnswer{(folder / "Show").string(), std::nullopt});
  EXPECT_TRUE(fs::exists(folder / "Show.orvelune"));
  EXPECT_EQ(saved_path(), folder / "Show.orvelune");

  // The session has a file by now, yet this command still asks.
  save_session_as(session_host);
  scripted->choose(PanelAnswer{std::nullopt, "the panel returned no file"});
  EXPECT_EQ(problem(), "the panel returned no file");
}

TEST_F(SessionCommandsTest, MissingMediaIsAskedForInOrderBeforeTheDocumentGoesToTheModel) {
  const fs::path file = session_with_missing_media(folder / "Missing.orvelune");
  const fs::path movie = folder / "found.mov";
  const fs::path song = folder / "found.wav";
  std::ofstream(movie) << "x";
  std::ofstream(song) << "x";
  // Undoes the path set by the helper's save, so that a path seen later comes from opening.
  m().state.session_path.reset();

  // The refused round has to come first: it expects no session path at the end, and the successful
  // round sets one.
  for (const bool locate : {false, true}) {
    scripted->panels.clear();
    // Cleared so that the list compared below holds this round's loads alone.
    host->loaded.clear();
    m().status = {};
    open_recent_session(session_host, file.string());
    ASSERT_EQ(scripted->panels.size(), 1u);
    EXPECT_EQ(scripted->panels[0].message, "Locate missing media: clip.mov");
    EXPECT_EQ(scripted->panels[0].types, (std::vector<ContentType>{{ContentType::Kind::Identifier, "public.image"},
                                                                    {ContentType::Kind::Identifier, "public.movie"}}));
    // Giving up on the movie does not end the questions; the audio is still asked for, and the
    // document goes to the model after both.
    scripted->choose(locate ? PanelAnswer{movie.string(), std::nullopt} : PanelAnswer{});
    ASSERT_EQ(scripted->panels.size(), 2u);
    EXPECT_EQ(scripted->panels[1].message, "Locate missing audio: song.wav");
    EXPECT_EQ(scripted->panels[1].types.front(), (ContentType{ContentType::Kind::Identifier, "public.audio"}));
    scripted->choose(locate ? PanelAnswer{song.string(), std::nullopt} : PanelAnswer{});
    if (locate) {
      EXPECT_EQ(saved_path(), file);
      EXPECT_EQ(m().status.status, "Opened Missing.orvelune");
      // The engine host gets the files in the order they were asked for, movie and then song.
      EXPECT_EQ(host->loaded, (std::vector<fs::path>{movie, song}));
    } else {
      // The model keeps the current work when the files stay missing.
      ASSERT_TRUE(problem());
      EXPECT_TRUE(problem()->starts_with("Missing ")) << *problem();
      EXPECT_FALSE(m().state.session_path);
    }
  }
}

// While the dialog asks for a missing file, standard error hears of it in
// one line, however long the stored path.
TEST_F(SessionCommandsTest, AMissingFileIsSaidOnStandardErrorWhenItIsAskedFor) {
  const fs::path file = folder / "Gone.orvelune";
  session_host->dispatch_system(ov_model::intent::General{general::SaveSession{file.string()}});
  // Far longer than a file name may be on Linux, so looking it up fails with error 36 instead of
  // the plain "not found" of the first row. The message keeps 120 characters and an ellipsis.
  const std::string long_name(100'000, 'a');
  const struct {
    std::string media;
    std::string said;
  } cases[] = {
      {"/nowhere/clip.mov", "missing media clip.mov: No such file or directory (os error 2)"},
      {"/tmp/" + long_name, "missing media " + long_name.substr(0, 120) + "…: File name too long (os error 36)"},
  };
  for (const auto& c : cases) {
    // Each round rewrites the same file and swaps in its own media reference; no audio is missing,
    // so one panel is expected.
    auto read = ov_model::session::Session::read(file, m().catalog);
    ASSERT_TRUE(read) << read.error().message();
    read->media = ov_model::session::Asset{c.media, std::nullopt};
    ASSERT_TRUE(ov_model::session::atomic_write(file, *read->data(m().catalog)));
    scripted->panels.clear();
    m().state.session_path.reset();
    ::testing::internal::CaptureStderr();
    // Captured around this call alone, so the exact comparison is not upset by output from the
    // preparation.
    open_recent_session(session_host, file.string());
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(scripted->panels.size(), 1u);
    EXPECT_EQ(said, "orvelune: session: " + file.string() + ": " + c.said + "\n");
    // Cancels the request so that it is not left open into the next round.
    scripted->choose(PanelAnswer{});
  }
}

TEST_F(SessionCommandsTest, OpeningIsRefusedWhileExportingAndUnreadableFilesGoToTheModel) {
  const fs::path file = folder / "Plain.orvelune";
  session_host->dispatch_system(ov_model::intent::General{general::SaveSession{file.string()}});
  m().state.session_path.reset();
  // The file is valid and nothing else stands in the way, so the refusal can come from the running
  // export alone.
  m().services.export_running = true;
  open_recent_session(session_host, file.string());
  EXPECT_EQ(problem(), "Stop the active render or recording before opening a session.");
  EXPECT_FALSE(m().state.session_path);

  m().services.export_running = false;
  // Cleared so that a problem seen next must stem from the broken file.
  m().status.problem.reset();
  std::ofstream(folder / "Broken.orvelune") << "{not json";
  open_recent_session(session_host, (folder / "Broken.orvelune").string());
  EXPECT_TRUE(problem()) << "the model's own problem text";
  // A document that cannot be parsed names no missing files, so there is nothing to ask the user
  // to locate.
  EXPECT_TRUE(scripted->panels.empty());
}

TEST_F(SessionCommandsTest, RecoverRewritesTheRecoveryFileAndOpensItAsRecovered) {
  const fs::path recovery = m().state.paths.recovery;
  session_host->dispatch_system(ov_model::intent::General{general::SaveSession{(folder / "Source.orvelune").string()}});
  fs::create_directories(recovery.parent_path());
  // A real saved session serves as the recovery file, so that opening it succeeds.
  fs::copy_file(folder / "Source.orvelune", recovery, fs::copy_options::overwrite_existing);
  m().state.session_path.reset();
  m().state.recovery_pending = true;
  // Without unsaved changes, recovering has no reason to ask a second question, which the count at
  // the end checks.
  m().state.session_dirty = false;

  new_session(session_host);
  scripted->answer(0);  // Recover
  EXPECT_EQ(m().status.status, "Recovered session. Save it to keep your work.");
  EXPECT_EQ(scripted->titles().size(), 1u) << "no second question";
}

TEST_F(SessionCommandsTest, OpenPanelAnswersGoToTheSessionOrTheProblemText) {
  const fs::path file = folder / "Chosen.orvelune";
  session_host->dispatch_system(ov_model::intent::General{general::SaveSession{file.string()}});
  m().state.session_path.reset();

  open_session(session_host);
  ASSERT_EQ(scripted->panels.size(), 1u);
  // Opening shows a panel without a message, unlike the request for a missing file.
  EXPECT_FALSE(scripted->panels[0].message);
  scripted->choose(PanelAnswer{std::nullopt, "the panel returned no file"});
  EXPECT_EQ(problem(), "the panel returned no file");

  open_session(session_host);
  // The error of the first panel does not block a second try, whose path opens the session.
  scripted->choose(PanelAnswer{file.string(), std::nullopt});
  EXPECT_EQ(saved_path(), file);
}


// Adds the state of a fresh start after an earlier run left work behind.
class LaunchRecoveryTest : public SessionCommandsTest {
 protected:
  // An earlier run's copy waiting aside, as the model finds it at start.
  fs::path earlier_copy_waiting() {
    const fs::path recovery = m().state.paths.recovery;
    // The copy lies beside the recovery file under another name, so the current run can write its
    // own recovery without overwriting it.
    const fs::path aside = recovery.parent_path() / "Last Session (earlier run).orvelune";
    session_host->dispatch_system(ov_model::intent::General{general::SaveSession{(folder / "Before.orvelune").string()}});
    fs::create_directories(aside.parent_path());
    fs::copy_file(folder / "Before.orvelune", aside, fs::copy_options::overwrite_existing);
    // Saving made "Before.orvelune" the current session. These lines put back what a start looks
    // like: no file open, a recovery waiting, nothing unsaved.
    m().state.session_path.reset();
    m().state.recovery_pending = true;
    m().state.session_dirty = false;
    return aside;
  }
};

TEST_F(LaunchRecoveryTest, TheLaunchAsksAboutAnEarlierRunsWork) {
  const struct {
    const char* name;
    std::optional<int> answer;
    bool still_pending;
    std::optional<std::string> status;
  } cases[] = {
      {"Recover", 0, false, "Recovered session. Save it to keep your work."},
      {"Discard Recovery", 1, false, std::nullopt},
      {"Cancel", 2, true, std::nullopt},
      {"no answer", std::nullopt, true, std::nullopt},
  };
  for (const auto& c : cases) {
    scripted->asked.clear();
    const fs::path aside = earlier_copy_waiting();
    // Cleared so that the rows expecting no status are not met by text from an earlier round.
    m().status.status.reset();
    Views views;
    // Installing just schedules the question; it appears once the scheduler runs, which stands for
    // the windows being up.
    install_views(views, session_host);
    EXPECT_TRUE(scripted->asked.empty()) << c.name << ": not before the windows are up";
    scheduler->run_ready();
    ASSERT_EQ(scripted->titles(), std::vector<std::string>{"A previous session can be recovered"}) << c.name;
    scripted->answer(c.answer);
    EXPECT_EQ(m().state.recovery_pending, c.still_pending) << c.name;
    // The copy and the pending flag go together: recovering and discarding both remove the file,
    // while Cancel or no answer keeps it for later.
    EXPECT_EQ(fs::exists(aside), c.still_pending) << c.name;
    EXPECT_EQ(m().status.status, c.status) << c.name;
    EXPECT_EQ(scripted->titles().size(), 1u) << c.name << ": one question";
  }

  // Nothing waits: nothing is asked.
  scripted->asked.clear();
  m().state.recovery_pending = false;
  offer_recovery_at_launch(session_host);
  EXPECT_TRUE(scripted->asked.empty());
}

TEST_F(LaunchRecoveryTest, ASessionHandedOverDuringTheQuestionWaitsForItsAnswer) {
  // Saved before the earlier copy is set up, because that step resets the session path this save
  // leaves behind.
  const fs::path handed = folder / "Handed.orvelune";
  session_host->dispatch_system(ov_model::intent::General{general::SaveSession{handed.string()}});
  earlier_copy_waiting();

  offer_recovery_at_launch(session_host);
  // Arrives while the question is open. It is held back, neither opened nor lost, and adds no
  // prompt of its own.
  open_recent_session(session_host, handed.string());
  EXPECT_EQ(scripted->titles().size(), 1u) << "no second question beside the first";
  EXPECT_NE(saved_path(), handed);

  scripted->answer(1);  // Discard Recovery: nothing more to ask, the handed session opens
  // The held session is opened from the scheduler, so it has to run before the path is checked.
  scheduler->run_ready();
  EXPECT_EQ(scripted->titles().size(), 1u);
  EXPECT_EQ(saved_path(), handed);
}

TEST_F(LaunchRecoveryTest, AQuestionClosedWithoutAnAnswerLetsAHandedSessionAskAgain) {
  const fs::path handed = folder / "Handed.orvelune";
  session_host->dispatch_system(ov_model::intent::General{general::SaveSession{handed.string()}});
  earlier_copy_waiting();

  offer_recovery_at_launch(session_host);
  open_recent_session(session_host, handed.string());
  // Dropping the callback also destroys what it holds, without an answer being given. The waiting
  // session may then go on, and it asks the recovery question afresh.
  scripted->asked.front().answer = nullptr;  // the dialog closed without a button and dropped its callback
  scheduler->run_ready();
  EXPECT_EQ(scripted->titles(), (std::vector<std::string>{"A previous session can be recovered",
                                                          "A previous session can be recovered"}));
  // Answers the second prompt, the latest one. Cancel here refuses the handed session and leaves
  // the recovery pending.
  scripted->answer(2);
  EXPECT_NE(saved_path(), handed);
  EXPECT_TRUE(m().state.recovery_pending);
}

TEST_F(LaunchRecoveryTest, RecoverOpensTheEarlierCopyNotTheCurrentRunsOwn) {
  const fs::path aside = earlier_copy_waiting();
  // Reads the model anew on each call, so the same lambda serves before the edit and after the
  // recovery.
  const auto noise = [&] { return m().base_values[ov_model::index(*m().param("noise"))]; };
  // Taken after the copy aside was saved and before the edit, so this is the value stored in that
  // copy.
  const double earlier_noise = noise();
  // The current run's own copy of different work sits at the recovery path.
  session_host->dispatch_system(ov_model::intent::EditParameter{0.875, m().param("noise").value()});
  // Writes the edited state, with noise at 0.875, to the recovery path, so two candidate files now
  // exist with different contents.
  session_host->dispatch_system(ov_model::intent::General{general::FlushRecovery{}});
  ASSERT_TRUE(fs::exists(m().state.paths.recovery));
  // The edit left unsaved changes, which could bring up a question about saving; this test is
  // about which file is opened.
  m().state.session_dirty = false;

  recover_session(session_host);
  EXPECT_EQ(m().status.status, "Recovered session. Save it to keep your work.");
  // Had the current run's own copy been opened, this would read 0.875.
  EXPECT_EQ(noise(), earlier_noise);
  EXPECT_FALSE(fs::exists(aside)) << "the decision is made";
  EXPECT_FALSE(m().state.recovery_pending);
}

}  // namespace
}  // namespace ov_views::shell::session_ui::testing

namespace ov_views::shell::session_ui::testing {
namespace {

TEST_F(SessionCommandsTest, TheDecksCommandsReachTheSessionOperations) {
  // Held until the end of the test, so the bindings last while the commands below are sent.
  auto listeners = bind_session_commands(window.get(), session_host);
  // Goes through the window's action dispatch, as a menu command would, instead of calling the
  // session functions directly.
  const auto send = [&](const ov_ui::Action& command) { ov_ui::update([&] { ov_ui::dispatch_action(window.get(), command); }); };

  const auto before = generation();
  send(menus::NewSession());
  EXPECT_GT(generation(), before) << "a clean session is replaced without a question";

  // A new session has no file, so Save has to ask just as Save As does. None of the three panels
  // is answered, so they simply add up.
  send(menus::SaveSession());
  send(menus::SaveSessionAs());
  send(menus::OpenSession());
  ASSERT_EQ(scripted->panels.size(), 3u);
  EXPECT_EQ(scripted->panels[0].kind, "save");
  EXPECT_EQ(scripted->panels[1].kind, "save");
  EXPECT_EQ(scripted->panels[2].kind, "open");

  // The discard command itself is the decision: the flag drops without a prompt being answered.
  m().state.recovery_pending = true;
  send(menus::DiscardSessionRecovery());
  EXPECT_FALSE(m().state.recovery_pending);

  const fs::path file = folder / "Recent.orvelune";
  session_host->dispatch_system(ov_model::intent::General{general::SaveSession{file.string()}});
  // Saving set this same path, so it is reset first; otherwise the check below would pass even if
  // the command did nothing.
  m().state.session_path.reset();
  send(menus::OpenRecentSession(file.string()));
  EXPECT_EQ(saved_path(), file);
}

}  // namespace
}  // namespace ov_views::shell::session_ui::testing
