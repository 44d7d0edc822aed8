// One Vulkan device for every GPU test of a test binary (building pipelines
// on a software device is slow enough without making a device per test).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "orvelune/gpu/device.h"

namespace orvelune::gpu::testing {

// A fresh folder below the test build's temporary folder.
std::filesystem::path temporaryFolder(const std::string& name);

// Made on first use, with its pipeline cache in a temporary folder; null
// (with the reason in `status`) when there is no device.
std::shared_ptr<Device> sharedDevice(Status* status = nullptr);

// Fails any test during which the validation layers (when switched on with
// ORVELUNE_VULKAN_VALIDATION=1) reported a warning or an error.
class GpuTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::shared_ptr<Device> device;

 private:
  std::uint64_t validationBefore_ = 0;
};

}  // namespace orvelune::gpu::testing
