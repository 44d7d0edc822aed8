// The session flows as the program's windows reach them, over a real model
// host and model with dialogs the test answers: the deck's session
// commands, the quit, handed documents and dropped files, the export key
// and its review sheet, and the source keys in the deck's header.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>
#include <vector>

#include "model_host_fixture.h"
#include "ov_model/model/intent.h"
#include "ov_ui/keys.h"
#include "ov_ui/update.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/deck.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/session_ui/export_review.h"
#include "ov_views/shell/session_ui/session_ui.h"
#include "ov_views/shell/setup/appearance.h"
#include "ov_views/shell/setup/setup_window.h"
#include "ov_views/shell/sources/source_button_view.h"
#include "review_sheet.h"
#include "session_fixture.h"
#include "shell_window_set.h"

namespace ov_app {
namespace {

namespace shell = ov_views::shell;
namespace menus = shell::menus;
namespace session_ui = shell::session_ui;
using ov_views::model_host::ModelHost;

// Model hosts the tests let go of. Views the deck released may still draw
// from a model host, which the program keeps to the end: so do the tests.
// Their folders go after them, as a host may still save its session there.
struct RetiredHosts {
  std::vector<std::unique_ptr<ModelHost>> hosts;
  std::vector<std::filesystem::path> folders;
  ~RetiredHosts() {
    // Cleared by hand, since members are destroyed only after this body: without it the folders
    // would be removed while the hosts still live.
    hosts.clear();
    for (const auto& folder : folders) {
      // The overload with an error code reports a failure instead of throwing, and an exception
      // leaving a destructor would end the process.
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  }
};

// Puts a whole deck window over a model host for each test. Dialogs are scripted and the quit is a
// counter, so a test sees what was asked without a real panel opening or the process ending. Two
// tests also call TearDown and SetUp themselves between cases, so both must work repeatedly on one
// object.
class SessionWiringTest : public ov_views::model_host::testing::ModelHostTest {
 protected:
  void SetUp() override {
    ModelHostTest::SetUp();
    ov_ui_testing::kit();
    shell::setup::appearance::AppearanceSettings::reset_for_testing();
    // Made anew although the member has an initializer: a test that sets up again for its next
    // case must not count the previous case's prompts and panels.
    dialogs = std::make_shared<session_ui::testing::ScriptedDialogs>();
    quits = 0;
    session_ui::set_dialogs(dialogs);
    session_ui::set_application_quit([this] { ++quits; });
    // The deleter does nothing because `model_host` owns the host. Dropping `shared` therefore
    // leaves the host alive, and TearDown can still move it to the retired ones.
    shared = std::shared_ptr<ModelHost>(&make(), [](ModelHost*) {});
    install_appearance(*shared, std::nullopt);
    windows = std::make_shared<ShellWindowSet>(shared);
    windows->install_actions();
    auto main = windows->open_main(std::array<float, 4>{0, 0, 1280, 800});
    ASSERT_TRUE(main) << main.error();
    ov_ui_testing::show_active(*main);
    settle();
  }
  void TearDown() override {
    session_ui::set_dialogs(nullptr);
    // The quit set in SetUp captures this fixture, so it must be replaced before the fixture goes
    // away.
    session_ui::set_application_quit([] { QCoreApplication::quit(); });
    // A Setup window left open would take part in later tests.
    if (auto registry = shell::current_application_windows()) delete registry->setup_window();
    // The windows go before the handle to their model host, and the events they leave behind are
    // handled while the host itself is still alive.
    windows.reset();
    shared.reset();
    settle();
    // Static, so it outlasts every fixture and frees the hosts as the process ends.
    static RetiredHosts retired;
    if (model_host) {
      // `model_host` is null when the set-up failed before making one. Otherwise the host and its
      // folder are retired together, as the folder may be removed only after the host is gone.
      retired.hosts.push_back(std::move(model_host));
      retired.folders.push_back(folder);
    }
    shell::setup::appearance::AppearanceSettings::reset_for_testing();
    ModelHostTest::TearDown();
  }

