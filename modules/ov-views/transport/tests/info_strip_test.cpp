/*
 * Checks the monitor's info strip from its text formatting up to its widgets. The first tests call
 * the formatters and the OriginalHold gesture directly, with no window. The fixture tests then
 * build the widgets on a model host, set or read the model behind them, and read the shown values
 * through the accessibility interface.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <string>

#include "model_host_fixture.h"
#include "ov_model/model/model.h"
#include "ov_ui_testing/decimal_comma.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_views/shell/monitor/info_strip.h"

namespace ov_views::shell::monitor::info_strip {
namespace {

TEST(InfoStripTexts, ReadoutsWithAndWithoutValues) {
  EXPECT_EQ(fps_text(std::nullopt), "--.- FPS");
  // One decimal, rounded: 23.96 becomes 24.0. The GPU time keeps two.
  EXPECT_EQ(fps_text(23.96), "24.0 FPS");
  EXPECT_EQ(gpu_text(std::nullopt), "GPU -.-- MS");
  EXPECT_EQ(gpu_text(4.25), "GPU 4.25 MS");
}

// The application takes its locale from the environment; a decimal comma
// there must not reach the readouts.
TEST(InfoStripTexts, KeepTheirPointUnderADecimalCommaLocale) {
  ov_ui_testing::DecimalCommaLocale locale;
  const char* comma = locale.name();
  if (!comma) GTEST_SKIP() << "no locale with a decimal comma is installed";
  // Both texts are made while the comma locale is in force and compared only after it is restored,
  // so the checks themselves run under the usual locale.
  const std::string fps = fps_text(29.97), gpu = gpu_text(4.25);
  locale.restore();
  EXPECT_EQ(fps, "30.0 FPS") << comma;
  EXPECT_EQ(gpu, "GPU 4.25 MS") << comma;
}

// Each step of the gesture and what it asks of the model.
TEST(OriginalHold, AHoldNeverLatches) {
  enum class Do { Press, Activate, Release };
  struct Step {
    Do action;
    // Whether the model shows the original at that moment. The gesture is told this at each step.
    bool latched;
    // The value the model should take, or empty when the step asks for nothing.
    std::optional<bool> asks;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"a short click shows it while held", {{Do::Press, false, true}, {Do::Activate, true, {}}, {Do::Release, true, false}}},
      {"a key press latches", {{Do::Activate, false, true}}},
      {"a press while latched does nothing and its click unlatches",
       {{Do::Press, true, {}}, {Do::Activate, true, false}, {Do::Release, false, {}}}},
      {"a release without a hold does nothing", {{Do::Release, false, {}}}},
  };
  for (const auto& c : cases) {
    // A fresh gesture for each case, as it remembers a hold between calls. That memory is why the
    // activation after a press asks for nothing and the release then asks for false, while an
    // activation alone latches.
    OriginalHold hold;
    for (const auto& step : c.steps) {
      const auto asked = step.action == Do::Press      ? hold.press(step.latched)
                         : step.action == Do::Activate ? hold.activate(step.latched)
                                                       : hold.release();
      EXPECT_EQ(asked, step.asks) << c.what;
    }
    // Each case must end with no hold left over, or the next release would ask for something.
    EXPECT_FALSE(hold.holding()) << c.what;
  }
}

class InfoStripTest : public model_host::testing::ModelHostTest {
 public:
  void SetUp() override {
    ov_ui_testing::kit();
    ModelHostTest::SetUp();
    make();
  }
  static std::string value(QWidget* widget) {
    // Reads what assistive technology is given, so the widget needs an accessible interface that
    // offers a value.
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Value).toStdString();
  }
};

TEST_F(InfoStripTest, ReadoutsShowTheEnginesFigures) {
  model().frame_timing.smoothed = 4.25;
  EngineReadouts readouts(*model_host);
  // Only the frame timing was set, so the rate still shows its dashes.
  EXPECT_EQ(value(readouts.findChild<QWidget*>("monitor/fps")), "--.- FPS");
  EXPECT_EQ(value(readouts.findChild<QWidget*>("monitor/gpu-ms")), "GPU 4.25 MS");
}

TEST_F(InfoStripTest, HoldingTheKeyShowsTheOriginalUntilReleasedAnywhere) {
  OriginalKey key(*model_host);
  ov_ui_testing::show_active(&key);
  QWidget* face = key.findChild<QWidget*>("monitor/original");
  ASSERT_NE(face, nullptr);
  ov_ui_testing::mouse_press(face, face->rect().center());
  EXPECT_TRUE(model().shows_original);
  // The release still goes to the key itself, at a point outside it, as when the mouse is grabbed
  // during a drag.
  ov_ui_testing::mouse_release(face, QPoint(-200, -50));  // dragged off the key
  QApplication::processEvents();
  EXPECT_FALSE(model().shows_original);
  // A short click does not latch either.
  ov_ui_testing::mouse_click(face, face->rect().center());
  QApplication::processEvents();
  EXPECT_FALSE(model().shows_original);
  EXPECT_FALSE(key.hold().holding());
}

}  // namespace
}  // namespace ov_views::shell::monitor::info_strip
