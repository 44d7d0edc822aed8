#include "shared_device.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace orvelune::gpu::testing {

std::filesystem::path temporaryFolder(const std::string& name) {
  const char* root = std::getenv("ORVELUNE_TEST_TMP");
  std::filesystem::path folder = root && *root ? root : std::filesystem::temp_directory_path();
  folder /= "gpu-" + std::to_string(getpid()) + "-" + name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

std::shared_ptr<Device> sharedDevice(Status* status) {
  static std::once_flag once;
  static std::shared_ptr<Device> device;
  static Status made;
  std::call_once(once, [] {
    DeviceOptions options;
    options.pipelineCacheDirectory = temporaryFolder("pipeline-cache");
    device = Device::createSystemDefault(made, options);
  });
  if (status) *status = made;
  return device;
}

void GpuTest::SetUp() {
  Status status;
  device = sharedDevice(&status);
  ASSERT_TRUE(device) << "no Vulkan device for the GPU tests: " << status.message;
  validationBefore_ = device->validationMessageCount();
}

void GpuTest::TearDown() {
  if (device) {
    EXPECT_EQ(device->validationMessageCount(), validationBefore_)
        << "the Vulkan validation layers reported problems (see the log above)";
  }
}

}  // namespace orvelune::gpu::testing
