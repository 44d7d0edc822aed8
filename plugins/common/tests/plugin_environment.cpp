// Every test of the binary sees one user look, "Night", in a looks folder
// of its own (the look menus are built once per process), and keeps engines'
// pipeline caches in the test build's scratch space.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "orvelune/look_json.h"

namespace {

class PluginEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* root = std::getenv("ORVELUNE_TEST_TMP");
    const std::filesystem::path scratch = root && *root ? root : std::filesystem::temp_directory_path().c_str();
    std::filesystem::create_directories(scratch);
    std::string data = (scratch / "plugin-data-XXXXXX").string();
    if (!::mkdtemp(data.data())) return;
    data_ = data;
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (scratch / "ofx-cache").c_str(), 1);
    const std::filesystem::path looks = data_ / "Orvelune" / "Looks";
    std::filesystem::create_directories(looks);
    orvelune::CRTParameters night;
    night.noise = 0.25f;
    std::ofstream(looks / "Night.json") << orvelune::toJson(night);
  }
  void TearDown() override {
    std::error_code ignored;
    if (!data_.empty()) std::filesystem::remove_all(data_, ignored);
  }

 private:
  std::filesystem::path data_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new PluginEnvironment);

}  // namespace
