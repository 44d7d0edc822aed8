// The session's way to disk and back through the real dialogs on an X
// server: the quit prompt answered "Save" with the mouse, the save panel's
// file name typed, and a second start opening the saved file by its URL.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "model_host_fixture.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_model/model/model.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui/keys.h"
#include "ov_ui_testing/input.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/session_ui/opening.h"
#include "ov_views/shell/session_ui/session_ui.h"
#include "ov_views/shell/stub_views.h"
#include "shell_fixture.h"

namespace ov_views::shell::session_ui {
namespace {

using namespace std::chrono_literals;

// Lets the X server and the toolkit answer until `done`, at most `timeout`.
bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5000ms) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qWait(5);
  }
  return true;
}

// Null covers both a missing widget and a hidden one, so it serves for polling and for asserting
// that no dialog is up.
template <class T>
T* shown(const char* name) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    auto* found = qobject_cast<T*>(top);
    if (found == nullptr) found = top->findChild<T*>(name);
    if (found != nullptr && found->objectName() == name && found->isVisible()) return found;
  }
  return nullptr;
}

// One run of the application: a model host over the model's fake engine and
// the shell's registry with a main window.
class AppRun : public model_host::testing::ModelHostTest {
 public:
  // The test base class leaves this pure virtual; an empty body lets a test create runs by hand.
  // The framework does not drive such an object, so start() and stop() do the setting up and the
  // releasing.
  void TestBody() override {}
  using ModelHostTest::host;
  // Returns void because the ASSERT macros need it; the results are left in the members. Both runs
  // get the same folder, which carries the clip from the first to the second.
  void start(const std::filesystem::path& scratch) {
    folder = scratch;
    auto made = try_make();
    ASSERT_TRUE(made) << made.error();
    session = std::shared_ptr<model_host::ModelHost>(std::move(*made));
    Views views = stubs::stub_views();
    views.refresh_menu_bar = [](bool, bool, std::optional<bool>) {};
    // Captures `this` and reads `session` when the quit is requested, so the windows must be gone
    // before the run is destroyed.
    views.request_quit = [this](const std::shared_ptr<ApplicationWindows>& w) { request_quit(w, session); };
    // One 1920x1080 screen. The main window opened below ends at 100 + 1280 = 1380 across and 100
    // + 800 = 900 down, so it fits entirely.
    windows = ApplicationWindows::create(port, views, [] { return std::vector<Frame>{{0, 0, 1920, 1080}}; });
    ApplicationWindows::install_actions(windows);
    auto opened = ov_ui::update([&] { return windows->open_main({100, 100, 1280, 800}); });
    ASSERT_TRUE(opened) << opened.error();
    ov_ui_testing::show_active(*opened);
  }
  // Releases from the outside in: the main window, the registry whose quit handler uses the
  // session, then the session, and the fixture's model host last. The main window may already be
  // gone.
  void stop() {
    if (auto* main = windows->main_window()) main->remove();
    windows.reset();
    session.reset();
    subscription.cancel();
    model_host.reset();
  }
  // Drops the const of the host's view so the test can set state directly, bypassing dispatch.
  ov_model::model::Model& m() { return const_cast<ov_model::model::Model&>(session->model()); }

  std::shared_ptr<model_host::ModelHost> session;
  std::shared_ptr<shell::testing::FakeHost> port = std::make_shared<shell::testing::FakeHost>();
  std::shared_ptr<ApplicationWindows> windows;
};

