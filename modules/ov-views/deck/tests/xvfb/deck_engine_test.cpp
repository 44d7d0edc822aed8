// The deck on an X server with the engine's preview under its picture area: a
// real model behind the model host over the engine on the software GPU, a
// clip made by the ffmpeg command shown through the start look, and
// screenshots of the window for a person to look at. Skips without ffmpeg
// or a Vulkan device.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QImage>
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
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui/keys.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/deck.h"
#include "ov_views/shell/model_host_adapter.h"
#include "ov_views/shell/library/deck_part.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/session_ui/install.h"
#include "ov_views/shell/stub_views.h"

namespace ov_views::shell {
namespace {

using namespace std::chrono_literals;
namespace files = orvelune::media::test;
namespace intent = ov_model::intent;

class SteadyClock final : public ov_host::Clock {
 public:
  double now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
};

// The application's event loop: the toolkit's events and the engine's
// main-thread work.
bool run_until(const std::function<bool()>& done, std::chrono::seconds timeout) {
  auto& engine = static_cast<orvelune::exec::PumpedMainQueue&>(*orvelune::exec::mainQueue());
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    const std::size_t ran = engine.pump();
    if (done()) return true;
    if (ran == 0) std::this_thread::sleep_for(1ms);
  }
  return false;
}

int distance(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

std::shared_ptr<ov_host_native::NativeHost>& engine_slot() {
  static std::shared_ptr<ov_host_native::NativeHost> engine;
  return engine;
}

// The one engine of this binary, made by the first test that asks; none
// without ffmpeg or a Vulkan device (`why` says which).
std::shared_ptr<ov_host_native::NativeHost> shared_engine(std::string& why) {
  auto& engine = engine_slot();
  static std::string missing;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") != 0) {
      missing = "ffmpeg and ffprobe are needed";
    } else {
      const char* root = std::getenv("ORVELUNE_TEST_TMP");
      const std::string base = root != nullptr && *root != '\0' ? root : "/tmp";
      std::filesystem::create_directories(base + "/host-cache");
      setenv("XDG_CACHE_HOME", (base + "/host-cache").c_str(), 1);
      ov_ui_testing::kit();
      (void)ov_ui::deck::register_fonts();
      orvelune::exec::mainQueue();
      auto created = ov_host_native::NativeHost::create(true);
      if (created) engine = std::move(*created);
      else missing = "no engine host: " + created.error().message;
    }
  }
  why = missing;
  return engine;
}

// The engine goes with the last test, before the process unloads the driver.
class DeckOnX : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { engine_slot().reset(); }
};