  // Handles pending events in three passes, so that work posted while one pass runs has a later
  // one to run in.
  static void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  // Needs an open main window whose root is a Deck: neither the registry, the window nor the root
  // is checked for null.
  shell::Deck& deck() const {
    auto registry = shell::current_application_windows();
    return *registry->main_window()->root_as<shell::Deck>();
  }
  // By type: the views have no meta-object of their own.
  template <class W>
  std::vector<W*> found() const {
    // Searches the main window at every depth and takes hidden views too, which is how the review
    // sheet is found while it is closed.
    std::vector<W*> views;
    for (QWidget* child : windows->main_window()->findChildren<QWidget*>())
      if (auto* view = dynamic_cast<W*>(child)) views.push_back(view);
    return views;
  }
 public:
  // Public because the case tables call it through a `SessionWiringTest&`: a test's class derives
  // from the fixture and may not reach protected members through a reference to the base. The
  // command is dispatched from the deck, as a key or menu would send it.
  void run(const ov_ui::Action& command) {
    ov_ui::update([&] { return ov_ui::dispatch_action(&deck(), command); });
    settle();
  }
 protected:
  // Hands an intent straight to the model host, past the deck and its commands, for steps that
  // only prepare a test.
  void dispatch(ov_model::Intent intent) {
    ov_ui::update([&] { model_host->dispatch_system(std::move(intent)); });
    settle();
  }
  // Sets the flag directly instead of making an edit, so the session's content stays as it was.
  void make_dirty() { model().state.session_dirty = true; }
  void load(ov_host::MediaKind kind, const std::string& path) {
    // The fake engine host answers the load with this kind and size, so it must be set before the
    // intent is sent.
    host->media_to_load = {kind, 320, 180};
    dispatch(ov_model::intent::OpenMedia{path, {}});
  }

