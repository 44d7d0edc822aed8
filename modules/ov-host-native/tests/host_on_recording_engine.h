// A host made over the recording engine for each test, its creation calls
// already forgotten.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "ov_host_native/native_host.h"
#include "recording_engine.h"

namespace ov_host_native::testing {

class HostOnRecordingEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = NativeHost::create(false, engine.api());
    ASSERT_TRUE(created) << created.error().message;
    host = std::move(created).value();
    engine.calls.clear();
  }

  RecordingEngine engine;
  UseEngine use{engine};
  std::unique_ptr<NativeHost> host;
};

}  // namespace ov_host_native::testing
