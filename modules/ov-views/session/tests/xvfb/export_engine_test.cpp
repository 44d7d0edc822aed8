// Movie exports through the engine on the software GPU, on an X server: one
// started from the export key through the review and the real save panel,
// and two jobs of the Render Queue window. Tiny clips made by the ffmpeg
// command; skips without ffmpeg or a Vulkan device.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine_core.h"
#include "fakes.h"
#include "media_files.h"
#include "orvelune/exec/queue.h"
#include "ov_host_native/native_host.h"
#include "ov_model/model/model.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/keys.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/session_ui/dialogs.h"
#include "ov_views/shell/session_ui/export_review.h"
#include "ov_views/shell/session_ui/render_queue.h"

namespace ov_views::shell::session_ui {
namespace {

using namespace std::chrono_literals;
namespace files = orvelune::media::test;
namespace intent = ov_model::intent;
using ov_model::render_queue::JobState;

// Seconds on the monotonic clock, so a change of the system time cannot move the model's clock
// backwards. The starting point is arbitrary: only differences between two readings mean anything.
class SteadyClock final : public ov_host::Clock {
 public:
  double now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
};

// The toolkit's events and the engine's main-thread work until `done`.
bool run_until(const std::function<bool()>& done, std::chrono::seconds timeout) {
  // The cast is unchecked: it holds only while the process's main queue is the pumped kind.
  auto& engine = static_cast<orvelune::exec::PumpedMainQueue&>(*orvelune::exec::mainQueue());
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    const std::size_t ran = engine.pump();
    if (done()) return true;
    // Sleeps only when the pump had nothing to run, so a backlog is worked off without pauses and
    // an idle wait does not spin.
    if (ran == 0) std::this_thread::sleep_for(1ms);
  }
  // A predicate that is never true ends here, which the tests use as a fixed wait by ignoring the
  // result.
  return false;
}

// Finds a visible widget by type and object name, either a top-level window or a descendant of
// one. Null means not there yet, so callers poll it from run_until.
template <class T>
T* shown(const char* name) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    auto* found = qobject_cast<T*>(top);
    if (found == nullptr) found = top->findChild<T*>(name);
    if (found != nullptr && found->objectName() == name && found->isVisible()) return found;
  }
  return nullptr;
}

// Movie panels answered by the test; everything else as in the application.
class QueuePanels final : public Dialogs {
 public:
  // Keeps a reference, not ownership: the dialogs passed in must outlive this object.
  explicit QueuePanels(Dialogs& real) : real_(real) {}
  void ask(QWidget* w, const Prompt& p, std::function<void(std::optional<int>)> a) override { real_.ask(w, p, std::move(a)); }
  void open_file(const std::optional<std::string>& m, const std::vector<ContentType>& t,
                 std::function<void(PanelAnswer)> a) override {
    real_.open_file(m, t, std::move(a));
  }
  void save_file(const std::string& m, const std::vector<ContentType>& t, const std::string& f, const std::string& n,
                 std::function<void(PanelAnswer)> a) override {
    real_.save_file(m, t, f, n, std::move(a));
  }
  // Answers before returning, so the caller has its movies by the time the click that asked for
  // them is over.
  void open_movies(const std::string&, std::function<void(std::vector<std::string>)> a) override { a(movies); }
  // The answer is always an engaged optional: an empty `folder` arrives as an empty path, not as a
  // cancelled panel.
  void choose_folder(const std::string&, std::function<void(std::optional<std::string>)> a) override { a(folder); }
  std::optional<std::string> save_movie(QWidget* w, const MovieRequest& r,
                                        std::function<void(std::optional<MovieChoice>)> a) override {
    return real_.save_movie(w, r, std::move(a));
  }
  std::vector<std::string> movies;
  std::string folder;

 private:
  Dialogs& real_;
};

