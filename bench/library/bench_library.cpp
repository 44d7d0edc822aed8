// The look library over the engine on this machine's GPU (lavapipe without
// one): a clip made by the ffmpeg command is loaded, the library shows every
// look, and the time is taken from its first render until each tile in view
// shows its thumbnail.
//
//   bench-library [--width W] [--png PREFIX]   (PREFIX-silver.png, PREFIX-black.png)
#include <QApplication>
#include <QScrollArea>

#include <charconv>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <thread>

#include "engine_core.h"
#include "fakes.h"
#include "media_files.h"
#include "orvelune/exec/queue.h"
#include "ov_host_native/native_host.h"
#include "ov_model/model/model.h"
#include "ov_ui/application.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/update.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/library/look_library.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace files = orvelune::media::test;
namespace intent = ov_model::intent;
namespace mh = ov_views::model_host;

// Gives the model real time in seconds, where the inspector's bench uses a fake clock. The steady
// clock's starting point is unspecified, so only differences between two readings mean anything.
class SteadyClock final : public ov_host::Clock {
 public:
  double now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
};

// Waits without blocking the thread: Qt's events and the engine's main queue are both served here
// in turn, and done is asked after each round. Returns false once the timeout has passed. The cast
// requires the main queue to be the pumped kind.
bool run_until(const std::function<bool()>& done, std::chrono::seconds timeout) {
  auto& engine = static_cast<orvelune::exec::PumpedMainQueue&>(*orvelune::exec::mainQueue());
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    // The limit of 5 ms keeps a steady stream of Qt events from holding up the engine's queue.
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    const std::size_t ran = engine.pump();
    if (done()) return true;
    // Sleeps only when the engine had nothing to run, so waiting does not use up a core the
    // engine's other threads may need, and queued work is not delayed.
    if (ran == 0) std::this_thread::sleep_for(1ms);
  }
  return false;
}

