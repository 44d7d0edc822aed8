// The inspector over a real model and the engine on the software GPU: keys
// on its controls change the look and the preview's picture of a flat grey
// clip made by the ffmpeg command. Skips without ffmpeg or a Vulkan device.
#include <gtest/gtest.h>

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <numeric>
#include <thread>

#include "engine_core.h"
#include "fakes.h"
#include "media_files.h"
#include "orvelune/exec/queue.h"
#include "ov_host_native/native_host.h"
#include "ov_model/model/model.h"
#include "ov_ui/deck/knob.h"
#include "ov_ui/window.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/inspector/controls.h"

namespace ov_views::shell::inspector {
namespace {

using namespace std::chrono_literals;
namespace files = orvelune::media::test;
namespace intent = ov_model::intent;

// Runs one test that builds an engine host, a model and a model host in the same process, attaches
// a preview surface made of plain function pointers, opens a generated clip and presses keys on a
// knob. Pictures come back through the surface's present callback into the View behind g_preview,
// and mean_level reduces each to one number that can be compared. Waits go through run_until,
// which turns both event loops. A key's effect is checked twice: in the model straight away, and
// in the picture after a wait.
class SteadyClock final : public ov_host::Clock {
 public:
  // Seconds since the steady clock's own epoch, so only differences between two readings mean
  // anything.
  double now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
};

// The application's event loop: the toolkit's events and the engine's
// main-thread work.
bool run_until(const std::function<bool()>& done, std::chrono::seconds timeout) {
  // The cast is unchecked: the main queue has to be the pumped kind in this process.
  auto& engine = static_cast<orvelune::exec::PumpedMainQueue&>(*orvelune::exec::mainQueue());
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    const std::size_t ran = engine.pump();
    // Tested after both loops have had a turn, so it sees the work done in this round.
    if (done()) return true;
    // Sleeps only when the engine had nothing to run, so a backlog drains without pauses and an
    // idle wait does not spin.
    if (ran == 0) std::this_thread::sleep_for(1ms);
  }
  // A condition that is never true turns this into a plain wait, which the test uses to let both
  // loops run for a second.
  return false;
}

// A toolkit of one window whose preview keeps the last picture it was given.
struct View {
  View* parent = nullptr;
  std::vector<std::uint8_t> picture;
  int presents = 0;
};
// Set when the surface creates its preview and null again once that preview is destroyed, so the
// waits test it before reading.
View* g_preview = nullptr;

const ov_view_ops& toolkit() {
  // Static because the surface is handed the table's address. The entries are positional and must
  // keep the order of the struct's fields.
  static const ov_view_ops ops{
      sizeof(ov_view_ops),
      0,
      [](void* view) -> void* { return static_cast<View*>(view)->parent; },
      [](void*) -> std::uint32_t { return OV_WINDOW_PRESENT | OV_WINDOW_VISIBLE; },
      [](void*, void*, ov_rect rect) { return rect; },
      [](void*) -> void* { return g_preview = new View; },
      [](void*, void*, void*) {},
      [](void*) {},
      [](void*, ov_rect, double) {},
      [](void*, std::uint8_t) {},
      [](void*, double, double, double) {},
      [](void* preview, const ov_preview_picture* picture) {
        auto* view = static_cast<View*>(preview);
        view->picture.clear();
        // A row may be longer in memory than its pixels, so rows are copied one by one and any
        // padding is dropped: a width of 64 keeps 256 bytes of each.
        for (std::uint32_t row = 0; row < picture->height; ++row) {
          const std::uint8_t* line = picture->bgra + row * picture->bytes_per_row;
          view->picture.insert(view->picture.end(), line, line + std::size_t(picture->width) * 4);
        }
        ++view->presents;
      },
      [](void*, ov_window_changed_fn, void*) {},
      [](void* preview) {
        // Clears the global only if it still points at this preview, so a newer one is not lost.
        if (preview == g_preview) g_preview = nullptr;
        delete static_cast<View*>(preview);
      },
  };
  return ops;
}

// The mean of the picture's colour channels, 0 … 255.
double mean_level(const std::vector<std::uint8_t>& bgra) {
  double sum = 0;
  std::size_t n = 0;
  // Skips the fourth byte of each pixel: a single pixel 10, 20, 30, 255 gives 60 / 3 = 20. An
  // empty picture leaves n at zero and yields 0.
  for (std::size_t i = 0; i + 3 < bgra.size(); i += 4, n += 3) sum += bgra[i] + bgra[i + 1] + bgra[i + 2];
  return n ? sum / double(n) : 0;
}

TEST(InspectorOverTheEngine, KeysOnItsControlsChangeTheLookAndThePicture) {
  if (std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "ffmpeg and ffprobe are needed";
  const char* root = std::getenv("ORVELUNE_TEST_TMP");
  const std::string base = root != nullptr && *root != '\0' ? root : "/tmp";
  std::filesystem::create_directories(base + "/host-cache");
  // Set before the host is created, so that it starts with this cache folder in its environment.
  ASSERT_EQ(setenv("XDG_CACHE_HOME", (base + "/host-cache").c_str(), 1), 0);
  ov_ui_testing::kit();
  orvelune::exec::mainQueue();
  auto created = ov_host_native::NativeHost::create(false);
  if (!created) GTEST_SKIP() << "no engine host: " << created.error().message;
  std::shared_ptr<ov_host_native::NativeHost> engine = std::move(*created);

  const auto folder = files::freshFolder("inspector-engine");
  const auto clip = folder / "grey.mp4";
  // Forty frames, four seconds at ten a second, of one flat grey, so the clip itself gives the
  // mean no reason to drift.
  files::makeFile(clip, "-f lavfi -i color=c=0x606060:s=64x48:r=10:d=4 -pix_fmt yuv420p");
  auto core = std::make_shared<const ov_model::testing::EngineCore>();
  auto prefs = std::make_shared<ov_model::testing::FakePrefs>();
  auto clock = std::make_shared<SteadyClock>();
  auto built = ov_model::model::Model::create(engine, core, prefs, clock, std::make_shared<ov_model::model::EvalState>(),
                                              {folder / "Looks", folder / "Recovery" / "Last Session.orvelune"});
  ASSERT_TRUE(built) << built.error().text();
  (*built)->dispatch(intent::FinishLaunch{});
  auto events = model_host::ModelHost::connect(*engine, false);
  ASSERT_TRUE(events) << events.error().message;
  auto made = model_host::ModelHost::create(std::move(*built), engine, core, prefs, clock, std::move(*events));
  ASSERT_TRUE(made) << made.error();
  std::shared_ptr<model_host::ModelHost> host = std::move(*made);
  const auto& model = host->model();

  View window;
  View sibling;
  // The toolkit's first callback reports this link, which places the sibling inside the window.
  sibling.parent = &window;
  ASSERT_TRUE(host->attach_preview(false, ov_host::ToolkitSurface{&toolkit(), &window, &sibling}));
  ASSERT_TRUE(host->set_preview_frame({0, 0, 64, 48, 1}));
  // The neutral look: nothing moves in the picture but what the keys change.
  ov_ui::update([&] {
    host->dispatch_system(intent::General{intent::general::ApplyLookById{"builtin:Clean Slate"}});
  });
  auto [reply, answer] = ov_model::oneshot::channel<ov_core::Result<ov_host::MediaInfo, ov_host::HostError>>();
  ov_ui::update([&] { host->dispatch_system(intent::OpenMedia{clip.string(), std::move(reply)}); });
  // Does not wait: the answer has to be there by the time the update above returns.
  const auto opened = answer.try_take();
  ASSERT_TRUE(opened && *opened) << (opened ? opened->error().message : "no answer");
  ASSERT_TRUE(run_until([&] { return g_preview && g_preview->presents > 2; }, 120s)) << "no picture";

  auto* panel = new Controls(host, nullptr);
  panel->resize(468, 700);
  ov_ui::adopt_window(panel);
  ov_ui_testing::show_active(panel);
  const auto brightness = *ov_schema::ParamId::from_key("brightness");
  ov_ui::update([&] { panel->reveal_control(brightness); });
  run_until([] { return false; }, 1s);
  auto* knob = panel->findChild<ov_ui::deck::Knob*>("inspector/brightness/control");
  ASSERT_NE(knob, nullptr);
  // The keys below are sent to the panel, so focus is what directs them to the knob.
  knob->setFocus(Qt::TabFocusReason);

  const double neutral = model.values[ov_model::index(brightness)];
  const double grey = mean_level(g_preview->picture);
  // Ten steps up brighten the look and the picture; the knob shows it.
  for (int i = 0; i < 10; ++i) ov_ui_testing::key_click(panel, "up");
  EXPECT_GT(model.values[ov_model::index(brightness)], neutral);
  EXPECT_TRUE(run_until([&] { return g_preview && mean_level(g_preview->picture) > grey + 4; }, 60s))
      << "the picture stayed at " << mean_level(g_preview->picture) << " from " << grey;
  run_until([] { return false; }, 1s);
  EXPECT_EQ(panel->findChild<ov_ui::deck::Knob*>("inspector/brightness/control")->props().value,
            model.values[ov_model::index(brightness)]);
  // Delete puts it back to neutral, and the picture with it.
  ov_ui_testing::key_click(panel, "delete");
  EXPECT_EQ(model.values[ov_model::index(brightness)], model.neutral_values[ov_model::index(brightness)]);
  // Within 2 of the grey cannot overlap the earlier bound of more than 4 above it, so a leftover
  // bright picture does not satisfy this wait.
  EXPECT_TRUE(run_until([&] { return g_preview && std::abs(mean_level(g_preview->picture) - grey) < 2; }, 60s))
      << "the picture stayed at " << mean_level(g_preview->picture) << " from " << grey;

  // The panel shares ownership of the host, so it goes first; the host is then shut down and given
  // a second of loop time before it and the engine are released.
  delete panel;
  host->shutdown();
  run_until([] { return false; }, 1s);
  host.reset();
  engine.reset();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

}  // namespace
}  // namespace ov_views::shell::inspector
