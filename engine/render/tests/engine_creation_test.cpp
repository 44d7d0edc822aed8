// Engine creation on a real device: the complete engine, a library that
// lacks a kernel, and the status a creation leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvelune/log.h"
#include "orvelune_shaders/engineShaderLibrary.h"
#include "shared_engine.h"

namespace orvelune::gpu {
namespace {

class CapturedLog : public log::Sink {
 public:
  // setSink hands back the sink it replaces, and the destructor puts that one back. Two captures
  // alive at once must therefore end in reverse order of their construction.
  CapturedLog() { previous_ = log::setSink(this); }
  ~CapturedLog() override { log::setSink(previous_); }
  void entry(log::Level level, std::string_view category, std::string_view message) override {
    // The views are copied into strings because the text they point at need not outlive this call.
    lines.push_back({level, std::string(category), std::string(message)});
  }
  struct Line {
    log::Level level;
    std::string category;
    std::string message;
  };
  std::vector<Line> lines;

 private:
  log::Sink* previous_ = nullptr;
};

// The program's library without one function.
std::vector<ShaderFunction> libraryWithout(const char* name) {
  std::vector<ShaderFunction> functions;
  for (const ShaderFunction& f : engineShaderLibrary().functions()) {
    // Wrapping one side in a string_view compares characters instead of pointers. A name that
    // matches nothing yields the full list.
    if (std::string_view(f.name) != name) functions.push_back(f);
  }
  return functions;
}

TEST(EngineCreation, BuildsEveryKernelOrNamesTheFirstMissingOne) {
  Status status;
  const auto device = testing::engineDevice(&status);
  ASSERT_TRUE(device) << status.message;

  struct Case {
    const char* removed;
    const char* message;
  } cases[] = {
      {"footageUp", "metallib is missing kernel 'footageUp'"},
      {"gatherLineSamples", "metallib is missing kernel 'gatherLineSamples'"},
      {"colorize", "metallib is missing kernel 'colorize'"},
  };
  for (const auto& c : cases) {
    const auto functions = libraryWithout(c.removed);
    // The library receives a pointer and a count, so the vector is declared before it and stays
    // unchanged while the library is in use.
    const ShaderLibrary library(functions.data(), functions.size());
    Status failed;
    EXPECT_EQ(Engine::create(device, library, failed), nullptr) << c.removed;
    EXPECT_TRUE(failed.failed);
    EXPECT_EQ(failed.message, c.message);
  }

  // A success clears whatever the status held before, and says so in the log.
  CapturedLog log;
  Status reused = Status::failure("an earlier failure");
  const auto engine = Engine::create(device, reused);
  ASSERT_TRUE(engine);
  EXPECT_FALSE(reused.failed);
  EXPECT_TRUE(reused.message.empty());
  EXPECT_EQ(engine->hostMemoryQueue().label(), "Orvelune host-memory path");
  // Stops the test here if nothing was logged, since the next lines index the first entry.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].level, log::Level::Info);
  EXPECT_EQ(log.lines[0].category, "engine");
  EXPECT_EQ(log.lines[0].message, "engine ready on " + device->info().name);
}

TEST(EngineCreation, ATubeWithoutItsFunctionConstantsIsReported) {
  Status status;
  const auto device = testing::engineDevice(&status);
  ASSERT_TRUE(device) << status.message;
  // The tube's pipelines are built later, when a frame asks: a library that
  // cannot give them must fail here all the same.
  const ShaderFunction tube = *engineShaderLibrary().find("tube");
  std::vector<SpecConstant> intSplat(tube.constantList().begin(), tube.constantList().end());
  for (SpecConstant& c : intSplat) {
    if (std::string_view(c.name) == "kSplatBeam") c.type = ConstantType::Int;
  }
  // A real function from the library under the tube's name: the lookup by name succeeds, and the
  // failure has to come from building the pipeline.
  ShaderFunction withoutConstants = *engineShaderLibrary().find("copyImage");
  withoutConstants.name = "tube";
  ShaderFunction splatAsInt = tube;
  // Points into intSplat, which must outlive the cases and must not grow after this.
  splatAsInt.constants = intSplat.data();
  struct Case {
    const char* what;
    ShaderFunction stand;
  } cases[] = {
      {"a kernel without the two function constants", withoutConstants},
      {"kSplatBeam declared as an integer", splatAsInt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ShaderFunction> functions = libraryWithout("tube");
    functions.push_back(c.stand);
    const ShaderLibrary library(functions.data(), functions.size());
    Status failed;
    EXPECT_EQ(Engine::create(device, library, failed), nullptr);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the reason after the colon open.
    EXPECT_EQ(failed.message.rfind("failed to build pipeline 'tube': ", 0), 0u) << failed.message;
  }
}

}  // namespace
}  // namespace orvelune::gpu
