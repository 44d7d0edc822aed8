// The song timeline over the engine on the software GPU: a beeping tone made
// by the ffmpeg command is chosen as the session sound, analysed, drawn with
// its levels on the timeline, and scrubbed there; the song's player reports
// the times the lane asked for. Skips without ffmpeg or a Vulkan device.
#include <QApplication>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "engine_core.h"
#include "fakes.h"
#include "media_files.h"
#include "orvelune/exec/queue.h"
#include "ov_host_native/native_host.h"
#include "ov_model/model/model.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/update.h"
#include "ov_ui/window.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/modulation/modulation_drawer.h"

namespace ov_views::shell::modulation {
namespace {

using namespace std::chrono_literals;
namespace files = orvelune::media::test;
namespace intent = ov_model::intent;

// Counts seconds from an arbitrary starting point and does not move when the system time is
// changed, so only differences between two readings mean anything.
class SteadyClock final : public ov_host::Clock {
 public:
  double now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
};

// The application's event loop: the toolkit's events and the engine's
// main-thread work.
bool run_until(const std::function<bool()>& done, std::chrono::seconds timeout) {
  // The cast is unchecked: the process's main queue must be the pumped kind. Work posted to that
  // queue runs when this loop pumps it, on the test's own thread.
  auto& engine = static_cast<orvelune::exec::PumpedMainQueue&>(*orvelune::exec::mainQueue());
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const std::size_t ran = engine.pump();
    // The condition is read after both event sources have had a turn, so it sees state they have
    // just changed.
    if (done()) return true;
    // Sleeping only when the engine had nothing to run lets a backlog drain at full speed, while
    // an idle wait does not spin.
    if (ran == 0) std::this_thread::sleep_for(1ms);
  }
  return false;
}

TEST(SongTimelineOverTheEngine, AToneIsAnalysedDrawnAndScrubbed) {
  if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is needed";
  ov_ui_testing::kit();
  const char* root = std::getenv("ORVELUNE_TEST_TMP");
  // An unset variable and an empty one both fall back to /tmp.
  const std::string base = root != nullptr && *root != '\0' ? root : "/tmp";
  std::filesystem::create_directories(base + "/host-cache");
  // Set before the host is created, so whatever looks up the cache folder from then on finds the
  // test's own. The final 1 replaces a value already in the environment.
  ASSERT_EQ(setenv("XDG_CACHE_HOME", (base + "/host-cache").c_str(), 1), 0);
  orvelune::exec::mainQueue();
  auto created = ov_host_native::NativeHost::create(false);
  if (!created) GTEST_SKIP() << "no engine host: " << created.error().message;
  std::shared_ptr<ov_host_native::NativeHost> host = std::move(*created);

  const auto folder = files::freshFolder("song-timeline");
  // A tone with a louder beep at every second: a beat the analysis hears.
  const auto song = folder / "beeps.wav";
  // Six seconds of mono sound: a 440 Hz tone with a beep at four times that frequency, 1760 Hz, at
  // the start of each second. The level checks below depend on this length and spacing.
  files::makeFile(song, "-f lavfi -i sine=frequency=440:beep_factor=4:duration=6 -ac 1 -ar 22050");
  auto core = std::make_shared<const ov_model::testing::EngineCore>();
  auto prefs = std::make_shared<ov_model::testing::FakePrefs>();
  auto clock = std::make_shared<SteadyClock>();
  auto built = ov_model::model::Model::create(host, core, prefs, clock, std::make_shared<ov_model::model::EvalState>(),
                                              {folder / "Looks", folder / "Recovery" / "Last Session.orvelune"});
  ASSERT_TRUE(built) << built.error().text();
  (*built)->dispatch(intent::FinishLaunch{});
  auto events = model_host::ModelHost::connect(*host, false);
  ASSERT_TRUE(events) << events.error().message;
  // The model is moved into the model host here, so from now on the test reaches it only through
  // that host.
  auto made = model_host::ModelHost::create(std::move(*built), host, core, prefs, clock, std::move(*events));
  ASSERT_TRUE(made) << made.error();
  std::shared_ptr<model_host::ModelHost> model_host = std::move(*made);
  // A live reference, not a snapshot: the waits below see each update through it. It must not be
  // used once the model host is released.
  const auto& model = model_host->model();
  model_host->dispatch_system(
      intent::Perform{ov_model::perform_controller::intent::ShowPerformPanel{"modulation"}});

  auto drawer = ModulationDrawer::create(model_host, std::nullopt);
  // The window has no parent, so the test owns it and deletes it by hand at the end.
  auto* window = new QWidget;
  window->resize(900, 240);
  new QVBoxLayout(window);
  window->layout()->setContentsMargins(0, 0, 0, 0);
  ov_ui::adopt_window(window);
  ov_ui_testing::show_active(window);
  const auto render = [&] {
    ov_ui::update([&] {
      QWidget* content = drawer->panel_content();
      // Rendering happens several times, so the panel is added to the layout only when it is not
      // already in this window.
      if (content->parentWidget() != window) {
        content->setParent(window);
        window->layout()->addWidget(content);
        content->show();
      }
    });
    run_until([] { return false; }, 0s);
    QApplication::processEvents();
  };

  // The song chosen as the sound strip chooses it.
  drawer->path_prompt = [&](QWidget*, ModulationDrawer::PathAnswer answer) { answer(song); };
  // The prompt set above answers inside the call, without a dialog, so the next line can read the
  // chosen source at once.
  drawer->choose_audio_file(window);
  ASSERT_EQ(model.state.session.audio_source, "file") << model.status.problem.value_or("");
  ASSERT_TRUE(run_until([&] { return model.perform.song_ready && model.perform.song_duration > 5.9; }, 120s))
      << "the song was never analysed";
  render();
  auto* lane = window->findChild<QWidget*>("song/lane");
  ASSERT_NE(lane, nullptr);
  const auto levels = drawer->song_levels();
  // Six seconds at a hundred levels each make 600. The tolerance of five still leaves index 550,
  // the highest one read below, inside the list.
  ASSERT_NEAR(double(levels->size()), 600, 5) << "a hundred levels a second";
  // Each second opens with a beep that stands out of the tone.
  for (std::size_t second = 0; second < 6; ++second)
    EXPECT_GT((*levels)[100 * second + 1], (*levels)[100 * second + 50]) << "second " << second;

  // Paused with the play key, then scrubbed on the lane.
  if (model.perform.song_playing) {
    ov_ui_testing::mouse_click(window->findChild<QWidget*>("song/play"), {5, 5});
    // Waits for the player's own report that it stopped, which is a different field from the flag
    // tested above.
    ASSERT_TRUE(run_until([&] { return !model.perform.audio_state.song.playing; }, 60s));
  }
  // Rounding to a whole pixel costs at most half a pixel of time. Over six seconds that stays
  // below the 0.02 allowed for the playhead as long as the lane is wider than 150 pixels.
  const auto x_of = [&](double t) { return int(std::lround(lane->width() * t / model.perform.song_duration)); };
  const auto reported_near = [&](double t) {
    // The time is captured by value because the returned check outlives this call's parameter.
    return [&model, t] { return std::fabs(model.perform.audio_state.song.time - t) < 0.1; };
  };
  ov_ui_testing::mouse_press(lane, {x_of(4.5), 40});
  // No events are pumped between the press and this line, so the playhead has to move within the
  // press itself. The player's report may come later and is waited for.
  EXPECT_NEAR(model.perform.playhead, 4.5, 0.02);
  EXPECT_TRUE(run_until(reported_near(4.5), 60s)) << "the song's player is at " << model.perform.audio_state.song.time;
  ov_ui_testing::mouse_move(lane, {x_of(1.5), 40}, Qt::LeftButton);
  ov_ui_testing::mouse_release(lane, {x_of(1.5), 40});
  EXPECT_NEAR(model.perform.playhead, 1.5, 0.02);
  EXPECT_TRUE(run_until(reported_near(1.5), 60s)) << "the song's player is at " << model.perform.audio_state.song.time;

  for (const auto finish : {ov_ui::deck::Finish::Silver, ov_ui::deck::Finish::Black}) {
    ov_ui::deck::Theme::set_finish(finish);
    render();
    ov_ui_testing::save_png(window->findChild<QWidget*>("modulation/song-timeline"),
                            finish == ov_ui::deck::Finish::Black ? "song-timeline-engine-black"
                                                                 : "song-timeline-engine-silver");
  }
  // The finish is set through a static call and outlives this window, so silver is put back after
  // the black picture.
  ov_ui::deck::Theme::set_finish(ov_ui::deck::Finish::Silver);

  // Deleting the window also deletes the panel parented to it, while the drawer and model host
  // still exist. The drawer goes next, then the model host is shut down and released before the
  // engine host, and the folder that holds the song is removed last.
  delete window;
  drawer.reset();
  model_host->shutdown();
  run_until([] { return false; }, 0s);
  model_host.reset();
  host.reset();
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace ov_views::shell::modulation
