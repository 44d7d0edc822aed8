// The picture-only window on an X server: a second deck, borderless, over
// the whole of the screen that holds the main window, with its chrome and
// hint over the picture. Screenshots of the screen in both finishes are
// written for a person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "model_host_fixture.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/update.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/deck.h"
#include "ov_views/shell/model_host_adapter.h"
#include "ov_views/shell/monitor/transport.h"
#include "ov_views/shell/monitor/viewer.h"
#include "ov_views/shell/shell_window.h"
#include "ov_views/shell/stub_views.h"

namespace ov_views::shell {
namespace {

using model_host::testing::ModelHostTest;

class ViewerWindowTest : public ModelHostTest {
 public:
  void SetUp() override {
    ov_ui_testing::kit();
    ModelHostTest::SetUp();
    make();
    shared = std::shared_ptr<model_host::ModelHost>(model_host.get(), [](model_host::ModelHost*) {});
    Views views = stubs::stub_views();
    DeckOptions options;
    options.parts.transport = monitor::transport::deck_part();
    views.deck = Deck::factory(shared, std::move(options));
    // Two screens side by side on the server's one root window.
    windows = ApplicationWindows::create(model_host_port(shared), std::move(views), [] {
      return std::vector<Frame>{{0, 0, 1280, 1080}, {1280, 0, 640, 1080}};
    });
  }
  void TearDown() override {
    windows.reset();
    std::vector<QPointer<QWidget>> open;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (dynamic_cast<ShellWindow*>(widget) != nullptr) open.emplace_back(widget);
    for (const auto& widget : open) delete widget.data();
    QApplication::processEvents();
    shared.reset();
    ModelHostTest::TearDown();
  }
  static void settle() {
    for (int i = 0; i < 5; ++i) {
      QApplication::processEvents();
      ov_ui_testing::collect_released();
    }
  }

  std::shared_ptr<model_host::ModelHost> shared;
  std::shared_ptr<ApplicationWindows> windows;
};

TEST_F(ViewerWindowTest, OpensBorderlessOverTheScreenOfTheMainWindow) {
  auto main = ov_ui::update([&] { return windows->open_main(Frame{1300, 100, 600, 500}); });
  ASSERT_TRUE(main) << main.error();
  ov_ui_testing::show_active(*main);
  settle();
  ov_ui::update([&] { ASSERT_TRUE(windows->toggle_viewer()); });
  ShellWindow* viewer = windows->viewer_window();
  ASSERT_NE(viewer, nullptr);
  ov_ui_testing::show_active(viewer);
  settle();

  EXPECT_TRUE(viewer->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(viewer->geometry(), QRect(1280, 0, 640, 1080));
  EXPECT_EQ(viewer->frameGeometry(), viewer->geometry());  // nothing drawn round it
  const auto shown = [viewer](const char* id) {
    QWidget* found = viewer->findChild<QWidget*>(id);
    return found != nullptr && found->isVisibleTo(viewer);
  };
  EXPECT_TRUE(shown("viewer/chrome"));
  EXPECT_TRUE(shown("viewer/controls"));
  EXPECT_TRUE(shown("mode-hint"));
  EXPECT_FALSE(shown("monitor/overlays"));  // the render deck is the main window's

  // The hint fades in on the scheduler's clock, which the test moves.
  auto* hint = static_cast<monitor::viewer::ModeHint*>(viewer->findChild<QWidget*>("mode-hint/fade"));
  ASSERT_NE(hint, nullptr);
  run_for(std::chrono::milliseconds(200));
  EXPECT_EQ(hint->opacity(), 1);
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  for (auto finish : {ov_ui::deck::Finish::Silver, ov_ui::deck::Finish::Black}) {
    ov_ui::deck::Theme::set_finish(finish);
    (void)model_host->set_finish(ov_ui::deck::is_dark(finish) ? "black" : "silver");
    viewer->update();
    settle();
    const QPixmap picture = screen->grabWindow(0, 1280, 0, 640, 1080);
    ASSERT_FALSE(picture.isNull());
    const char* area = std::getenv("ORVELUNE_TEST_TMP");
    const std::string folder = area && *area ? area : "/tmp";
    const std::string name = ov_ui::deck::is_dark(finish) ? "/viewer-window-dark.png" : "/viewer-window-light.png";
    EXPECT_TRUE(picture.save(QString::fromStdString(folder + name)));
    // The screen shows the viewer's black surround where the picture is.
    EXPECT_EQ(picture.toImage().pixelColor(320, 540), QColor(Qt::black));
  }
  ov_ui::deck::Theme::set_finish(ov_ui::deck::Finish::Silver);
}

}  // namespace
}  // namespace ov_views::shell
