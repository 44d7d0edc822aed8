// The commands the deck answers for a menu snapshot, and what a few of them
// do to the preferences, the finish and the viewer.
#include <algorithm>

#include "deck_commands.h"
#include "deck_fixture.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/keys.h"
#include "ov_ui/text_editor/actions.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/setup/appearance.h"

namespace ov_views::shell::testing {
namespace {

namespace m = menus;
namespace appearance = setup::appearance;
using ov_prefs::Key;
using ov_prefs::PrefValue;

bool has(const std::vector<std::string_view>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The count and the list are separate: the count is given in full, the list holds at most nine
// entries. For 63 looks the count is 63 and the list has 9. Editing and launching are switched on
// so that the cases built from this differ by the number of looks alone.
m::MenuState with_session_looks(std::uint64_t count) {
  m::MenuState menu;
  menu.perform.can_edit = true;
  menu.perform.launch_available = true;
  menu.perform.session_look_count = count;
  for (std::uint64_t i = 0; i < std::min<std::uint64_t>(count, 9); ++i) menu.perform.session_looks.push_back({"Look"});
  return menu;
}

// Each case names some commands that must be in the set and some that must not. A command in
// neither list is not checked, so a new command needs an entry here to be covered.
TEST(DeckCommandSet, FollowsTheMenuSnapshot) {
  struct Case {
    const char* what;
    m::MenuState menu;
    bool palette;
    std::vector<std::string_view> answered;
    std::vector<std::string_view> unanswered;
  };
  m::MenuState palette_open;
  palette_open.finder_open = true;
  // The movie is set on purpose: the frame and loop commands are answered with a movie alone, so
  // their absence in this case comes from the open finder.
  palette_open.movie = m::MovieState{};
  m::MenuState movie;
  movie.movie = m::MovieState{};
  m::MenuState recent;
  recent.recent_sessions = {"/s/a.orvelune"};
  recent.recovery_available = true;
  recent.b_held = true;
  // Undo alone is set, so the case can also check that Redo stays out.
  recent.can_undo = true;
  recent.export_enabled = true;
  const std::vector<Case> cases{
      {"a fresh snapshot", {}, true,
       {m::TogglePalette::kName, m::OpenMedia::kName, m::NextLook::kName, m::ToggleSplit::kName, m::HoldB::kName,
        m::TogglePlay::kName, m::CloseViewer::kName, ov_ui::FocusNext::kName},
       {m::OpenRecentSession::kName, m::RecoverSession::kName, m::ClearB::kName, m::SwapAB::kName,
        ov_ui::text_editor::Undo::kName, m::RequestExport::kName, m::NextFrame::kName, m::TriggerSessionLook::kName,
        m::NextSessionLook::kName, m::AddCurrentLookToSession::kName}},
      {"the palette open keeps look, split and transport keys for its search", palette_open, true,
       {m::TogglePalette::kName, m::HoldB::kName, m::TogglePlay::kName},
       {m::PreviousLook::kName, m::NextLook::kName, m::ToggleSplit::kName, m::NextFrame::kName,
        m::PreviousFrame::kName, m::GoToStart::kName, m::ToggleLoop::kName}},
      {"a movie under the transport", movie, true,
       {m::NextFrame::kName, m::PreviousFrame::kName, m::GoToStart::kName, m::ToggleLoop::kName}, {}},
      {"recent sessions, a recovery, a held B, an undo step and something to export", recent, true,
       {m::OpenRecentSession::kName, m::RecoverSession::kName, m::DiscardSessionRecovery::kName, m::ClearB::kName,
        m::SwapAB::kName, ov_ui::text_editor::Undo::kName, m::RequestExport::kName},
       {ov_ui::text_editor::Redo::kName}},
      {"63 session looks leave room for one more", with_session_looks(63), true,
       {m::AddCurrentLookToSession::kName, m::AddLibraryLookToSession::kName, m::TriggerSessionLook::kName,
        m::NextSessionLook::kName, m::PreviousSessionLook::kName},
       {}},
      {"64 session looks are the limit", with_session_looks(64), true, {m::TriggerSessionLook::kName},
       {m::AddCurrentLookToSession::kName, m::AddLibraryLookToSession::kName}},
      {"the picture-only deck has no palette", {}, false, {m::CloseViewer::kName, m::ToggleViewer::kName},
       {m::TogglePalette::kName}},
  };
  for (const Case& c : cases) {
    const auto names = deck_command_names(c.menu, c.palette);
    // The case's text and the command's name go into the message, as one loop runs through every
    // case.
    for (auto name : c.answered) EXPECT_TRUE(has(names, name)) << c.what << ": " << name;
    for (auto name : c.unanswered) EXPECT_FALSE(has(names, name)) << c.what << ": " << name;
  }
  // The application's own commands are never the deck's.
  const auto all = deck_command_names(with_session_looks(3), true);
  for (auto name : {m::Quit::kName, m::About::kName, m::ShowDeck::kName, m::OpenSetup::kName})
    EXPECT_FALSE(has(all, name)) << name;
}

// Adds one helper to the deck fixture: sending a command to the main deck and waiting for what
// follows from it.
class DeckCommandsTest : public DeckTest {
 protected:
  bool run(const ov_ui::Action& command) {
    // The result says whether some listener took the command, not whether its work succeeded. It
    // is kept before settling, so that the caller can go on to read preferences and widgets in
    // their final state.
    const bool handled = ov_ui::update([&] { return ov_ui::dispatch_action(&deck(), command); });
    settle();
    return handled;
  }
};

// Each preference first gets a value other than its default, so each write is a real change: 300
// to 236, 500 to 460, 200 to 300, and false to true.
TEST_F(DeckCommandsTest, ResetLayoutWritesTheFourDefaultsInOrder) {
  open();
  set_preference(Key::libraryWidth, PrefValue::of_double(300.0));
  set_preference(Key::inspectorWidth, PrefValue::of_double(500.0));
  set_preference(Key::modulationDrawerHeight, PrefValue::of_double(200.0));
  set_preference(Key::showsLibrary, PrefValue::of_bool(false));
  // Forgets the four writes of the preparation, so that the record holds the command's own.
  recording_prefs->written.clear();
  EXPECT_TRUE(run(m::ResetLayout()));
  const std::vector<std::pair<Key, PrefValue>> expected{{Key::libraryWidth, PrefValue::of_double(236.0)},
                                                        {Key::inspectorWidth, PrefValue::of_double(460.0)},
                                                        {Key::modulationDrawerHeight, PrefValue::of_double(300.0)},
                                                        {Key::showsLibrary, PrefValue::of_bool(true)}};
  // Comparing the whole record checks the order and also that nothing else was written.
  EXPECT_EQ(recording_prefs->written, expected);
}

// With nothing stored the sounds count as on, so the first toggle writes false and the second
// true. A third one meets a failing store: the value stays true and the failure goes to standard
// error.
TEST_F(DeckCommandsTest, ControlSoundsToggleFromAbsentAndReportAFailedWrite) {
  open();
  // The first toggle proves the default only if no value is stored yet.
  ASSERT_FALSE(recording_prefs->values.contains(Key::soundEnabled));
  EXPECT_TRUE(run(m::ToggleControlSounds()));
  EXPECT_EQ(recording_prefs->values.at(Key::soundEnabled), PrefValue::of_bool(false));
  EXPECT_TRUE(run(m::ToggleControlSounds()));
  EXPECT_EQ(recording_prefs->values.at(Key::soundEnabled), PrefValue::of_bool(true));

  recording_prefs->failure = "disk full";
  ::testing::internal::CaptureStderr();
  run(m::ToggleControlSounds());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "orvelune: sound preference: disk full\n");
  EXPECT_EQ(recording_prefs->values.at(Key::soundEnabled), PrefValue::of_bool(true));
}

// The finish every window draws is the appearance settings' one, installed
// as at start-up: the command must move it, not only the preference.
class FinishCommandTest : public DeckCommandsTest {
 protected:
  // The windows draw what the settings resolve, as in the application.
  FinishCommandTest() {
    // The settings are looked up at each call and not kept, so the windows follow settings that a
    // test installs anew or a command changes.
    port_finish = [this] { return appearance::AppearanceSettings::current(*model_host).resolved(); };
  }
  void TearDown() override {
    // The settings are reached through a static call and not through the fixture, so they are
    // dropped here, before the base takes down the rest, and the next test starts without them.
    appearance::AppearanceSettings::reset_for_testing();
    DeckCommandsTest::TearDown();
  }
  static std::string drawn(model_host::ModelHost& host) {
    return appearance::AppearanceSettings::current(host).dark() ? "black" : "silver";
  }
  std::optional<std::string> status() const { return model_host->model().status.status; }
};

// What is drawn and what is stored are checked apart, since a finish forced at launch holds the
// first while the toggle still moves the second. With black forced, two toggles store black and
// then silver, the windows stay black throughout, and the message names the silver of the last
// toggle.
TEST_F(FinishCommandTest, SwitchesWhatTheWindowsDrawOrSaysWhyNot) {
  using appearance::LaunchFinish;
  struct Case {
    const char* what;
    LaunchFinish forced;
    bool under_dialog;
    // The number of entries is also the number of toggles the case makes, and each entry is
    // compared right after its own toggle.
    std::vector<std::string> drawn_after;  // one toggle each
    const char* stored_after;
    std::optional<std::string> told;
  };
  const std::vector<Case> cases{
      {"nothing forced", LaunchFinish::None, false, {"black", "silver"}, "silver", std::nullopt},
      {"black forced at launch", LaunchFinish::Black, false, {"black", "black"}, "silver",
       "Silver from next launch (--finish)"},
      {"silver forced at launch", LaunchFinish::Silver, false, {"silver"}, "black",
       "Black from next launch (--finish)"},
      // The command arrives as the dialog comes up, before the deck drops its listeners.
      {"a dialog up", LaunchFinish::None, true, {"silver"}, "silver", "Finish unchanged while a dialog is open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one model host and one window, so the settings, the stored finish and the
    // status line are put back before each. The silver-forced case, for one, leaves black in the
    // store.
    appearance::AppearanceSettings::reset_for_testing();
    recording_prefs->values.insert_or_assign(Key::finish, PrefValue::of_string("silver"));
    ov_ui::update([&] { appearance::AppearanceSettings::install(*model_host, c.forced, nullptr); });
    dispatch(ov_model::intent::Services{ov_model::intent::services::ShowStatus{""}});
    // Opened in the first round alone, and only after the settings are installed, as the windows
    // ask them for their finish.
    if (!main_window) open();
    QWidget dialog;
    for (const std::string& expected : c.drawn_after) {
      const bool handled = ov_ui::update([&] {
        // The claim and the command share one update, so the deck still has its listeners when the
        // command comes. With a settle between them the command would find none, as
        // NoListenersUnderAForeignDialog shows.
        if (c.under_dialog) model_host->claim_modal(&dialog, model_host::modal::Dialog{});
        return ov_ui::dispatch_action(&deck(), m::ToggleFinish());
      });
      settle();
      // Handled in every case, the refusal under a dialog included: there the deck takes the
      // command and answers with a message.
      EXPECT_TRUE(handled);
      EXPECT_EQ(drawn(*model_host), expected);
    }
    EXPECT_EQ(recording_prefs->values.at(Key::finish), PrefValue::of_string(c.stored_after));
    // An empty status and no status compare as equal, since the reset above sends an empty text.
    EXPECT_EQ(status().value_or(""), c.told.value_or(""));
    // The messages here are notices; the deck's error line is kept for a failed write.
    EXPECT_FALSE(shown("deck/status"));
    // The claim is made with the address of a local widget, so it has to be given up before the
    // widget goes at the end of this round.
    if (c.under_dialog) ov_ui::update([&] { model_host->release_modal(&dialog); });
    settle();
  }
}

// A desktop whose finish the test turns by hand. It starts out light.
class DesktopStyle final : public appearance::SystemStyle {
 public:
  bool is_dark() override { return dark; }
  ov_ui::Subscription observe(std::function<void()> changed) override { return emitter.subscribe(changed); }
  void turn(bool now_dark) {
    // The new value is set before the event goes out, so a listener that asks is_dark() in answer
    // reads the new one.
    dark = now_dark;
    ov_ui::update([&] { emitter.send(); });
  }
  bool dark = false;
  ov_ui::EventEmitter<> emitter;
};

// A finish that follows the desktop turns with it, which the model host
// tells nobody of: the deck draws the new finish at once, not at its next
// render for something else.
TEST_F(FinishCommandTest, TheDeckTurnsWithTheDesktop) {
  auto style = std::make_shared<DesktopStyle>();
  ov_ui::update([&] { appearance::AppearanceSettings::install(*model_host, appearance::LaunchFinish::None, style); });
  open();
  // Lists every text of the deck with its colour. Two lists are equal only if the texts, their
  // colours and their order all agree.
  const auto inks = [&] {
    std::vector<std::string> out;
    for (auto* child : deck().findChildren<QWidget*>())
      if (auto* text = dynamic_cast<ov_ui::deck::DeckText*>(child))
        out.push_back(text->props().text.toStdString() + " " + text->props().color.name().toStdString());
    return out;
  };
  // Dark comes first because the style starts light, so both rounds are real turns.
  for (const bool dark : {true, false}) {
    style->turn(dark);
    settle();
    const auto turned = inks();
    // Gives the deck another reason to render without changing what it says. A text still in the
    // old colour before this would be redrawn now, and the two lists would differ.
    deck().set_error_text(std::nullopt);
    settle();
    EXPECT_EQ(turned, inks()) << (dark ? "dark" : "light");
  }
}

// The write fails, so the finish stays silver and the store's own words appear in the deck's error
// line. The control sounds report the same kind of failure on standard error instead.
TEST_F(FinishCommandTest, ShowsAFailedWrite) {
  open();
  recording_prefs->failure = "read-only";
  run(m::ToggleFinish());
  EXPECT_EQ(deck().error_text(), "read-only");
  EXPECT_TRUE(shown("deck/status"));
  EXPECT_EQ(drawn(*model_host), "silver");
}

TEST_F(DeckCommandsTest, CloseViewerGoesOnPastTheMainDeck) {
  open();
  // The main deck does listen for the command, yet the dispatch below reports it as not handled:
  // having a listener on the path and taking the command are two different things.
  EXPECT_TRUE(ov_ui::is_handled_on_path(&deck(), m::CloseViewer::kName));
  EXPECT_FALSE(run(m::CloseViewer()));
  EXPECT_TRUE(run(m::ToggleViewer()));
  EXPECT_EQ(model_host->preview_window(), model_host::PreviewWindow::PictureOnly);
  Deck* viewer = windows->viewer_window()->root_as<Deck>();
  ASSERT_NE(viewer, nullptr);
  EXPECT_FALSE(ov_ui::is_handled_on_path(viewer, m::TogglePalette::kName));
  // Sent to the viewer's own deck, since run() always dispatches to the main one. Here the command
  // is taken and the preview goes back to the main window.
  EXPECT_TRUE(ov_ui::update([&] { return ov_ui::dispatch_action(viewer, m::CloseViewer()); }));
  settle();
  EXPECT_EQ(model_host->preview_window(), model_host::PreviewWindow::Main);
}

// Escape (the command's key) leaves MIDI learn, as its Done key does, and
// goes on past the deck again once learn is off.
TEST_F(DeckCommandsTest, CloseViewerLeavesMidiLearnInTheMainDeck) {
  // The command is sent twice. The first ends MIDI learn and is taken; the second finds learn off
  // and must come back unhandled, so that others can still have it.
  open();
  ASSERT_TRUE(run(m::ToggleMidiLearn()));
  settle();
  ASSERT_TRUE(model().state.midi_learning);
  EXPECT_TRUE(run(m::CloseViewer()));
  settle();
  EXPECT_FALSE(model().state.midi_learning);
  EXPECT_FALSE(run(m::CloseViewer()));
}

// The deck drops its listeners while the dialog holds the claim and takes them up again once it is
// released. The settle after each step is needed, because the listeners follow the state and do
// not change within the claim itself.
TEST_F(DeckCommandsTest, NoListenersUnderAForeignDialog) {
  open();
  EXPECT_TRUE(ov_ui::is_handled_on_path(&deck(), m::ZoomIn::kName));
  QWidget dialog;
  ov_ui::update([&] { return model_host->claim_modal(&dialog, model_host::modal::Dialog{}); });
  settle();
  EXPECT_FALSE(ov_ui::is_handled_on_path(&deck(), m::ZoomIn::kName));
  EXPECT_TRUE(deck().answered_commands().empty());
  ov_ui::update([&] { model_host->release_modal(&dialog); });
  settle();
  EXPECT_TRUE(ov_ui::is_handled_on_path(&deck(), m::ZoomIn::kName));
}

// The library goes from a stored false to true. Larger controls have no value set here, so the
// toggle starts from on and writes false. The last command stores the "saved" tab, and its panel
// must really be on show.
TEST_F(DeckCommandsTest, LibraryAndLargerControlsToggleFromTheCachedPreference) {
  open();
  set_preference(Key::showsLibrary, PrefValue::of_bool(false));
  run(m::ToggleLibrary());
  EXPECT_EQ(recording_prefs->values.at(Key::showsLibrary), PrefValue::of_bool(true));
  // On by default in the model's copy.
  run(m::ToggleLargerControls());
  EXPECT_EQ(recording_prefs->values.at(Key::comfortableControls), PrefValue::of_bool(false));
  run(m::ToggleSessionLooks());
  EXPECT_EQ(recording_prefs->values.at(Key::sidebarTab), PrefValue::of_string("saved"));
  EXPECT_TRUE(shown("perform/saved-looks"));
}

// A library with an order of its own: it hears the steps it is asked for.
class SteppingLibrary final : public QWidget {
 public:
  explicit SteppingLibrary(QWidget* parent) : QWidget(parent) {
    // Each handler just notes the step, +1 or -1, and leaves the model alone, so a test can tell
    // from the model's look index who did the stepping.
    previous_ = ov_ui::on_action<m::PreviousLook>(
        this, [this](const m::PreviousLook&, ov_ui::DispatchContext&) { steps.push_back(-1); });
    next_ = ov_ui::on_action<m::NextLook>(this,
                                          [this](const m::NextLook&, ov_ui::DispatchContext&) { steps.push_back(1); });
  }
  std::vector<int> steps;

 private:
  ov_ui::Subscription previous_;
  ov_ui::Subscription next_;
};

class DeckLookStepTest : public DeckCommandsTest {
 protected:
  void SetUp() override {
    parts.look_library = [this](const DeckPartContext& context) -> QWidget* {
      library = new SteppingLibrary(context.parent);
      return library.data();
    };
    DeckCommandsTest::SetUp();
  }
  QPointer<SteppingLibrary> library;
};

TEST_F(DeckLookStepTest, LooksStepInTheShownLibrarysOrderElseInTheModelsList) {
  open();
  ASSERT_NE(library, nullptr);
  const std::size_t looks = model_host->model().looks.size();
  // With only two looks a step back lands where a step forward does, and the check on the index
  // could not tell them apart.
  ASSERT_GT(looks, 2u);
  struct Case {
    const char* what;
    bool shows_library;
    const char* tab;  // none: not stored
    bool by_library;
  };
  // The case without a stored tab has to stay first: the others store one, and nothing in the loop
  // takes it away again.
  for (const Case& c : {Case{"library shown, no tab stored", true, nullptr, true},
                        Case{"library tab", true, "library", true}, Case{"session looks tab", true, "saved", false},
                        Case{"library hidden", false, "library", false}}) {
    SCOPED_TRACE(c.what);
    set_preference(Key::showsLibrary, PrefValue::of_bool(c.shows_library));
    if (c.tab) set_preference(Key::sidebarTab, PrefValue::of_string(c.tab));
    library->steps.clear();
    // Read after the preferences are set and just before the steps, so that it is the true
    // starting point of this case.
    const std::size_t before = model_host->model().look_index;
    run(m::NextLook());
    run(m::NextLook());
    run(m::PreviousLook());
    if (c.by_library) {
      EXPECT_EQ(library->steps, (std::vector<int>{1, 1, -1}));
      EXPECT_EQ(model_host->model().look_index, before);
    } else {
      EXPECT_TRUE(library->steps.empty());
      // Two steps forward and one back make one forward, wrapping at the end of the list: from
      // index 4 of 5 looks the result is 0.
      EXPECT_EQ(model_host->model().look_index, (before + 1) % looks)
          << model_host->model().status.problem.value_or("");
    }
  }

  // The picture-only deck steps through the main window's library.
  set_preference(Key::showsLibrary, PrefValue::of_bool(true));
  // The last case left the library hidden, so it is shown again on its own tab before the viewer
  // opens.
  set_preference(Key::sidebarTab, PrefValue::of_string("library"));
  library->steps.clear();
  ASSERT_TRUE(run(m::ToggleViewer()));
  Deck* viewer = windows->viewer_window()->root_as<Deck>();
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(ov_ui::update([&] { return ov_ui::dispatch_action(viewer, m::NextLook()); }));
  // The viewer got the command, but the step arrives at the one library made for the main window.
  EXPECT_EQ(library->steps, std::vector<int>{1});
}

}  // namespace
}  // namespace ov_views::shell::testing