class EngineExports : public ::testing::Test {
 protected:
  // The order matters: environment first, then fonts and queue, then the engine host, the model
  // over it, and the model host that takes the model over. The clip is loaded last, so each test
  // starts with media open.
  void SetUp() override {
    if (std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "ffmpeg and ffprobe are needed";
    const char* root = std::getenv("ORVELUNE_TEST_TMP");
    // An unset and an empty variable both fall back to /tmp.
    const std::string base = root != nullptr && *root != '\0' ? root : "/tmp";
    std::filesystem::create_directories(base + "/host-cache");
    // Set before the engine host exists, so a cache path looked up from then on lies in the test's
    // folder rather than the user's.
    ASSERT_EQ(setenv("XDG_CACHE_HOME", (base + "/host-cache").c_str(), 1), 0);
    ov_ui_testing::kit();
    (void)ov_ui::deck::register_fonts();
    orvelune::exec::mainQueue();
    auto created = ov_host_native::NativeHost::create(true);
    // A machine that cannot create the host skips the test instead of failing it.
    if (!created) GTEST_SKIP() << "no engine host: " << created.error().message;
    engine = std::move(*created);
    folder = files::freshFolder("session-exports");
    clip = folder / "clip.mp4";
    // One second at 10 frames per second gives 10 frames. The 4:2:0 pixel format halves both sides
    // for colour, 64x48 to 32x24, so the size has to stay even.
    files::makeFile(clip, "-f lavfi -i testsrc2=s=64x48:r=10:d=1 -pix_fmt yuv420p");
    // The same core, preferences and clock go to the model and to its host below, so both work
    // from one set of objects.
    auto core = std::make_shared<const ov_model::testing::EngineCore>();
    auto prefs = std::make_shared<ov_model::testing::FakePrefs>();
    auto clock = std::make_shared<SteadyClock>();
    auto built = ov_model::model::Model::create(engine, core, prefs, clock,
                                                std::make_shared<ov_model::model::EvalState>(),
                                                {folder / "Looks", folder / "Recovery" / "Last Session.orvelune"});
    ASSERT_TRUE(built) << built.error().text();
    (*built)->dispatch(intent::FinishLaunch{});
    auto events = model_host::ModelHost::connect(*engine, false);
    ASSERT_TRUE(events) << events.error().message;
    // `built` gives its model away here; from now on the model is reached through host->model().
    auto made = model_host::ModelHost::create(std::move(*built), engine, core, prefs, clock, std::move(*events));
    ASSERT_TRUE(made) << made.error();
    host = std::move(*made);
    ASSERT_TRUE(engine->set_preview_size(64, 48));
    auto [reply, answer] = ov_model::oneshot::channel<ov_core::Result<ov_host::MediaInfo, ov_host::HostError>>();
    host->dispatch_system(intent::OpenMedia{clip.string(), std::move(reply)});
    // Taken straight after the dispatch with no event loop between, so the load has to answer
    // within dispatch_system. There are two levels to check: an empty optional means no answer, an
    // engaged one may still hold the host's error.
    const auto loaded = answer.try_take();
    ASSERT_TRUE(loaded && *loaded) << (loaded ? loaded->error().message : "no answer");
  }
  // Also runs after SetUp skipped or failed, when `host` may still be null. The test's dialogs are
  // uninstalled first, and the host is shut down before its last fixture reference goes.
  void TearDown() override {
    set_dialogs(nullptr);
    if (host) host->shutdown();
    host.reset();
  }

  std::shared_ptr<ov_host_native::NativeHost> engine;
  std::shared_ptr<model_host::ModelHost> host;
  std::filesystem::path folder;
  std::filesystem::path clip;
};

TEST_F(EngineExports, AMovieExportFromTheExportKeyFinishesWithItsFile) {
  QWidget window;
  // The layout belongs to the window, and adding the button and the review makes them its
  // children, so they are deleted with it at the end of the test.
  auto* layout = new QVBoxLayout(&window);
  auto* button = new ExportButton(host);
  auto* review = new ExportReview(host);
  layout->addWidget(button);
  layout->addWidget(review);
  window.resize(720, 640);
  ov_ui_testing::show_active(&window);
  // The deck's part: a movie's export request presents the review.
  auto answering = ov_ui::on_action(&window, menus::RequestExport::kName,
                                    [&](const ov_ui::Action&, ov_ui::DispatchContext&) { review->present(&window); });

  auto* key = window.findChild<QWidget*>("header/export");
  ASSERT_NE(key, nullptr);
  ov_ui::update([&] { QTest::mouseClick(key, Qt::LeftButton, {}, key->rect().center()); });
  // Waits for the focus too, because the review is next driven by the Return key.
  ASSERT_TRUE(run_until([&] { return review->presented() && review->hasFocus(); }, 5s));
  // A full second of events and engine work, so the picture shows a settled review.
  run_until([] { return false; }, 1s);
  ov_ui_testing::save_png(&window, "session-export-review");
  ov_ui::update([&] { QTest::keyClick(review, Qt::Key_Return); });

  QFileDialog* panel = nullptr;
  // The predicate stores the panel as it finds it; after a timeout it is still null and the
  // assertion ends the test.
  ASSERT_TRUE(run_until([&] { return (panel = shown<QFileDialog>("session/panel")) != nullptr; }, 5s));
  // "fileNameEdit" and "buttonBox" are object names inside Qt's own file dialog; a native platform
  // panel would have no such children.
  auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), "clip_orvelune.mov");
  const auto destination = folder / "exported.mov";
  // Selected so that the typed name replaces the suggestion. No extension is typed: "exported" has
  // to come out as "exported.mov".
  name->selectAll();
  panel->setDirectory(QString::fromStdString(folder.string()));
  QTest::keyClicks(name, "exported");
  // A completer popup would take the click: the panel's own Save button.
  auto* buttons = panel->findChild<QDialogButtonBox*>("buttonBox");
  ASSERT_NE(buttons, nullptr);
  ASSERT_NE(buttons->button(QDialogButtonBox::Save), nullptr);
  if (QCompleter* completer = name->completer()) completer->popup()->hide();
  QTest::mouseClick(static_cast<QWidget*>(buttons->button(QDialogButtonBox::Save)), Qt::LeftButton);

  // The start is awaited first: before the job begins the flag is also false, and the second wait
  // would pass at once.
  ASSERT_TRUE(run_until([&] { return host->model().services.export_running; }, 10s)) << "the export started";
  ASSERT_TRUE(run_until([&] { return !host->model().services.export_running; }, 240s)) << "the export finished";
  const auto& notice = host->model().services.export_presentation.notice;
  ASSERT_TRUE(notice) << host->model().status.problem.value_or("no problem text");
  EXPECT_EQ(notice->path, destination);
  EXPECT_TRUE(std::filesystem::exists(destination));
  // One matching stream is enough, whatever else the file holds.
  bool prores = false;
  for (const auto& stream : files::probeStreams(destination)) prores |= stream.find("codec_name=prores") != std::string::npos;
  EXPECT_TRUE(prores) << "the review's codec";
}

