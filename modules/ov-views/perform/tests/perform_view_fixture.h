// The model host over a real model, handed to the performance views as the
// shared handle they keep; the fixture owns the host.
#pragma once
#include <memory>

#include "model_host_fixture.h"

namespace ov_views::shell::perform::testing {

class PerformViewTest : public model_host::testing::ModelHostTest {
 protected:
  void SetUp() override {
    ModelHostTest::SetUp();
    make();
    shared = std::shared_ptr<model_host::ModelHost>(model_host.get(), [](model_host::ModelHost*) {});
  }
  void TearDown() override {
    window.reset();
    shared.reset();
    ModelHostTest::TearDown();
  }

  std::shared_ptr<model_host::ModelHost> shared;
  std::unique_ptr<QWidget> window;
};

}  // namespace ov_views::shell::perform::testing
