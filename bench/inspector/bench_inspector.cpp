// The inspector's heaviest page: every one of the 709 controls pinned and the
// Pinned list shown, over the model's fakes on the offscreen platform; also
// one small stage and the largest one. For each: the time to open the page
// (render, layout and paint) and the mean redraw after one knob moved, in
// milliseconds.
//
//   bench-inspector [--redraws N] [--png PREFIX]
#include <QApplication>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "model_fixture.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_ui/application.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/update.h"
#include "ov_ui/window.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/inspector/controls.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace intent = ov_model::intent;
namespace mh = ov_views::model_host;
using ov_views::shell::inspector::Controls;
using ov_views::shell::inspector::InspectorFilter;

// Converts from the clock's own tick to fractional milliseconds, so times under a millisecond are
// not rounded to zero.
double milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// As the event loop does between events: widgets let go are deleted.
void settle() {
  // With no event loop running, processEvents leaves deferred deletions queued, so they are sent
  // by hand. Handling one round may post more events or let more widgets go, hence several rounds.
  // The fixed count keeps a widget that goes on posting from holding the bench here forever.
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Renders by hand and lays the page out, as the window would before drawing.
double timed_render(Controls& panel) {
  const auto start = Clock::now();
  panel.render();
  settle();
  // Grabbing paints the whole panel into a pixmap, which brings layout and painting into the time
  // although nothing reaches a screen. The pixmap itself is thrown away.
  panel.grab();
  return milliseconds(Clock::now() - start);
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int redraws = 10;
  std::string png;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view option = argv[i];
    const std::string_view value = argv[i + 1];
    if (option == "--redraws" && std::from_chars(value.data(), value.data() + value.size(), redraws).ec == std::errc{} &&
        redraws > 0) {
      continue;
    } else if (option == "--png") {
      png = value;
    } else {
      std::fprintf(stderr, "usage: bench-inspector [--redraws N] [--png PREFIX]\n");
      return 2;
    }
  }
  // The application is told of the program name alone, so the bench's own options never reach it.
  int qt_argc = 1;
  ov_ui::Application app(qt_argc, argv);
  if (auto fonts = ov_ui::deck::register_fonts(); !fonts)
    std::fprintf(stderr, "bench-inspector: %s\n", fonts.error().c_str());
  ov_ui_testing::kit();

  const auto folder = ov_model::testing::scratch_folder("bench-inspector");
  auto host = std::make_shared<ov_model::testing::FakeHost>();
  auto prefs = std::make_shared<ov_model::testing::FakePrefs>();
  auto clock = std::make_shared<ov_model::testing::FakeClock>();
  auto built = ov_model::model::Model::create(host, ov_model::testing::shared_core(), prefs, clock,
                                              std::make_shared<ov_model::model::EvalState>(),
                                              {folder / "Looks", folder / "Recovery" / "Last Session.orvelune"});
  if (!built) {
    std::fprintf(stderr, "bench-inspector: %s\n", built.error().text().c_str());
    return 1;
  }
  (*built)->dispatch(intent::FinishLaunch{});
  // The connection is made first because its events are moved into the model host below. The model
  // is moved in as well, so from there on intents go through model_host and no longer through
  // built.
  auto events = mh::ModelHost::connect(*host, false);
  auto made = mh::ModelHost::create(std::move(*built), host, ov_model::testing::shared_core(), prefs, clock,
                                    std::move(*events));
  if (!made) {
    std::fprintf(stderr, "bench-inspector: %s\n", made.error().c_str());
    return 1;
  }
  std::shared_ptr<mh::ModelHost> model_host = std::move(*made);

  // Every parameter's key goes into the pinned preference, which is what makes the Pinned list the
  // longest page.
  std::vector<std::string> keys;
  for (const auto id : ov_schema::ParamId::all()) keys.emplace_back(id.key());
  ov_ui::update([&] {
    intent::general::SetPreference pin;
    pin.key = ov_prefs::Key::pinnedControls;
    pin.value = ov_prefs::PrefValue::of_string_array(keys);
    model_host->dispatch_system(intent::General{std::move(pin)});
    model_host->dispatch_system(intent::General{intent::general::ApplyLookById{"builtin:VHS Tape"}});
  });

  // Kept as a plain pointer and deleted by hand at the end, so that it goes before the model host
  // it was built on.
  auto* panel = new Controls(model_host, nullptr);
  panel->resize(468, 900);
  ov_ui::adopt_window(panel);
  ov_ui_testing::show_active(panel);
  // The first showing is finished here, so its cost does not fall into the first page measured.
  settle();

  // Dereferenced without a test: the key has to exist in the schema.
  const auto spot = *ov_schema::ParamId::from_key("spotSize");
  const auto turn = [&](int i) {
    // The value runs from 0.10 at i = 0 to 0.59 at i = 49, then starts again at 0.10. Two turns in
    // a row thus never set the same value, and each redraw has a change to show.
    ov_ui::update([&] { model_host->dispatch_system(intent::EditParameter{0.1 + 0.01 * (i % 50), spot}); });
  };
  // The page opened by `open` and then redrawn after each turn of a knob.
  const auto measure = [&](const char* what, const std::function<void()>& open) {
    // Opening is timed from the state change through settling to a full paint.
    auto start = Clock::now();
    ov_ui::update(open);
    settle();
    panel->grab();
    const double first = milliseconds(Clock::now() - start);
    double total = 0;
    for (int i = 0; i < redraws; ++i) {
      turn(i);
      // Only the render is added up. The turn before it, with its dispatch and update, stays
      // outside the time.
      total += timed_render(*panel);
    }
    // The division is sound because option parsing accepts only a count above zero.
    std::printf("%-32s opened in %7.1f ms, redrawn in %7.1f ms (mean of %d)\n", what, first, total / redraws,
                redraws);
  };
  measure("one stage (Beam)", [&] { panel->state().select_stage("Beam"); });
  measure("192 controls (Modulation stage)", [&] { panel->state().select_stage("Modulation"); });
  // Measured last, so the panel still shows the Pinned list when the picture is saved below.
  measure("all 709 controls (Pinned list)", [&] { panel->state().set_filter(InspectorFilter::Pinned); });
  if (!png.empty()) {
    const std::string file = png + ".png";
    panel->grab().save(QString::fromStdString(file));
    std::printf("wrote %s\n", file.c_str());
  }
  delete panel;
  settle();
  model_host->shutdown();
  model_host.reset();
  // With an error code given, a folder that cannot be removed neither throws nor changes the exit
  // status.
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}