TEST(SessionOnX, QuittingWithUnsavedChangesSavesAndTheNextStartReopensIt) {
  ov_ui_testing::kit();
  int quits = 0;
  // Counts quits instead of ending the process. The handler refers to a local, so it is removed
  // before the test returns.
  set_application_quit([&] { ++quits; });
  const auto scratch = ov_model::testing::scratch_folder("session-round-trip");
  // The save panel opens in the home folder (the test's own).
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr);
  const auto file = std::filesystem::path(home) / "Round Trip.orvelune";

  auto run = std::make_unique<AppRun>();
  AppRun& first = *run;
  first.start(scratch);
  std::ofstream(scratch / "clip.mov") << "a movie the fake engine opens";
  // Set before the open is dispatched, because the fake engine answers with it; the file itself
  // holds only text.
  first.host->media_to_load = ov_host::MediaInfo{ov_host::MediaKind::Movie, 64, 48, false, 2, 25, 0};
  auto [reply, answer] = ov_model::oneshot::channel<ov_core::Result<ov_host::MediaInfo, ov_host::HostError>>();
  first.session->dispatch_system(ov_model::intent::OpenMedia{(scratch / "clip.mov").string(), std::move(reply)});
  // Takes the look in the middle of the list, index 5 of 10 for example, and copies its name. It
  // has to differ from the look a fresh start shows, which the second run checks.
  const std::string other_look = first.m().looks.at(first.m().looks.size() / 2).name;
  first.session->dispatch_system(ov_model::intent::PickLook{other_look});
  // Marked by hand so that quitting has unsaved changes to ask about.
  first.m().state.session_dirty = true;
  // Look and media path are copied out, since the first run's model no longer exists when they are
  // compared.
  const std::string look = first.m().look().name;
  const auto media = first.m().media_path;
  ASSERT_TRUE(media);

  ov_ui::update([&] { ov_ui::dispatch_action(first.windows->main_window(), menus::Quit()); });
  // Asked on the deck's own sheet, inside its window.
  QWidget* prompt = nullptr;
  // The sheet is a child of the main window, so it is searched for there, while the save panel
  // below is looked up among all top-level windows.
  ASSERT_TRUE(wait_for([&] {
    prompt = first.windows->main_window()->findChild<QWidget*>("session/prompt");
    return prompt != nullptr && prompt->isVisible();
  }));
  auto* title = dynamic_cast<ov_ui::deck::DeckText*>(prompt->findChild<QWidget*>("session/prompt/title"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->props().text, "Save this session before quitting?");
  EXPECT_EQ(first.windows->quit_state(), 1);
  // Answer buttons are named by position; 0 is "Save".
  auto* save = prompt->findChild<QWidget*>("session/prompt/0");
  ASSERT_NE(save, nullptr);
  QTest::mouseClick(save, Qt::LeftButton);

  QFileDialog* panel = nullptr;
  ASSERT_TRUE(wait_for([&] { return (panel = shown<QFileDialog>("session/panel")) != nullptr; }));
  auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), "Untitled.orvelune");
  name->selectAll();
  // Typed without an extension; the file expected on disk is "Round Trip.orvelune".
  QTest::keyClicks(name, "Round Trip");
  // A completer popup would take the click: the panel's own Save button.
  auto* buttons = panel->findChild<QDialogButtonBox*>("buttonBox");
  ASSERT_NE(buttons, nullptr);
  ASSERT_NE(buttons->button(QDialogButtonBox::Save), nullptr);
  if (QCompleter* completer = name->completer()) completer->popup()->hide();
  QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
  // The quit has to follow from the finished save with no further input, so the counter is what
  // tells that the chain is through.
  ASSERT_TRUE(wait_for([&] { return quits == 1; })) << first.m().status.problem.value_or("saved, yet no quit");
  EXPECT_TRUE(std::filesystem::exists(file)) << "the extension added";
  // The first run is torn down completely, so the second can learn the look and media only from
  // what is on disk.
  first.stop();
  run.reset();

  run = std::make_unique<AppRun>();
  AppRun& second = *run;
  second.start(scratch);
  // Makes the later comparison meaningful: the look must come from the opened file, not from the
  // starting state.
  EXPECT_NE(second.m().look().name, look);
  // The path goes in as it is, so the URL contains a literal space. The checks below follow
  // without a wait, so the session has to be open when the call returns.
  open_urls(second.windows, second.session, {"file://" + file.string()});
  EXPECT_EQ(shown<QMessageBox>("session/prompt"), nullptr) << "a clean session is replaced without a question";
  EXPECT_EQ(shown<QFileDialog>("session/panel"), nullptr) << "the media is where the session says";
  EXPECT_EQ(second.m().look().name, look);
  EXPECT_EQ(second.m().media_path, media);
  EXPECT_EQ(second.m().state.session_path, file);
  second.stop();
  run.reset();
  set_application_quit(nullptr);
  // The error code overload keeps a failed cleanup from throwing out of a test that has passed.
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
}

}  // namespace
}  // namespace ov_views::shell::session_ui
