// A host for each test, its engine's pipeline cache kept in the test build's
// folder, and the main queue the tests pump.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "boundary.h"
#include "orvelune/exec/queue.h"
#include "orvelune/ov_capi.h"

namespace orvelune::capi::testing {

// Gives each test a host of its own and a main queue that runs when the test pumps it. SetUp
// points the cache folder at the test folder before it creates the host, and TearDown pumps after
// destroying it, so that work queued by the destruction can still run.
inline exec::PumpedMainQueue& mainQueue() {
  static auto queue = std::dynamic_pointer_cast<exec::PumpedMainQueue>(exec::mainQueue());
  return *queue;
}

inline void pump(std::chrono::milliseconds duration = std::chrono::milliseconds(30)) {
  // The condition is never true, so the duration alone ends the wait.
  mainQueue().pumpUntil([] { return false; }, duration);
}

inline void useTestPipelineCache() {
  // A static's initialiser runs once per process, so later calls leave the variable alone.
  static const bool once = [] {
    const char* root = std::getenv("ORVELUNE_TEST_TMP");
    const std::string folder = std::string(root != nullptr && *root != '\0' ? root : "/tmp") + "/host-cache";
    return setenv("XDG_CACHE_HOME", folder.c_str(), 1) == 0;
  }();
  (void)once;
}

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mainQueue();
    useTestPipelineCache();
    ASSERT_EQ(ov_host_create(nullptr, &host), OV_STATUS_OK) << lastError();
    ASSERT_NE(host, nullptr);
  }
  void TearDown() override {
    ov_host_destroy(host);
    pump();
  }

  ov_host_handle* host = nullptr;
};

}  // namespace orvelune::capi::testing
