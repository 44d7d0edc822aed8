// A real model through the model host over the engine on the software GPU: a
// clip made by the ffmpeg command is opened, a parameter change reaches the
// preview's picture, and a quit in the middle of an export and a recording
// cancels the one cleanly and finishes the other. Skips without ffmpeg,
// ffprobe or a Vulkan device.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine_core.h"
#include "fakes.h"
#include "media_files.h"
#include "orvelune/exec/queue.h"
#include "ov_host_native/native_host.h"
#include "ov_model/model/model.h"
#include "ov_views/model_host/model_host.h"

namespace ov_views::model_host {
namespace {

using namespace std::chrono_literals;
namespace files = orvelune::media::test;
namespace intent = ov_model::intent;

// Seconds from a clock that never runs backwards, so differences between two readings hold even if
// the system time is changed.
class SteadyClock final : public ov_host::Clock {
 public:
  double now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
};

// The application's event loop: the toolkit's events (the host's tasks) and
// the engine's main-thread work.
bool run_until(const std::function<bool()>& done, std::chrono::seconds timeout) {
  // The cast is unchecked and relies on this program's main queue being the pumped kind.
  auto& engine = static_cast<orvelune::exec::PumpedMainQueue&>(*orvelune::exec::mainQueue());
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const std::size_t ran = engine.pump();
    // Checked after both loops have had a turn, so a condition that holds from the start still
    // lets pending work run once.
    if (done()) return true;
    // Sleeps only when the engine had nothing to do, so waiting neither burns a core nor slows
    // queued work.
    if (ran == 0) std::this_thread::sleep_for(1ms);
  }
  return false;
}

// A toolkit of one window: the preview keeps the last picture it was given.
struct View {
  View* parent = nullptr;
  std::vector<std::uint8_t> picture;
  int presents = 0;
};

// The preview view the host made.
View* g_preview = nullptr;

const ov_view_ops& toolkit() {
  // Filled by position, so the entries must keep the order of the struct's fields. Being static,
  // the table outlives every surface that points to it.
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
        // Copied row by row because bytes_per_row may be larger than the visible part: at 64
        // pixels wide only the first 256 bytes of a row are taken. Without the padding, two
        // pictures compare equal exactly when their pixels do.
        for (std::uint32_t row = 0; row < picture->height; ++row) {
          const std::uint8_t* line = picture->bgra + row * picture->bytes_per_row;
          view->picture.insert(view->picture.end(), line, line + std::size_t(picture->width) * 4);
        }
        ++view->presents;
      },
      [](void*, ov_window_changed_fn, void*) {},
      [](void* preview) {
        // Cleared before the delete, so that the conditions below, which test g_preview first,
        // never read a view that is gone.
        if (preview == g_preview) g_preview = nullptr;
        delete static_cast<View*>(preview);
      },
  };
  return ops;
}

