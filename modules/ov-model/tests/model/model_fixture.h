// A model over the engine's table and presets, a fake host, clock and
// preference store, and a looks folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "engine_core.h"
#include "fakes.h"
#include "ov_model/model/model.h"

namespace ov_model::testing {

using changes::Changes;

inline std::filesystem::path scratch_folder(const std::string& name) {
  const char* root = std::getenv("ORVELUNE_TEST_TMP");
  std::filesystem::path base = root ? root : std::filesystem::temp_directory_path();
  const auto folder = base / ("model-" + name + "-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(folder);
  return folder;
}

// The bytes of a file; empty when it cannot be read.
inline std::string contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// One engine core for the whole test binary: building the presets takes a
// moment.
inline std::shared_ptr<const EngineCore> shared_core() {
  static const auto core = std::make_shared<const EngineCore>();
  return core;
}

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override { folder = scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name()); }
  void TearDown() override {
    model.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  model::SupportPaths paths() const { return {folder / "Looks", folder / "Recovery" / "Last Session.orvelune"}; }

  ov_core::Result<std::unique_ptr<model::Model>, model::ModelError> build(
      std::shared_ptr<const Core> with_core = nullptr) {
    return model::Model::create(host, with_core ? with_core : shared_core(), prefs, clock, eval, paths());
  }

  // Builds the model and finishes the launch.
  model::Model& make() {
    auto built = build();
    if (!built) ADD_FAILURE() << built.error().text();
    model = std::move(*built);
    model->dispatch(intent::FinishLaunch{});
    return *model;
  }

  static ParamId find(std::string_view key) {
    for (std::size_t i = 0; i < kParameterCount; ++i)
      if (shared_core()->descriptor(param_at(i)).key == key) return param_at(i);
    ADD_FAILURE() << "no parameter " << key;
    return ParamId{};
  }

  std::filesystem::path folder;
  std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
  std::shared_ptr<FakePrefs> prefs = std::make_shared<FakePrefs>();
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<model::EvalState> eval = std::make_shared<model::EvalState>();
  std::unique_ptr<model::Model> model;
};

}  // namespace ov_model::testing
