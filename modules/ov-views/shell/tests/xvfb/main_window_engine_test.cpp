// The main deck window on an X server with the engine's preview in it: a
// real model behind the model host over the engine on the software GPU, a
// clip made by the ffmpeg command, and a screenshot of the window for a
// person to look at. Skips without ffmpeg or a Vulkan device.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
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
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/model_host_adapter.h"
#include "ov_views/shell/stub_views.h"

namespace ov_views::shell {
namespace {

using namespace std::chrono_literals;
namespace files = orvelune::media::test;
namespace intent = ov_model::intent;

class SteadyClock final : public ov_host::Clock {
 public:
  double now() const override {
    // Seconds since the steady clock's own starting point. The value never runs backwards, but
    // only differences between two readings mean anything.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
};

// The application's event loop: the toolkit's events and the engine's
// main-thread work.
bool run_until(const std::function<bool()>& done, std::chrono::seconds timeout) {
  // The cast is unchecked: the main queue must be the pumped kind, whose work runs only when
  // pump() is called.
  auto& engine = static_cast<orvelune::exec::PumpedMainQueue&>(*orvelune::exec::mainQueue());
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    const std::size_t ran = engine.pump();
    if (done()) return true;
    // Sleeps only when the engine had nothing to do, so queued work is drained without pauses and
    // an idle wait does not spin.
    if (ran == 0) std::this_thread::sleep_for(1ms);
  }
  return false;
}

int distance(const QColor& a, const QColor& b) {
  // The sum of the three channel differences, from 0 for equal colours to 765 between black and
  // white. Alpha is left out.
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

TEST(MainWindowOnX, ShowsTheEnginesPreviewOfAClipInsideTheDeck) {
  if (std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "ffmpeg and ffprobe are needed";
  const char* root = std::getenv("ORVELUNE_TEST_TMP");
  const std::string base = root != nullptr && *root != '\0' ? root : "/tmp";
  std::filesystem::create_directories(base + "/host-cache");
  // Set before the engine host is created, so that whatever looks up the cache folder from then on
  // finds the test's own.
  ASSERT_EQ(setenv("XDG_CACHE_HOME", (base + "/host-cache").c_str(), 1), 0);
  ov_ui_testing::kit();
  (void)ov_ui::deck::register_fonts();
  orvelune::exec::mainQueue();
  auto created = ov_host_native::NativeHost::create(true);
  // A host that cannot be created skips the test, whereas failures after this point count as
  // errors.
  if (!created) GTEST_SKIP() << "no engine host: " << created.error().message;
  std::shared_ptr<ov_host_native::NativeHost> engine = std::move(*created);

  const auto folder = files::freshFolder("shell-main-window");
  const auto clip = folder / "clip.mp4";
  // Two seconds at 10 frames a second, so 20 small frames of a moving test pattern.
  files::makeFile(clip, "-f lavfi -i testsrc2=s=64x48:r=10:d=2 -pix_fmt yuv420p");
  auto core = std::make_shared<const ov_model::testing::EngineCore>();
  auto prefs = std::make_shared<ov_model::testing::FakePrefs>();
  auto clock = std::make_shared<SteadyClock>();
  auto built = ov_model::model::Model::create(engine, core, prefs, clock, std::make_shared<ov_model::model::EvalState>(),
                                              {folder / "Looks", folder / "Recovery" / "Last Session.orvelune"});
  ASSERT_TRUE(built) << built.error().text();
  (*built)->dispatch(intent::FinishLaunch{});
  auto events = model_host::ModelHost::connect(*engine, false);
  ASSERT_TRUE(events) << events.error().message;
  // The model is moved into the host here, so from now on the test reaches it only through the
  // host.
  auto made = model_host::ModelHost::create(std::move(*built), engine, core, prefs, clock, std::move(*events));
  ASSERT_TRUE(made) << made.error();
  std::shared_ptr<model_host::ModelHost> host = std::move(*made);
  // The picture stays small on the software GPU; the preview widget scales
  // it to the deck's frame.
  ASSERT_TRUE(engine->set_preview_size(160, 100));

  stubs::StubOptions options;
  // Held weakly so that the views' callback does not keep the host alive; once the host is gone, a
  // call does nothing.
  options.preview_frame = [weak = std::weak_ptr<model_host::ModelHost>(host)](QRectF frame) {
    if (auto live = weak.lock()) (void)live->set_preview_frame({frame.x(), frame.y(), frame.width(), frame.height(), 1});
  };
  auto windows = ApplicationWindows::create(model_host_port(host), stubs::stub_views(options));
  const Frame frame = windows->main_frame(std::nullopt);
  // (1920 - 1280) / 2 = 320 and (1080 - 800) / 2 = 140.
  EXPECT_EQ(frame, (Frame{320, 140, 1280, 800})) << "centred on the 1920 × 1080 screen";
  auto opened = ov_ui::update([&] { return windows->open_main(frame); });
  ASSERT_TRUE(opened) << opened.error();
  ShellWindow* window = *opened;
  EXPECT_EQ(host->preview_window(), model_host::PreviewWindow::Main);

  auto [reply, answer] = ov_model::oneshot::channel<ov_core::Result<ov_host::MediaInfo, ov_host::HostError>>();
  host->dispatch_system(intent::OpenMedia{clip.string(), std::move(reply)});
  // Taken without running the event loop, so the answer must already have arrived during the
  // dispatch. The next check tells a missing answer from one that carries an error.
  const auto loaded = answer.try_take();
  ASSERT_TRUE(loaded && *loaded) << (loaded ? loaded->error().message : "no answer");

  auto* preview = window->findChild<QWidget*>("preview");
  ASSERT_NE(preview, nullptr);
  auto* deck = window->root_as<stubs::StubDeck>();
  ASSERT_NE(deck, nullptr);
  // Used below as a pixel of the whole window's grab, which holds as long as the deck starts at
  // the window's top left corner and the grab is unscaled.
  const QPoint centre = deck->picture_frame().center().toPoint();
  const QColor surround = QColor::fromRgbF(0.043f, 0.034f, 0.027f);
  // The clip's picture is there once the middle of the deck's picture frame
  // is no longer the surround colour.
  const auto picture_shown = [&] {
    // The surround is close to (11, 9, 7), so plain black is only about 27 away and does not count
    // as a picture either; the middle has to become clearly brighter or coloured.
    return distance(window->grab().toImage().pixelColor(centre), surround) > 60;
  };
  ASSERT_TRUE(run_until(picture_shown, 120s)) << "the preview never showed the clip";
  const QImage shot = window->grab().toImage();
  EXPECT_EQ(shot.size(), QSize(1280, 800));
  EXPECT_GT(shot.pixelColor(4, 4).lightness(), 100) << "the silver faceplate around the picture";
  ov_ui_testing::save_png(window, "shell-main-window");

  // The model shows the Modulation panel: its window follows.
  ov_ui::update([&] {
    // The layout is written through a second port on the same host and not through the windows
    // object, so the panel can open only because the shell follows the model's change.
    auto port = model_host_port(host);
    port->set_layout(ov_prefs::Key::drawerTab, ov_prefs::PrefValue::of_string("modulation"));
    port->set_layout(ov_prefs::Key::openPanelWindows, ov_prefs::PrefValue::of_string_array({"panel"}));
  });
  ShellWindow* panel = windows->panel_window();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->windowTitle(), "ORVELUNE Modulation");
  // The condition is never true, so this just runs both event loops for a full second, giving the
  // panel time to draw before its screenshot. The result is of no interest.
  run_until([] { return false; }, 1s);
  ov_ui_testing::save_png(panel, "shell-panel-window");

  ov_ui::update([&] { windows->close_all(); });
  // Closing all the windows must also have shut the model host down.
  EXPECT_TRUE(host->shut_down());
  // The windows object is released before the main window is deleted through the plain pointer
  // kept from opening it.
  windows.reset();
  delete window;
}

}  // namespace
}  // namespace ov_views::shell
