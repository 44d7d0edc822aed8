// The source picker and the output switches on an X server over the engine
// on the software GPU: the screen picked as a live source reaches the
// preview, and the frame-sharing output reaches a client of the shared
// frames. Skips without a Vulkan device.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "engine_core.h"
#include "fakes.h"
#include "orvelune/exec/queue.h"
#include "orvelune/live/frame_share.h"
#include "ov_host_native/native_host.h"
#include "ov_model/model/model.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/deck.h"
#include "ov_views/shell/model_host_adapter.h"
#include "ov_views/shell/outputs/output_switches.h"
#include "ov_views/shell/sources/source_button_view.h"
#include "ov_views/shell/sources/source_rules.h"
#include "ov_views/shell/stub_views.h"

namespace ov_views::shell {
namespace {

using namespace std::chrono_literals;
namespace intent = ov_model::intent;

// Seconds from the steady clock, which does not jump when the system time is set. Its starting
// point is arbitrary, so only differences between two readings mean anything.
class SteadyClock final : public ov_host::Clock {
 public:
  double now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
};

// The application's event loop: the toolkit's events and the engine's
// main-thread work.
bool run_until(const std::function<bool()>& done, std::chrono::seconds timeout) {
  // The engine's main-thread work runs only when this queue is pumped. A test that waits in any
  // other way would hold that work up, so waits in these tests go through here.
  auto& engine = static_cast<orvelune::exec::PumpedMainQueue&>(*orvelune::exec::mainQueue());
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    const std::size_t ran = engine.pump();
    // The condition is tested after every round, so it may run many times: it must be quick, and
    // any action in it needs a guard of its own, like `asked` in pick_screen.
    if (done()) return true;
    // Sleeps only when the engine had nothing to run, so queued work is not slowed down.
    if (ran == 0) std::this_thread::sleep_for(1ms);
  }
  return false;
}

// The engine's pointer lives in a function of its own so that the suite's teardown can drop it
// there, not at the exit of the process.
std::shared_ptr<ov_host_native::NativeHost>& engine_slot() {
  static std::shared_ptr<ov_host_native::NativeHost> engine;
  return engine;
}

// The one engine of this binary; none without a Vulkan device (`why`).
std::shared_ptr<ov_host_native::NativeHost> shared_engine(std::string& why) {
  auto& engine = engine_slot();
  static std::string missing;
  static bool tried = false;
  // Tried once: after a failure each later test gets the same reason and skips. Once the suite has
  // dropped the engine, no second one is made either.
  if (!tried) {
    tried = true;
    const char* root = std::getenv("ORVELUNE_TEST_TMP");
    const std::string base = root != nullptr && *root != '\0' ? root : "/tmp";
    std::filesystem::create_directories(base + "/host-cache");
    // Set before the engine is created, so that a cache folder looked up through this variable
    // lies within the test's folder.
    setenv("XDG_CACHE_HOME", (base + "/host-cache").c_str(), 1);
    ov_ui_testing::kit();
    (void)ov_ui::deck::register_fonts();
    orvelune::exec::mainQueue();
    auto created = ov_host_native::NativeHost::create(true);
    if (created) engine = std::move(*created);
    else missing = "no engine host: " + created.error().message;
  }
  why = missing;
  return engine;
}

// Gives a test an empty folder, such as /tmp/simple-xvfb-screen when the variable is unset or
// empty. What an earlier run left is deleted first, so no old session file is there when the model
// starts.
std::filesystem::path fresh_folder(const std::string& name) {
  const char* root = std::getenv("ORVELUNE_TEST_TMP");
  const std::filesystem::path folder =
      std::filesystem::path(root != nullptr && *root != '\0' ? root : "/tmp") / ("simple-xvfb-" + name);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// The deck with the "Input" key in its header over a real model, the output
// switches in a window of their own, and a backdrop filling the screen
// behind them in a colour the test changes.
class Program {
 public:
  // A step that fails puts its message in `failure` and returns, leaving the later members null. A
  // test must check that `failure` is empty before it uses anything else.
  Program(std::shared_ptr<ov_host_native::NativeHost> engine, const std::filesystem::path& folder) : engine_(engine) {
    auto core = std::make_shared<const ov_model::testing::EngineCore>();
    auto prefs = std::make_shared<ov_model::testing::FakePrefs>();
    auto clock = std::make_shared<SteadyClock>();
    auto built = ov_model::model::Model::create(engine, core, prefs, clock,
                                                std::make_shared<ov_model::model::EvalState>(),
                                                {folder / "Looks", folder / "Recovery" / "Last Session.orvelune"});
    if (!built) {
      failure = built.error().text();
      return;
    }
    (*built)->dispatch(intent::FinishLaunch{});
    auto events = model_host::ModelHost::connect(*engine, false);
    if (!events) {
      failure = events.error().message;
      return;
    }
    auto made = model_host::ModelHost::create(std::move(*built), engine, core, prefs, clock, std::move(*events));
    if (!made) {
      failure = made.error();
      return;
    }
    host = std::move(*made);

    // A frameless window over the whole primary screen, shown before the deck's window and the
    // switches, so that the corner measured later shows its colour.
    backdrop = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
    backdrop->setAutoFillBackground(true);
    backdrop->setGeometry(QApplication::primaryScreen()->geometry());
    paint_backdrop(Qt::black);
    backdrop->show();

    // Stubs stand in for the other views; the deck is replaced by the real one below.
    Views views = stubs::stub_views();
    DeckOptions options;
    options.parts.source_button = [](const DeckPartContext& context) -> QWidget* {
      // The callback for opening files does nothing, as no test here opens one. The view belongs
      // to the parent given by the deck.
      return new sources::SourceButtonView(
          context.model_host, [](QWidget*, const std::string&, std::function<void(sources::OpenAnswer)>) {},
          context.parent);
    };
    views.deck = Deck::factory(host, std::move(options));
    windows = ApplicationWindows::create(model_host_port(host), std::move(views));
    auto opened = ov_ui::update([&] { return windows->open_main(windows->main_frame(std::nullopt)); });
    if (!opened) {
      failure = opened.error();
      return;
    }
    window = *opened;
    deck = window->root_as<Deck>();
    switches = std::make_unique<outputs::OutputSwitches>(host);
    switches->show();
  }
  // The engine outlives the program: what a failed case left running stops
  // here so the next case starts from nothing.
  ~Program() {
    (void)engine_->stop_live(0);
    (void)engine_->configure_output(ov_host::OutputConfig{});
    // The widgets that use the host go first. `host` is declared before them, so as a member it is
    // destroyed only after this body has run.
    switches.reset();
    // Null when the constructor gave up before the windows were made.
    if (windows) {
      ov_ui::update([&] { windows->close_all(); });
      windows.reset();
      // The QPointer reads null if closing has already deleted the window, and deleting null does
      // nothing.
      delete window.data();
    }
    backdrop.reset();
  }

  const ov_model::model::Model& model() const { return host->model(); }
  void paint_backdrop(const QColor& colour) {
    // With autoFillBackground set, Qt fills the widget with the Window colour of its palette, so
    // changing that colour repaints the whole screen behind the windows.
    QPalette palette = backdrop->palette();
    palette.setColor(QPalette::Window, colour);
    backdrop->setPalette(palette);
    backdrop->update();
  }
  // The visible widget of an element id in any window.
  static QWidget* element(const std::string& id) {
    // Looks through all widgets of the application, because the picker may be in a window other
    // than the deck's. Hidden ones are passed over, and null means that nothing by that id is on
    // screen yet.
    for (QWidget* each : QApplication::allWidgets())
      if (each->objectName() == QString::fromStdString(id) && each->isVisible()) return each;
    return nullptr;
  }

  std::string failure;
  std::shared_ptr<model_host::ModelHost> host;
  std::unique_ptr<QWidget> backdrop;
  std::shared_ptr<ApplicationWindows> windows;
  QPointer<ShellWindow> window;
  Deck* deck = nullptr;
  std::unique_ptr<outputs::OutputSwitches> switches;

 private:
  // Kept so that the destructor can still stop the live source and the output.
  std::shared_ptr<ov_host_native::NativeHost> engine_;
};

// The mean lightness (0–255) of the newest preview picture's bottom-right
// quarter, where the screen shows the backdrop; none before a picture.
std::optional<double> corner_lightness(ov_host_native::NativeHost& engine) {
  // No picture yet, or one that cannot be read, gives no value, so a caller that polls simply goes
  // on waiting.
  const auto png = engine.capture_presented_frame();
  if (!png || png->empty()) return std::nullopt;
  const QImage image = QImage::fromData(png->data(), static_cast<int>(png->size()), "PNG");
  if (image.isNull()) return std::nullopt;
  double sum = 0;
  int count = 0;
  // The last quarter of the rows and of the columns: in a picture of 160 × 100 that is x from 120
  // and y from 75, 40 × 25 = 1000 pixels.
  for (int y = image.height() * 3 / 4; y < image.height(); ++y)
    for (int x = image.width() * 3 / 4; x < image.width(); ++x, ++count) sum += image.pixelColor(x, y).lightness();
  return count > 0 ? std::optional(sum / count) : std::nullopt;
}

class LiveOnX : public ::testing::Test {
 protected:
  // Runs once after the last test of the suite; each Program has been destroyed by then.
  static void TearDownTestSuite() { engine_slot().reset(); }

  void SetUp() override {
    engine = shared_engine(why);
    if (!engine) GTEST_SKIP() << why;
  }
  // Opens the picker from the "Input" key, asks for the screens where it
  // offers to and picks the first one's row.
  void pick_screen(Program& program) {
    // A live source left by an earlier test would satisfy the wait at the end without any click. A
    // failed ASSERT leaves only this helper, so callers check HasFatalFailure after it.
    ASSERT_FALSE(program.model().sources.live.source_a.has_value());
    QWidget* input = Program::element("header/source");
    ASSERT_NE(input, nullptr);
    ov_ui_testing::mouse_click(input, input->rect().center());
    std::string row;
    bool asked = false;
    ASSERT_TRUE(run_until(
        [&] {
          if (QWidget* request = Program::element("source/request-screens"); request && !asked) {
            // The condition is polled, and the request may stay visible for several rounds, so it
            // is clicked only once.
            asked = true;
            ov_ui_testing::mouse_click(request, request->rect().center());
          }
          // Waits until a display is in the model and its row is visible too, since the picker can
          // draw it later than the model lists it.
          for (const auto& source : program.model().live.screen_sources)
            if (source.kind == ov_host::LiveKind::Display && Program::element(sources::row_id(source)) != nullptr) {
              row = sources::row_id(source);
              return true;
            }
          return false;
        },
        20s))
        << "the picker never listed a screen";
    ov_ui_testing::save_png(program.window, "source-picker-screens");
    // Looked up again by id: the wait kept the row's id, not a pointer to a widget that may have
    // been replaced.
    QWidget* screen = Program::element(row);
    ov_ui_testing::mouse_click(screen, screen->rect().center());
    ASSERT_TRUE(run_until(
        [&] {
          // The row id holds the kind and the source id, so this proves that the very screen
          // picked has become source A.
          const auto& live = program.model().sources.live.source_a;
          return live && sources::row_id(*live) == row;
        },
        30s))
        << "the screen never became the live source";
  }

  std::string why;
  std::shared_ptr<ov_host_native::NativeHost> engine;
};

TEST_F(LiveOnX, TheScreenPickedInThePickerShowsLiveInThePreview) {
  Program program(engine, fresh_folder("screen"));
  ASSERT_EQ(program.failure, "");
  // Waits for the deck to have laid out its picture before anything is asked of the preview.
  ASSERT_TRUE(run_until([&] { return program.deck->picture_bounds().has_value(); }, 20s));
  ASSERT_TRUE(engine->set_preview_size(160, 100));
  pick_screen(program);
  if (HasFatalFailure()) return;

  // The backdrop's changes travel through the preview: dark, then light,
  // then dark again.
  const auto shows = [&](bool light) {
    // The inner function copies `light`, which is gone once `shows` returns. The limits leave a
    // gap: a mean of 100, as in a picture caught halfway through a change, counts as neither light
    // nor dark.
    return [&, light] {
      const auto lightness = corner_lightness(*engine);
      return lightness && (light ? *lightness > 150 : *lightness < 60);
    };
  };
  EXPECT_TRUE(run_until(shows(false), 60s)) << "the preview never showed the dark screen";
  // Painted only after dark has been seen, so the light picture must come from this change. The
  // return to black then shows that the preview keeps following the screen.
  program.paint_backdrop(Qt::white);
  EXPECT_TRUE(run_until(shows(true), 60s)) << "the preview never showed the screen turning light";
  ov_ui_testing::save_png(program.window, "screen-in-preview");
  program.paint_backdrop(Qt::black);
  EXPECT_TRUE(run_until(shows(false), 60s)) << "the preview never showed the screen turning dark again";

  // The picker's stop key ends it.
  QWidget* input = Program::element("header/source");
  ov_ui_testing::mouse_click(input, input->rect().center());
  QWidget* stop = nullptr;
  // The condition also stores the widget it found, so `stop` is set whenever the wait succeeds.
  ASSERT_TRUE(run_until([&] { return (stop = Program::element("source/stop")) != nullptr; }, 20s));
  ov_ui_testing::mouse_click(stop, stop->rect().center());
  EXPECT_TRUE(run_until([&] { return !program.model().sources.live.source_a.has_value(); }, 30s))
      << "the live screen never stopped";
}

TEST_F(LiveOnX, TheFrameSharingSwitchSendsFramesToAClient) {
  Program program(engine, fresh_folder("frame-share"));
  ASSERT_EQ(program.failure, "");
  ASSERT_TRUE(run_until([&] { return program.deck->picture_bounds().has_value(); }, 20s));
  ASSERT_TRUE(engine->set_preview_size(160, 100));
  pick_screen(program);
  if (HasFatalFailure()) return;

  orvelune::live::OVLFrameShareDirectory directory(orvelune::live::frameShareFolder());
  // No server may be announced beforehand, or the wait below would end at once and the client
  // could connect to another program's stream.
  ASSERT_TRUE(directory.servers().empty());
  QWidget* share = program.switches->findChild<QWidget*>("output/switch/FrameShare");
  ASSERT_NE(share, nullptr);
  ov_ui_testing::mouse_click(share, share->rect().center());
  ASSERT_TRUE(run_until([&] { return !directory.servers().empty(); }, 30s)) << "no server was announced";

  struct Received {
    std::mutex mutex;
    std::vector<QSize> sizes;
  };
  // Shared with the client's callback, which keeps the record alive for as long as it may run. The
  // mutex is there because frames can arrive on a thread other than the test's.
  auto received = std::make_shared<Received>();
  orvelune::live::OVLFrameShareClient client(directory.servers().front(),
                                             [received](orvelune::live::OVLFrameShareClient& from) {
                                               const auto frame = from.newFrameImage();
                                               // A call without a picture is not counted, so the
                                               // sizes recorded are those of real frames.
                                               if (!frame) return;
                                               std::lock_guard lock(received->mutex);
                                               received->sizes.emplace_back(frame->width(), frame->height());
                                             });
  ASSERT_TRUE(client.isValid());
  // Takes the lock on each call, so it must not be called while the test holds the mutex itself.
  const auto frames = [&] {
    std::lock_guard lock(received->mutex);
    return received->sizes.size();
  };
  // Two frames, not one, show that the stream goes on after the first picture.
  EXPECT_TRUE(run_until([&] { return frames() >= 2; }, 60s)) << "the client received " << frames() << " frames";
  {
    // The lock ends with this block, so the callback is not held up during the waits that follow.
    std::lock_guard lock(received->mutex);
    for (const QSize& size : received->sizes) EXPECT_FALSE(size.isEmpty());
  }
  // The switch says a program receives.
  EXPECT_TRUE(run_until([&] { return program.model().sources.output.frame_share.has_clients; }, 30s));
  // Drawn by hand so that the saved picture shows the state just waited for.
  program.switches->render();
  ov_ui_testing::save_png(program.switches.get(), "frame-share-sending");

  // Switched off, the server withdraws its announcement.
  ov_ui_testing::mouse_click(share, share->rect().center());
  // The same switch is clicked again, now to turn the output off. The announcement must go, and
  // the connected client must notice as well.
  EXPECT_TRUE(run_until([&] { return directory.servers().empty(); }, 30s)) << "the server stayed announced";
  EXPECT_TRUE(run_until([&] { return !client.isValid(); }, 30s)) << "the client stayed connected";
  client.stop();
}

}  // namespace
}  // namespace ov_views::shell