TEST_F(DeckOnX, ShowsAClipThroughTheStartLookUnderItsPictureArea) {
  std::string why;
  const auto engine = shared_engine(why);
  if (!engine) GTEST_SKIP() << why;

  const auto folder = files::freshFolder("deck-on-x");
  const auto clip = folder / "bars.mp4";
  files::makeFile(clip, "-f lavfi -i smptehdbars=s=64x36:r=10:d=1 -pix_fmt yuv420p");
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
  ASSERT_EQ(model.looks[model.look_index].name, "Living Room TV");
  Views views = stubs::stub_views();
  views.deck = Deck::factory(host);
  auto windows = ApplicationWindows::create(model_host_port(host), std::move(views));
  auto opened = ov_ui::update([&] { return windows->open_main(windows->main_frame(std::nullopt)); });
  ASSERT_TRUE(opened) << opened.error();
  ShellWindow* window = *opened;
  Deck* deck = window->root_as<Deck>();
  ASSERT_NE(deck, nullptr);
  ASSERT_TRUE(run_until([&] { return deck->picture_bounds().has_value(); }, 20s));
  // The picture stays small on the software GPU: 160 points wide in the
  // area's shape, which the preview widget scales to the area.
  const QSizeF area = deck->picture_bounds()->size();
  ASSERT_TRUE(engine->set_preview_size(160, std::round(160 * area.height() / area.width())));

  auto [reply, answer] = ov_model::oneshot::channel<ov_core::Result<ov_host::MediaInfo, ov_host::HostError>>();
  ov_ui::update([&] { host->dispatch_system(intent::OpenMedia{clip.string(), std::move(reply)}); });
  const auto loaded = answer.try_take();
  ASSERT_TRUE(loaded && *loaded) << (loaded ? loaded->error().message : "no answer");

  // The clip is under the picture area once its middle is no longer the
  // surround colour; the preview was placed where the area painted.
  const auto centre = [&] {
    const auto& bounds = deck->picture_bounds();
    return bounds ? bounds->center().toPoint() : QPoint(0, 0);
  };
  const QColor surround = QColor::fromRgbF(0.043f, 0.034f, 0.027f);
  const auto picture_shown = [&] {
    return deck->picture_bounds() && distance(window->grab().toImage().pixelColor(centre()), surround) > 60;
  };
  ASSERT_TRUE(run_until(picture_shown, 120s)) << "the preview never showed the clip";
  // The strip shows one of its arrangements.
  ov_ui::deck::DeckText* source = nullptr;
  for (QWidget* each : window->findChildren<QWidget*>("monitor/source-name"))
    if (each->isVisibleTo(window)) source = static_cast<ov_ui::deck::DeckText*>(each);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->props().text.toStdString(), "BARS.MP4");
  const QImage plain = window->grab().toImage();
  EXPECT_EQ(plain.size(), QSize(1280, 800));
  EXPECT_GT(plain.pixelColor(4, 4).lightness(), 100) << "the silver faceplate around the picture";
  ov_ui_testing::save_png(window, "deck-living-room-tv");

  // Zoomed in with the split on: the readout and the wipe over the picture.
  ov_ui::update([&] {
    host->dispatch_system(intent::General{intent::general::SetSplit{true}});
    host->dispatch_system(intent::SetZoom{0.5, 0.5, 1.5});
  });
  EXPECT_EQ(model.zoom.zoom, 1.5);
  // A quarter of the way across, the zoomed picture shows another bar.
  const QPoint quarter = (deck->picture_bounds()->topLeft() + QPointF(deck->picture_bounds()->width() / 4,
                                                                      deck->picture_bounds()->height() / 3))
                             .toPoint();
  const auto zoomed = [&] {
    return window->findChild<QWidget*>("monitor/wipe/handle") != nullptr &&
           distance(window->grab().toImage().pixelColor(quarter), plain.pixelColor(quarter)) > 60;
  };
  EXPECT_TRUE(run_until(zoomed, 30s)) << "the preview never showed the zoomed picture";
  ov_ui_testing::save_png(window, "deck-split-zoomed");

  // The picture-only window takes the preview; the main deck says so.
  ASSERT_TRUE(engine->set_preview_size(160, 90));
  ov_ui::update([&] { deck->toggle_viewer(); });
  ASSERT_TRUE(run_until([&] { return host->preview_window() == model_host::PreviewWindow::PictureOnly; }, 20s));
  ShellWindow* viewer = windows->viewer_window();
  ASSERT_NE(viewer, nullptr);
  const QPoint middle = viewer->rect().center();
  EXPECT_TRUE(run_until([&] { return distance(viewer->grab().toImage().pixelColor(middle), Qt::black) > 60; }, 30s))
      << "the picture-only window never showed the clip";
  EXPECT_NE(window->findChild<QWidget*>("monitor/picture-only"), nullptr);
  ov_ui_testing::save_png(viewer, "deck-picture-only");
  ov_ui_testing::save_png(window, "deck-showing-picture-only");

  // Back in the main window, in the black finish: the faceplate turns dark
  // round the picture.
  ov_ui::update([&] { viewer->root_as<Deck>()->toggle_viewer(); });
  ASSERT_TRUE(run_until([&] { return host->preview_window() == model_host::PreviewWindow::Main; }, 20s));
  const auto black = ov_ui::update([&] { return host->set_finish("black"); });
  ASSERT_TRUE(black && *black);
  EXPECT_TRUE(run_until([&] { return window->grab().toImage().pixelColor(4, 4).lightness() < 60; }, 10s))
      << "the faceplate stayed light in the black finish";
  EXPECT_TRUE(run_until(picture_shown, 30s)) << "the preview never came back to the main window";
  ov_ui_testing::save_png(window, "deck-black-finish");

  ov_ui::update([&] { windows->close_all(); });
  windows.reset();
  delete window;
}

// The program as a user meets it, twice over the same looks folder: a clip
// dropped on the picture, a look picked in the library, the settings saved
// as a look of one's own; then, after quitting and starting again, that look
// in the library.
class ProgramRun {
 public:
  ProgramRun(std::shared_ptr<ov_host_native::NativeHost> engine, const std::filesystem::path& folder) {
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
    Views views = stubs::stub_views();
    DeckOptions options;
    options.parts.look_library = library::deck_part();
    options.on_drop = session_ui::drop_handler(host);
    views.deck = Deck::factory(host, std::move(options));
    windows = ApplicationWindows::create(model_host_port(host), std::move(views));
    auto opened = ov_ui::update([&] { return windows->open_main(windows->main_frame(std::nullopt)); });
    if (!opened) {
      failure = opened.error();
      return;
    }
    window = *opened;
    deck = window->root_as<Deck>();
  }
  ~ProgramRun() {
    if (!windows) return;
    ov_ui::update([&] { windows->close_all(); });
    windows.reset();
    delete window.data();
  }
  const ov_model::model::Model& model() const { return host->model(); }
  // The library's tile of a look, once shown.
  QWidget* tile(const std::string& id) const {
    for (QWidget* each : window->findChildren<QWidget*>(QString::fromStdString("look/" + id)))
      if (each->isVisibleTo(window)) return each;
    return nullptr;
  }

