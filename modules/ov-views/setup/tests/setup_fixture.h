// The Setup window's views over a model host with the model's fakes, on the
// offscreen platform, with the deck faces registered and time driven by hand.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <string>

#include "model_host_fixture.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/keys.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_views/shell/setup/appearance.h"

namespace ov_views::shell::setup::testing {

using model_host::testing::pv;

class SetupTest : public model_host::testing::ModelHostTest {
 protected:
  void SetUp() override {
    ModelHostTest::SetUp();
    static const bool fonts = [] {
      (void)ov_ui::deck::register_fonts();
      return true;
    }();
    (void)fonts;
    ov_ui_testing::kit();
    appearance::AppearanceSettings::reset_for_testing();
    make();
  }
  void TearDown() override {
    appearance::AppearanceSettings::reset_for_testing();
    ModelHostTest::TearDown();
  }

  // Runs what the last input left queued (renders at the end of updates,
  // tasks due now).
  void settle() {
    scheduler->run_ready();
    QApplication::processEvents();
  }

  template <class T = QWidget>
  static T* find(QWidget* root, const std::string& id) {
    return root->findChild<T*>(QString::fromStdString(id));
  }

  // The first widget below `root` of type T (whose class has no meta-object
  // of its own, so findChild cannot tell).
  template <class T>
  static T* find_type(QWidget* root) {
    for (QWidget* child : root->findChildren<QWidget*>())
      if (auto* typed = dynamic_cast<T*>(child)) return typed;
    return nullptr;
  }

  // The control sounds played since the last call, as the feedback set
  // numbers them.
  std::vector<int> sounds() { return std::exchange(host->sounds, {}); }
};

}  // namespace ov_views::shell::setup::testing
