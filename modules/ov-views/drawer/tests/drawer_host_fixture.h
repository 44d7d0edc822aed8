// The drawer over a real model host on the "Clean Slate" look, its texts
// measured in the deck's own faces, as the program shows them.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "model_host_fixture.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_views/shell/modulation/modulation_drawer.h"

namespace ov_views::shell::modulation::testing {

class DrawerHostTest : public model_host::testing::ModelHostTest {
 protected:
  void SetUp() override {
    ov_ui_testing::kit();
    static const bool fonts = ov_ui::deck::register_fonts().ok();
    ASSERT_TRUE(fonts);
    ModelHostTest::SetUp();
    make();
    model().dispatch(ov_model::intent::PickLook{"Clean Slate"});
    shared = std::shared_ptr<model_host::ModelHost>(model_host.get(), [](model_host::ModelHost*) {});
    drawer = ModulationDrawer::create(shared, std::nullopt);
  }
  void TearDown() override {
    drawer.reset();
    settle();
    ModelHostTest::TearDown();
  }
  static void settle() {
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      ov_ui_testing::collect_released();
    }
  }

  std::shared_ptr<model_host::ModelHost> shared;
  std::shared_ptr<ModulationDrawer> drawer;
};

}  // namespace ov_views::shell::modulation::testing
