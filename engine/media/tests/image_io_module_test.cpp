// Opening the image module: a module that isn't there, or isn't ours, is a
// reason the callers can show, never a crash.
#include "image_io_module.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "clips.h"

namespace orvelune::media::image_io {
namespace {

// A real library without the module's functions.
std::filesystem::path mathLibrary() {
  // The address of the cosine function leads dladdr to the file that holds it. The typed pointer
  // picks the double overload of std::cos; a failed lookup gives an empty path.
  Dl_info info{};
  double (*cosine)(double) = &std::cos;
  if (dladdr(reinterpret_cast<void*>(cosine), &info) == 0 || !info.dli_fname) return {};
  return info.dli_fname;
}

TEST(ImageIoModule, ReportsWhyNoCandidateLoaded) {
  const std::filesystem::path notLibrary = test::scratchFolder() / "liborvelune_image_io.so";
  std::ofstream(notLibrary) << "not a library";
  struct Case {
    const char* what;
    std::filesystem::path candidate;
    const char* reason;
  };
  // Each row fails at a later stage than the one before: finding the file, reading it as a
  // library, then looking up a function in it.
  const Case cases[] = {
      {"missing", test::scratchFolder() / "missing" / "liborvelune_image_io.so", "No such file"},
      {"not a library", notLibrary, "file too short"},
      {"without the functions", mathLibrary(), "undefined symbol: orvelune_image_io_read_still"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Module module = load({c.candidate});
    EXPECT_FALSE(module.functions.has_value());
    // rfind with position 0 can match only at the start, so this tests the prefix of the message.
    EXPECT_EQ(module.problem.rfind("The image module liborvelune_image_io.so could not be loaded: ", 0), 0u)
        << module.problem;
    EXPECT_NE(module.problem.find(c.candidate.string()), std::string::npos) << module.problem;
    EXPECT_NE(module.problem.find(c.reason), std::string::npos) << module.problem;
  }
  // With no candidates there is no loader error to pass on, yet a reason must still be given.
  EXPECT_FALSE(load({}).problem.empty());
}

TEST(ImageIoModule, FallsBackToTheNextCandidate) {
  // The second candidate loads, so the failure of the first must not linger in problem.
  const Module module = load({test::scratchFolder() / "missing" / "liborvelune_image_io.so", ORVELUNE_IMAGE_IO_MODULE});
  ASSERT_TRUE(module.functions.has_value()) << module.problem;
  EXPECT_TRUE(module.problem.empty());
}

}  // namespace
}  // namespace orvelune::media::image_io