  std::shared_ptr<session_ui::testing::ScriptedDialogs> dialogs =
      std::make_shared<session_ui::testing::ScriptedDialogs>();
  std::shared_ptr<ModelHost> shared;
  std::shared_ptr<ShellWindowSet> windows;
  int quits = 0;
};

TEST_F(SessionWiringTest, TheDeckPlacesTheSourceRecordAndExportViews) {
  EXPECT_EQ(found<shell::sources::SourceButtonView>().size(), 1u);
  EXPECT_EQ(found<shell::sources::RecordingKeyView>().size(), 1u);
  EXPECT_EQ(found<session_ui::ExportButton>().size(), 1u);
  EXPECT_EQ(found<ReviewSheet>().size(), 1u);
}

TEST_F(SessionWiringTest, TheDecksSessionCommandsAskWhatTheSessionFlowsAsk) {
  // `prompts` counts the questions asked, and `panels` lists the file panels by kind in the order
  // they opened.
  struct Case {
    const char* name;
    std::function<void(SessionWiringTest&)> command;
    bool dirty;
    std::size_t prompts;
    std::vector<std::string> panels;
  };
  // An untitled session has no path to save to, so a plain save opens the same panel as save as.
  // New over unsaved work asks one question and, with no answer given, goes no further to any
  // panel.
  const Case cases[] = {
      {"save untitled", [](SessionWiringTest& t) { t.run(menus::SaveSession()); }, false, 0, {"save"}},
      {"save as", [](SessionWiringTest& t) { t.run(menus::SaveSessionAs()); }, false, 0, {"save"}},
      {"open", [](SessionWiringTest& t) { t.run(menus::OpenSession()); }, false, 0, {"open"}},
      {"new over unsaved work", [](SessionWiringTest& t) { t.run(menus::NewSession()); }, true, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already set up once, so the first pass discards an unused fixture; the
    // last case is torn down by the framework.
    TearDown();
    SetUp();
    // After SetUp, which makes a new model and would lose the flag.
    if (c.dirty) make_dirty();
    c.command(*this);
    EXPECT_EQ(dialogs->asked.size(), c.prompts);
    std::vector<std::string> kinds;
    for (const auto& panel : dialogs->panels) kinds.push_back(panel.kind);
    EXPECT_EQ(kinds, c.panels);
  }
}

TEST_F(SessionWiringTest, ASessionSavedFromTheDeckOpensAgainWhenHandedOver) {
  run(menus::SaveSessionAs());
  ASSERT_EQ(dialogs->panels.size(), 1u);
  const std::string path = (folder / "Show.orvelune").string();
  // Answers the panel that save as left open; the session is written only after this.
  ov_ui::update([&] { dialogs->choose({path, std::nullopt}); });
  settle();
  ASSERT_TRUE(std::filesystem::exists(path));
  // Moves off the saved path first, or the check after the hand-over would hold even if nothing
  // had been opened.
  dispatch(ov_model::intent::General{ov_model::intent::general::NewSession{}});
  ASSERT_NE(model().state.session_path, std::optional<std::string>(path));

  windows->open_urls({"file://" + path});
  settle();
  EXPECT_EQ(model().state.session_path, std::optional<std::string>(path));
  EXPECT_EQ(model().status.problem, std::nullopt);
}

TEST_F(SessionWiringTest, AnOrveluneUrlOpensItsSetupPage) {
  const auto shown = [] {
    // A set, because a top-level widget may itself be a child of another one, and the same view
    // would then be found twice.
    std::set<shell::setup::SetupWindow*> setups;
    for (QWidget* top : QApplication::topLevelWidgets())
      for (QWidget* child : top->findChildren<QWidget*>())
        if (auto* setup = dynamic_cast<shell::setup::SetupWindow*>(child); setup && setup->isVisible())
          setups.insert(setup);
    return setups;
  };
  // Setup views already visible are left out, so the count below covers what the URL opened.
  const auto before = shown();
  windows->open_urls({"orvelune:updates"});
  settle();
  std::vector<shell::setup::SetupWindow*> opened;
  for (auto* setup : shown())
    if (!before.contains(setup)) opened.push_back(setup);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened.front()->page(), shell::setup::SetupPage::Updates);
}

TEST_F(SessionWiringTest, QuitEndsAtOnceOnlyWithoutUnsavedWork) {
  struct Case {
    bool dirty;
    std::size_t prompts;
    int quits;
  };
  // Unsaved work gives one prompt and no quit, as the prompt is left unanswered; a saved session
  // gives no prompt and one quit.
  for (const Case& c : {Case{false, 0, 1}, Case{true, 1, 0}}) {
    SCOPED_TRACE(c.dirty ? "unsaved work" : "saved");
    TearDown();
    SetUp();
    if (c.dirty) make_dirty();
    run(menus::Quit());
    EXPECT_EQ(dialogs->asked.size(), c.prompts);
    EXPECT_EQ(quits, c.quits);
  }
}

TEST_F(SessionWiringTest, AFileDroppedOnTheBezelOpensAsThePicture) {
  QWidget* bezel = windows->main_window()->findChild<QWidget*>("monitor/bezel");
  ASSERT_NE(bezel, nullptr);
  ASSERT_TRUE(bezel->acceptDrops());
  const std::string path = (folder / "still.png").string();
  host->media_to_load = {ov_host::MediaKind::Still, 320, 180};
  // The drag events keep a pointer to this data and do not own it, so it must outlive both.
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
  // As a drag arrives: the bezel takes the drop it accepted on entering.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(bezel, &enter);
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(bezel, &drop);
  settle();
  EXPECT_EQ(model().media_path, std::optional<std::string>(path));
}

TEST_F(SessionWiringTest, TheExportReviewShowsOverTheDeckUntilItsOwnEscape) {
  load(ov_host::MediaKind::Movie, (folder / "clip.mov").string());
  run(menus::RequestExport());
  auto sheets = found<ReviewSheet>();
  ASSERT_EQ(sheets.size(), 1u);
  ReviewSheet& sheet = *sheets.front();
  ASSERT_TRUE(sheet.is_open());
  EXPECT_TRUE(deck().presents_sheet());
  EXPECT_TRUE(sheet.isVisible());
  // The sheet must be showing the very presentation the model host holds, not one of its own.
  EXPECT_EQ(sheet.grant(), model_host->export_presentation());

  // Sent to the main window, not to the sheet, so the key has to find its way to the sheet on top.
  ov_ui_testing::key_click(windows->main_window(), "escape");
  settle();
  EXPECT_FALSE(sheet.is_open());
  EXPECT_FALSE(deck().presents_sheet());
  EXPECT_FALSE(sheet.isVisible());
  // The host's modal claim must end with the sheet, not just the view be hidden.
  EXPECT_FALSE(model_host->modal_up());
}

TEST_F(SessionWiringTest, ReopenShowsTheHiddenDeckWindow) {
  // Hiding keeps the window in existence, so the reopen must show this same one again.
  windows->main_window()->hide();
  windows->reopen();
  settle();
  EXPECT_TRUE(windows->main_window()->isVisible());
}

}  // namespace
}  // namespace ov_app

