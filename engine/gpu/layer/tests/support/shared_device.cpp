#include "shared_device.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <system_error>
#include <vector>

namespace orvelune::gpu::testing {
namespace {

// The folders temporaryFolder made; they go when the test program ends.
struct MadeFolders {
  std::mutex lock;
  std::vector<std::filesystem::path> folders;
  ~MadeFolders() {
    for (const auto& folder : folders) {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  }
};

MadeFolders& madeFolders() {
  static MadeFolders made;
  return made;
}

}  // namespace

std::filesystem::path temporaryFolder(const std::string& name) {
  const char* root = std::getenv("ORVELUNE_TEST_TMP");
  std::filesystem::path folder = root && *root ? root : std::filesystem::temp_directory_path();
  folder /= "gpu-" + std::to_string(getpid()) + "-" + name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  MadeFolders& made = madeFolders();
  std::lock_guard hold(made.lock);
  made.folders.push_back(folder);
  return folder;
}

std::shared_ptr<Device> sharedDevice(Status* status) {
  // Made before the device, so the folders go after the device has written
  // its pipeline cache into one of them at the end.
  madeFolders();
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
