// Fuzz target of the look library's import: any file the user picks is
// applied whole or refused with a problem and nothing changed; an applied
// look holds what the engine reads from the text, but for the trigger times,
// which no look owns (a look applied fires none), and one undo step brings
// back the look before it.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine_core.h"
#include "fakes.h"
#include "ov_model/model/model.h"

namespace {

using namespace ov_model;

void require(bool condition) {
  if (!condition) std::abort();
}

struct Fixture {
  Fixture() {
    const char* root = std::getenv("ORVELUNE_TEST_TMP");
    folder = std::filesystem::path(root ? root : std::filesystem::temp_directory_path().string()) /
             ("fuzz-look-import-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto built = model::Model::create(host, core, prefs, clock, eval,
                                      {folder / "Looks", folder / "Recovery" / "Last Session.orvelune"});
    require(built.ok());
    model = std::move(*built);
    model->dispatch(intent::FinishLaunch{});
  }
  ~Fixture() {
    model.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  std::filesystem::path folder;
  std::shared_ptr<const testing::EngineCore> core = std::make_shared<const testing::EngineCore>();
  std::shared_ptr<testing::FakeHost> host = std::make_shared<testing::FakeHost>();
  std::shared_ptr<testing::FakePrefs> prefs = std::make_shared<testing::FakePrefs>();
  std::shared_ptr<testing::FakeClock> clock = std::make_shared<testing::FakeClock>();
  std::shared_ptr<model::EvalState> eval = std::make_shared<model::EvalState>();
  std::unique_ptr<model::Model> model;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture fixture;
  model::Model& model = *fixture.model;
  const std::filesystem::path file = fixture.folder / "picked.json";
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);

  const Bank before = model.values;
  model.status.problem.reset();
  model.dispatch(intent::General{intent::general::ImportLook{file.string()}});
  if (model.status.problem) {
    require(model.values == before);
    return 0;
  }
  const auto read = fixture.core->look_values(std::string_view(reinterpret_cast<const char*>(data), size));
  require(read.ok() && model.base_values == model.without_triggers(*read));
  model.dispatch(intent::Undo{});
  require(model.values == before);
  return 0;
}