TEST_F(EngineExports, TheRenderQueueWindowRunsTwoJobs) {
  const auto second = folder / "second.mp4";
  std::filesystem::copy_file(clip, second);
  // Wraps the dialogs in force now, so it must be built before set_dialogs replaces them.
  auto panels = std::make_shared<QueuePanels>(dialogs());
  panels->movies = {clip.string(), second.string()};
  panels->folder = (folder / "out").string();
  std::filesystem::create_directories(panels->folder);
  set_dialogs(panels);
  host->dispatch_system(intent::Services{intent::services::SetExportOptions{0, 0, 2}});

  RenderQueueWindow view(host, {});
  view.resize(720, 560);
  ov_ui_testing::show_active(&view);
  auto* add = view.findChild<QWidget*>("render-queue/add");
  ASSERT_NE(add, nullptr);
  ov_ui::update([&] { QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center()); });
  // A reference into the model, so later reads see the jobs as they then stand. The count is
  // checked without waiting because the panels answer during the click.
  const auto& jobs = host->model().services.render_queue.jobs;
  ASSERT_EQ(jobs.size(), 2u) << host->model().services.render_queue.error.value_or("");
  // The size is tested first, which keeps the two indexed reads in range.
  const auto done = [&] {
    return jobs.size() == 2 && jobs[0].state == JobState::Completed && jobs[1].state == JobState::Completed;
  };
  // A failure of the last job ends the wait early instead of using up the 300 seconds; the next
  // assertion then reports that job's message.
  ASSERT_TRUE(run_until([&] { return done() || (!jobs.empty() && jobs.back().state == JobState::Failed); }, 300s));
  ASSERT_TRUE(done()) << jobs.back().message.value_or("");
  // Each output takes its source's stem: clip.mp4 becomes "clip - Orvelune.mp4".
  for (const char* name : {"clip - Orvelune.mp4", "second - Orvelune.mp4"})
    EXPECT_TRUE(std::filesystem::exists(folder / "out" / name)) << name;
  // Gives the window time to redraw after the last job before its label is read.
  run_until([] { return false; }, 1s);
  auto* remaining = view.findChild<QLabel*>("render-queue/remaining");
  ASSERT_NE(remaining, nullptr);
  EXPECT_EQ(remaining->text(), "0 remaining");
  ov_ui_testing::save_png(&view, "session-render-queue");
}

}  // namespace
}  // namespace ov_views::shell::session_ui
