// With no screen attached (a display switched off, a server without
// outputs) the window services answer instead of failing.
#include <ov_platform/hint_panel.h>
#include <ov_platform/window_services.h>

#include <QApplication>
#include <QTemporaryFile>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace ov_platform {
namespace {

TEST(NoScreenTest, ThePrimaryScreenHasNoHeight) { EXPECT_EQ(primary_screen_height(), 0.0); }

TEST(NoScreenTest, NothingIsAnchoredOnScreen) {
  QWidget window;
  QtHintPanel panel;
  EXPECT_FALSE(panel.anchor_on_screen(&window, {1, 2, 3, 4}).has_value());
}

}  // namespace
}  // namespace ov_platform

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The offscreen platform with an empty list of screens.
  QTemporaryFile config;
  if (!config.open() || config.write(R"({"screens": []})") < 0 || !config.flush()) return 1;
  ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.fileName().toStdString()).c_str(), 1);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