// Every slot whose tile lies at least partly in the scrolled view.
bool visible_tiles_shown(const ov_views::shell::library::LookLibrary& library) {
  QWidget* viewport = library.looks_area()->parentWidget();
  // The view is expressed in the window's coordinates, because it is compared with the tile bounds
  // directly.
  const QRectF view(viewport->mapTo(library.window(), QPointF(0, 0)), QSizeF(viewport->size()));
  const auto& looks = library.model_looks();
  std::size_t seen = 0;
  for (const auto& slot : library.tile_slots()) {
    const auto bounds = library.tile_bounds().find(slot.key);
    // A slot without bounds has not been laid out yet. It is passed over, as is a tile scrolled
    // out of view.
    if (bounds == library.tile_bounds().end() || !bounds->second.intersects(view)) continue;
    ++seen;
    if (!library.thumbnail(looks[slot.look_index].id)) return false;
  }
  // Before the first layout no tile has bounds, and the loop finds nothing missing. Without this
  // test that would count as finished and the timing would end at once.
  return seen > 0;
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  double width = 420;
  std::string png;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view option = argv[i];
    const std::string_view value = argv[i + 1];
    if (option == "--width") {
      std::from_chars(value.data(), value.data() + value.size(), width);
    } else if (option == "--png") {
      png = value;
    } else {
      std::fprintf(stderr, "usage: bench-library [--width W] [--png PREFIX]\n");
      return 2;
    }
  }
  int qt_argc = 1;
  ov_ui::Application app(qt_argc, argv);
  if (auto fonts = ov_ui::deck::register_fonts(); !fonts) std::fprintf(stderr, "bench-library: %s\n", fonts.error().c_str());
  ov_ui_testing::kit();

  orvelune::exec::mainQueue();
  auto created = ov_host_native::NativeHost::create(false);
  if (!created) {
    std::fprintf(stderr, "bench-library: no engine host: %s\n", created.error().message.c_str());
    return 1;
  }
  std::shared_ptr<ov_host_native::NativeHost> host = std::move(*created);
  const auto folder = files::freshFolder("bench-library");
  const auto clip = folder / "clip.mp4";
  // A short, small clip: 4 s at 10 frames per second, so 40 frames of 320 x 180.
  files::makeFile(clip, "-f lavfi -i testsrc2=s=320x180:r=10:d=4 -pix_fmt yuv420p");
  auto core = std::make_shared<const ov_model::testing::EngineCore>();
  auto prefs = std::make_shared<ov_model::testing::FakePrefs>();
  auto clock = std::make_shared<SteadyClock>();
  auto built = ov_model::model::Model::create(host, core, prefs, clock, std::make_shared<ov_model::model::EvalState>(),
                                              {folder / "Looks", folder / "Recovery" / "Last Session.orvelune"});
  if (!built) {
    std::fprintf(stderr, "bench-library: %s\n", built.error().text().c_str());
    return 1;
  }
  (*built)->dispatch(intent::FinishLaunch{});
  auto events = mh::ModelHost::connect(*host, false);
  auto made = mh::ModelHost::create(std::move(*built), host, core, prefs, clock, std::move(*events));
  if (!made) return 1;
  std::shared_ptr<mh::ModelHost> model_host = std::move(*made);

  // Filled in by the subscription. Only its presence is tested, not the generation it holds. The
  // subscription is made before OpenMedia is dispatched, so the event cannot be missed.
  std::optional<std::uint64_t> ready;
  auto subscription = model_host->subscribe([&](const mh::ModelEvent& event) {
    if (const auto* media = std::get_if<mh::event::MediaReady>(&event)) ready = media->generation;
  });
  ov_ui::update([&] {
    model_host->dispatch_system(intent::OpenMedia{clip.string(), {}});
    // Three saved looks join the library before another look is applied.
    for (const char* name : {"Night Drive", "Dawn Tape", "Grey 2"})
      model_host->dispatch_system(intent::General{intent::general::SaveLook{name}});
    model_host->dispatch_system(intent::General{intent::general::ApplyLookById{"builtin:VHS Tape"}});
  });
  // Waiting here keeps the loading of the clip out of the measured time.
  if (!run_until([&] { return ready.has_value(); }, 120s)) {
    std::fprintf(stderr, "bench-library: the clip never became ready\n");
    return 1;
  }

  QWidget window;
  window.resize(int(width), 900);
  // Started before the library is built, so construction, first render and layout all count.
  const auto start = Clock::now();
  auto* library = ov_ui::update([&] {
    // The window is the parent. The width is captured by value, so the callback does not depend on
    // main's variable.
    auto* made = new ov_views::shell::library::LookLibrary(model_host, [width] { return std::optional(width); }, &window);
    made->choose_browse_filter("All");
    return made;
  });
  library->setGeometry(0, 0, int(width), 900);
  ov_ui_testing::show_active(&window);
  // Half an hour is only a limit for giving up; it leaves room for a slow software renderer.
  if (!run_until([&] { return visible_tiles_shown(*library); }, std::chrono::seconds(1800))) {
    std::fprintf(stderr, "bench-library: the thumbnails never came: %s\n",
                 library->thumbnail_error().value_or("no error").c_str());
    return 1;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("library of %zu looks at %.0f px: every tile in view shows its thumbnail after %.2f s\n",
              library->model_looks().size(), width, seconds);

  if (!png.empty()) {
    for (const auto finish : {ov_ui::deck::Finish::Silver, ov_ui::deck::Finish::Black}) {
      // The deck tells its views of a new finish through the model host; here
      // the library is rendered anew by hand.
      ov_ui::update([&] {
        ov_ui::deck::Theme::set_finish(finish);
        library->render_now();
      });
      // The condition is never true, so this serves both queues for the full second, giving
      // repaints and late thumbnails time to arrive before the picture is taken.
      run_until([] { return false; }, 1s);
      const std::string file = png + (finish == ov_ui::deck::Finish::Black ? "-black.png" : "-silver.png");
      window.grab().save(QString::fromStdString(file));
      std::printf("wrote %s\n", file.c_str());
    }
  }
  // The callback writes to a local variable of main, so it is cut off first.
  subscription.cancel();
  // Deleted before the model host it uses. Deleting a child also takes it off its parent's list,
  // so the window does not delete it again.
  delete library;
  model_host->shutdown();
  // Work that the shutdown left on either queue runs now, while the model host and the engine host
  // still exist.
  run_until([] { return false; }, 1s);
  model_host.reset();
  host.reset();
  // Comes last because the clip and the model's own paths lie in this folder.
  std::filesystem::remove_all(folder);
  return 0;
}
