// The windows the start-up opens, over a real model host and model: the
// finish they are drawn in and the Setup window --show asks for.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "model_host_fixture.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/update.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/setup/appearance.h"
#include "ov_views/shell/setup/setup_window.h"
#include "shell_window_set.h"

namespace ov_app {
namespace {

using ov_prefs::Key;
using ov_prefs::PrefValue;
using ov_ui::deck::Finish;
using ov_views::model_host::ModelHost;

class WindowSetTest : public ov_views::model_host::testing::ModelHostTest {
 protected:
  void SetUp() override {
    ModelHostTest::SetUp();
    ov_views::shell::setup::appearance::AppearanceSettings::reset_for_testing();
  }
  void TearDown() override {
    close_windows();
    ov_views::shell::setup::appearance::AppearanceSettings::reset_for_testing();
    ModelHostTest::TearDown();
  }
  // Views released by the deck can outlive their window for a while and
  // still draw from the model host, which the program keeps to the end: so
  // do the tests.
  void close_windows() {
    // A Setup window left open would take part in later tests.
    if (auto registry = ov_views::shell::current_application_windows())
      delete registry->setup_window();
    windows.reset();
    static std::vector<std::unique_ptr<ModelHost>> retired;
    if (model_host) retired.push_back(std::move(model_host));
  }
  std::shared_ptr<ModelHost> open(const std::optional<std::string>& forced) {
    auto shared = std::shared_ptr<ModelHost>(&make(), [](ModelHost*) {});
    install_appearance(*shared, forced);
    windows = std::make_shared<ShellWindowSet>(shared);
    windows->install_actions();
    return shared;
  }
  static Finish drawn_in(QWidget& window) {
    // Set the theme the other way so that only a new render can set it back.
    const Finish before = ov_ui::deck::Theme::current();
    ov_ui::deck::Theme::set_finish(before == Finish::Black ? Finish::Silver : Finish::Black);
    window.resize(window.width() + 1, window.height());
    window.repaint();
    QApplication::processEvents();
    return ov_ui::deck::Theme::current();
  }

  std::shared_ptr<ShellWindowSet> windows;
};

TEST_F(WindowSetTest, TheDeckIsDrawnInTheFinishForcedForTheRunElseTheStoredOne) {
  struct Case {
    const char* stored;
    std::optional<std::string> forced;
    Finish expected;
  };
  for (const Case& c : {Case{"silver", "black", Finish::Black}, Case{"black", "silver", Finish::Silver},
                        Case{"black", std::nullopt, Finish::Black}}) {
    SCOPED_TRACE(std::string(c.stored) + " / " + c.forced.value_or("none"));
    prefs->values.insert_or_assign(Key::finish, PrefValue::of_string(c.stored));
    open(c.forced);
    auto main = windows->open_main(std::array<float, 4>{10, 20, 1100, 700});
    ASSERT_TRUE(main) << main.error();
    EXPECT_EQ(drawn_in(**main), c.expected);
    close_windows();
    ov_views::shell::setup::appearance::AppearanceSettings::reset_for_testing();
  }
}

TEST_F(WindowSetTest, AShownSetupPageOpensTheSetupWindowAtThatPage) {
  open(std::nullopt);
  ASSERT_TRUE(windows->open_main(std::nullopt));
  ASSERT_TRUE(windows->open_setup("output"));
  QApplication::processEvents();
  ov_views::shell::setup::SetupWindow* setup = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    for (QWidget* child : top->findChildren<QWidget*>())
      if (auto* found = dynamic_cast<ov_views::shell::setup::SetupWindow*>(child)) setup = found;
  ASSERT_NE(setup, nullptr) << "the Setup window shows a stand-in";
  EXPECT_EQ(setup->page(), ov_views::shell::setup::SetupPage::Output);
}

}  // namespace
}  // namespace ov_app
