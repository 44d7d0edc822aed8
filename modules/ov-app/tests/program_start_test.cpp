#include "ov_app/program_start.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "ov_app/monotonic_clock.h"
#include "ov_testing/environment.h"

namespace ov_app {
namespace {

namespace fs = std::filesystem;

TEST(ProgramStartTest, IdentityDecidesWhetherTheRunGoesOn) {
  constexpr std::string_view production = "studio.quillfen.orvelune";
  const char* const isolate = "native roots cannot isolate development data; use a build with development root overrides";
  const char* const dev_only = "--production-data is only available in the dev bundle identity";
  const struct {
    std::optional<std::string_view> running;
    bool production_data;
    BundleIdentity identity;
    const char* error;  // null: goes on
  } cases[] = {
      {production, false, BundleIdentity::Production, nullptr},
      {production, true, BundleIdentity::Production, dev_only},
      {"studio.quillfen.orvelune.dev", true, BundleIdentity::Development, nullptr},
      {"studio.quillfen.orvelune.dev", false, BundleIdentity::Development, isolate},
      {"studio.quillfen.orvelune.beta", false, BundleIdentity::Other, isolate},
      {std::nullopt, false, BundleIdentity::Other, isolate},
      {std::nullopt, true, BundleIdentity::Other, dev_only},
  };
  for (const auto& c : cases) {
    const BundleIdentity identity = bundle_identity(c.running, production);
    EXPECT_EQ(identity, c.identity) << c.running.value_or("(none)");
    const auto checked = check_identity(identity, c.production_data);
    if (c.error) {
      ASSERT_FALSE(checked);
      EXPECT_EQ(checked.error(), c.error);
    } else {
      EXPECT_TRUE(checked) << c.running.value_or("(none)");
    }
  }
}

TEST(ProgramStartTest, UserFoldersFollowTheEnvironment) {
  ov_testing::Environment home("HOME"), data("XDG_DATA_HOME"), videos("XDG_VIDEOS_DIR");
  home.set("/home/someone");
  data.set("relative/is/ignored");
  videos.set("/media/films");
  EXPECT_EQ(*paths::user_directory(paths::kApplicationSupport), fs::path("/home/someone/.local/share"));
  EXPECT_EQ(*paths::user_directory(paths::kMovies), fs::path("/media/films"));
  data.set("/data");
  ::unsetenv("XDG_VIDEOS_DIR");
  EXPECT_EQ(*paths::user_directory(paths::kApplicationSupport), fs::path("/data"));
  EXPECT_EQ(*paths::user_directory(paths::kMovies), fs::path("/home/someone/Videos"));
}

TEST(ProgramStartTest, RootsReportAddsTheApplicationsKeysSorted) {
  const DataPaths paths = data_paths("/d", "/m");
  const auto report = roots_report(R"({"looks_core":"/d/Orvelune/Looks","zeta":{"b":1,"a":2},"looks":"old"} )" "\n", paths);
  ASSERT_TRUE(report) << report.error();
  EXPECT_EQ(*report,
            R"({"dev_support_root_option":false,"looks":"/d/Orvelune/Looks","looks_core":"/d/Orvelune/Looks",)"
            R"("plugin_adobe":null,"plugin_ofx":"/usr/OFX/Plugins","plugin_root":"/usr",)"
            R"("prefs_domain":"studio.quillfen.orvelune",)"
            R"("recordings":"/m/Orvelune","recovery":"/d/Quillfen/Orvelune/Recovery/Last Session.orvelune",)"
            R"("support_root":null,"zeta":{"a":2,"b":1}})");
  const auto not_object = roots_report("[1]", paths);
  ASSERT_FALSE(not_object);
  EXPECT_EQ(not_object.error(), "native roots report is not an object");
  EXPECT_FALSE(roots_report("{} x", paths));
}

TEST(ProgramStartTest, TheEnginesRootsReadAsAnObject) {
  const auto roots = engine_support_roots();
  ASSERT_TRUE(roots) << roots.error();
  const auto parsed = nlohmann::json::parse(*roots);
  EXPECT_TRUE(parsed.contains("looks_core"));
  EXPECT_TRUE(parsed.contains("plugin_refresh_lock"));
}

TEST(ProgramStartTest, WriteOutputReplacesInOneStepAndCreatesNoFolder) {
  const fs::path folder = fs::path(::testing::TempDir()) / ("write-output-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path target = folder / "stats.json";
  std::ofstream(target) << "old";
  ASSERT_TRUE(write_output(target, "new"));
  std::ifstream in(target);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

  EXPECT_FALSE(write_output(folder / "missing" / "stats.json", "x"));
  EXPECT_FALSE(fs::exists(folder / "missing"));
  fs::remove_all(folder);
}

TEST(ProgramStartTest, ClockStartsNearZeroAndNeverGoesBack) {
  const MonotonicClock clock;
  double last = clock.now();
  EXPECT_GE(last, 0);
  EXPECT_LT(last, 1);
  for (int i = 0; i < 1000; ++i) {
    const double now = clock.now();
    EXPECT_GE(now, last);
    last = now;
  }
}

}  // namespace
}  // namespace ov_app