TEST(ModelHostOverTheEngine, OpensEditsAndQuitsInTheMiddleOfAnExportAndARecording) {
  if (std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "ffmpeg and ffprobe are needed";
  const char* root = std::getenv("ORVELUNE_TEST_TMP");
  const std::string base = root != nullptr && *root != '\0' ? root : "/tmp";
  std::filesystem::create_directories(base + "/host-cache");
  // Set before the engine host is made, so that what it looks up under this variable lies in the
  // test's own folder.
  ASSERT_EQ(setenv("XDG_CACHE_HOME", (base + "/host-cache").c_str(), 1), 0);
  orvelune::exec::mainQueue();
  auto created = ov_host_native::NativeHost::create(false);
  // A machine without a usable device skips the test and does not fail it.
  if (!created) GTEST_SKIP() << "no engine host: " << created.error().message;
  std::shared_ptr<ov_host_native::NativeHost> host = std::move(*created);

  const auto folder = files::freshFolder("model-host-engine");
  const auto clip = folder / "clip.mp4";
  files::makeFile(clip, "-f lavfi -i testsrc2=s=64x48:r=10:d=10 -pix_fmt yuv420p");
  auto core = std::make_shared<const ov_model::testing::EngineCore>();
  auto prefs = std::make_shared<ov_model::testing::FakePrefs>();
  auto clock = std::make_shared<SteadyClock>();
  auto built = ov_model::model::Model::create(host, core, prefs, clock, std::make_shared<ov_model::model::EvalState>(),
                                              {folder / "Looks", folder / "Recovery" / "Last Session.orvelune"});
  ASSERT_TRUE(built) << built.error().text();
  (*built)->dispatch(intent::FinishLaunch{});
  // The channel is opened before the model host exists; what the engine sends in between waits
  // there until the host drains it.
  auto events = ModelHost::connect(*host, false);
  ASSERT_TRUE(events) << events.error().message;
  auto made = ModelHost::create(std::move(*built), host, core, prefs, clock, std::move(*events));
  ASSERT_TRUE(made) << made.error();
  ModelHost& model_host = **made;
  const auto& model = model_host.model();
  std::vector<ModelEvent> told;
  // Keeps every event in order: the test first looks for the media's arrival in it and later
  // checks that it stays empty.
  auto subscription = model_host.subscribe([&](const ModelEvent& e) { told.push_back(e); });

  View window;
  View sibling;
  sibling.parent = &window;
  ASSERT_TRUE(model_host.attach_preview(false, ov_host::ToolkitSurface{&toolkit(), &window, &sibling}));
  ASSERT_TRUE(model_host.set_preview_frame({0, 0, 64, 48, 1}));

  auto [reply, answer] = ov_model::oneshot::channel<ov_core::Result<ov_host::MediaInfo, ov_host::HostError>>();
  model_host.dispatch_system(intent::OpenMedia{clip.string(), std::move(reply)});
  // Taken without turning the loop, so the open has to be answered within the dispatch itself;
  // only the picture comes later.
  const auto opened = answer.try_take();
  ASSERT_TRUE(opened && *opened) << (opened ? opened->error().message : "no answer");
  // Ties the wait to this very clip, since MediaReady carries the generation it belongs to.
  const std::uint64_t generation = (*opened)->generation;
  const auto ready = [&] {
    return std::find(told.begin(), told.end(), ModelEvent(event::MediaReady{generation})) != told.end();
  };
  // Both are needed: the event says the media is ready, the present that a picture has reached the
  // view. The long limit leaves room for rendering in software.
  ASSERT_TRUE(run_until([&] { return ready() && g_preview && g_preview->presents > 0; }, 120s));
  EXPECT_EQ(model.media.width, 64u);

  // A parameter change through the host reaches the preview's picture.
  const auto brightness = *ov_schema::ParamId::from_key("brightness");
  const auto& range = core->descriptor(brightness);
  const double was = model.values[ov_model::index(brightness)];
  // A copy, because the view's own buffer is overwritten by the next present.
  const std::vector<std::uint8_t> before = g_preview->picture;
  // Goes to the end of the range farther from the current value, so the change is as large as it
  // can be: in a range of 0 to 10 a value of 7 moves to 0, and a value in the exact middle moves
  // to the maximum.
  model_host.dispatch_system(
      intent::EditParameter{was - range.minimum > range.maximum - was ? range.minimum : range.maximum, brightness});
  EXPECT_NE(model.values[ov_model::index(brightness)], was);
  ASSERT_TRUE(run_until([&] { return g_preview && g_preview->picture != before; }, 120s))
      << "the preview never showed the change";

  // An export and a recording under way when the application quits.
  model_host.dispatch_system(
      intent::Services{intent::services::StartExport{(folder / "export.mp4").string(), 0, 0, 2, false}});
  ASSERT_TRUE(model.services.export_running) << model.status.problem.value_or("");
  // Progress above zero shows that the export is really at work and not merely accepted.
  ASSERT_TRUE(run_until([&] { return model.services.export_progress > 0; }, 120s));
  ASSERT_TRUE(host->start_recording(folder / "recording.mov"));
  ASSERT_TRUE(run_until(
      [&] {
        const auto recording = host->recording_state();
        // Some recorded time is needed, or there would be no movie to finish at the quit.
        return recording && recording->seconds > 0.2;
      },
      120s));
  // Had the export ended by now, the shut-down would interrupt nothing and the checks below would
  // prove little.
  ASSERT_LT(model.services.export_progress, 1);
  // Emptied just before the quit, so whatever turns up in it afterwards was published during or
  // after shut-down.
  told.clear();
  model_host.shutdown();

  // The engine winds the export down on its own threads, its working folder
  // with it; the recovery copy was written at the quit.
  const auto left = [&] {
    auto names = files::namesIn(folder);
    // The recovery folder is meant to stay and is checked by itself further down.
    std::erase(names, "Recovery");
    return names;
  };
  // Waits for three things together: no trace of the export in the folder, the recording stopped,
  // and its file no longer being finished.
  ASSERT_TRUE(run_until(
      [&] {
        const auto recording = host->recording_state();
        return left() == std::vector<std::string>{"clip.mp4", "recording.mov"} && recording && !recording->recording &&
               !recording->finishing;
      },
      120s))
      << ::testing::PrintToString(files::namesIn(folder));
  EXPECT_TRUE(std::filesystem::exists(folder / "Recovery" / "Last Session.orvelune"));
  // The file's existence alone would not show a proper end; the probe has to find a video stream
  // in it.
  const auto streams = files::probeStreams(folder / "recording.mov");
  ASSERT_FALSE(streams.empty()) << "the recording is not a readable movie";
  EXPECT_NE(streams.front().find("codec_type=video"), std::string::npos) << streams.front();

  // Nothing of the host runs any more.
  run_until([] { return false; }, 1s);
  EXPECT_TRUE(told.empty());
  // Let go by hand, from the subscription to the engine host, while the window and its sibling
  // still exist. Left to the end of the scope, the two views, declared later, would be destroyed
  // before the hosts that were given their addresses.
  subscription.cancel();
  made->reset();
  host.reset();
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace ov_views::model_host