  std::string failure;
  std::shared_ptr<model_host::ModelHost> host;
  std::shared_ptr<ApplicationWindows> windows;
  QPointer<ShellWindow> window;
  Deck* deck = nullptr;
};

TEST_F(DeckOnX, ALookSavedOverADroppedClipIsInTheLibraryAfterARestart) {
  std::string why;
  const auto engine = shared_engine(why);
  if (!engine) GTEST_SKIP() << why;
  const auto folder = files::freshFolder("deck-save-look");
  const auto clip = folder / "harbour.mp4";
  files::makeFile(clip, "-f lavfi -i testsrc2=s=64x36:r=10:d=1 -pix_fmt yuv420p");
  std::string saved_id;
  {
    ProgramRun first(engine, folder);
    ASSERT_EQ(first.failure, "");
    ASSERT_TRUE(run_until([&] { return first.deck->picture_bounds().has_value(); }, 20s));
    ASSERT_TRUE(engine->set_preview_size(160, 90));

    // The clip is dropped on the frame round the picture.
    QWidget* bezel = first.window->findChild<QWidget*>("monitor/bezel");
    ASSERT_NE(bezel, nullptr);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(clip.string()))});
    const QPoint middle = bezel->rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    ov_ui::update([&] { QApplication::sendEvent(bezel, &enter); });
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(middle), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    ov_ui::update([&] { QApplication::sendEvent(bezel, &drop); });
    ASSERT_TRUE(run_until([&] { return first.model().media.kind == ov_host::MediaKind::Movie; }, 60s))
        << "the dropped clip never opened";

    // Another look is picked from its tile.
    const std::string start = first.model().looks[first.model().look_index].id;
    std::string picked;
    ASSERT_TRUE(run_until(
        [&] {
          for (const auto& look : first.model().looks)
            if (look.id != start && first.tile(look.id) != nullptr) {
              picked = look.id;
              return true;
            }
          return false;
        },
        20s))
        << "the library shows no other look";
    QWidget* face = first.tile(picked + "/apply");
    ASSERT_NE(face, nullptr);
    ov_ui_testing::mouse_click(face, face->rect().center());
    ASSERT_TRUE(run_until([&] { return first.model().looks[first.model().look_index].id == picked; }, 20s))
        << "the click on " << picked << " did not pick it";

    // Saved under a name of one's own through the name question.
    ov_ui::update([&] { ov_ui::dispatch_action(first.deck, menus::SaveLook()); });
    QLineEdit* field = nullptr;
    ASSERT_TRUE(run_until(
        [&] {
          for (QWidget* each : QApplication::allWidgets())
            if (each->objectName() == "library/save-name/field" && each->isVisible())
              field = static_cast<QLineEdit*>(each);
          return field != nullptr;
        },
        10s));
    field->setText(QStringLiteral("Harbour Night"));
    auto* buttons = field->window()->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QPushButton* save = nullptr;
    for (QAbstractButton* each : buttons->buttons())
      if (buttons->buttonRole(each) == QDialogButtonBox::AcceptRole) save = static_cast<QPushButton*>(each);
    ASSERT_NE(save, nullptr);
    ov_ui::update([&] { save->click(); });
    const auto saved = [&]() -> const ov_model::looks::Look* {
      for (const auto& look : first.model().looks)
        if (look.is_user && look.name == "Harbour Night") return &look;
      return nullptr;
    };
    ASSERT_TRUE(run_until([&] { return saved() != nullptr && !first.host->modal_up(); }, 20s));
    saved_id = saved()->id;
    ov_ui_testing::save_png(first.window, "deck-look-saved");
  }

  // Started again over the same folder, the library holds the look.
  ProgramRun again(engine, folder);
  ASSERT_EQ(again.failure, "");
  const auto found = [&] {
    for (const auto& look : again.model().looks)
      if (look.is_user && look.name == "Harbour Night" && look.id == saved_id) return true;
    return false;
  };
  ASSERT_TRUE(found()) << "the saved look did not come back";
  // The library's own looks are under its "My Looks" key.
  QWidget* mine = nullptr;
  ASSERT_TRUE(run_until([&] { return (mine = again.window->findChild<QWidget*>("library/filter/Saved")) != nullptr; }, 20s));
  // Its one option key sits under the middle of the chip.
  QWidget* option = mine->childAt(mine->rect().center());
  ASSERT_NE(option, nullptr);
  ov_ui_testing::mouse_click(option, option->mapFrom(mine, mine->rect().center()));
  EXPECT_TRUE(run_until([&] { return again.tile(saved_id) != nullptr; }, 20s)) << "no tile for " << saved_id;
  ov_ui_testing::save_png(again.window, "deck-saved-look-in-library");
}

}  // namespace
}  // namespace ov_views::shell
