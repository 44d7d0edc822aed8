// The editor plug-in installers: the state read from the carried and the
// installed bundles, the helper's arguments, and a run through a runner
// that answers when the test says.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ov_views/shell/setup/plugins.h"
#include "plugin_bundles.h"

namespace ov_views::shell::setup::testing {
namespace {

namespace fs = std::filesystem;
namespace status = plugins::status;
using plugins::PluginInstaller;
using plugins::PluginKind;
using plugins::PluginStatus;

// Checks the installer's decisions without root, a helper process or an editor running. The free
// functions that read build numbers, bundle versions and helper results are tested on plain values
// first. Installers are then built by make() over a temporary PluginFolder, with a runner that
// only stores the arguments in runs and the callback in pending. A run therefore lasts until the
// test calls pending with an error or with nothing. Status comes from bundles on disk, so a test
// writes them before it makes the installer, answers the run or refreshes.
TEST(BuildNumber, ReadsOnlyAWholeDecimalNumber) {
  // Anything but one optional sign and digits gives 0: "1.2" is not read as 1, nor "12a" as 12.
  // The largest 64-bit value is accepted, and one more gives 0 rather than wrapping or clamping.
  const std::pair<const char*, std::int64_t> cases[] = {
      {"42", 42},  {"+42", 42}, {"-3", -3}, {"", 0},    {"+", 0},   {"-", 0},
      {"1.2", 0},  {"12a", 0},  {" 4", 0},  {"+-4", 0}, {"++4", 0}, {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", 0},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(plugins::build_number(text), expected) << text;
}

TEST(BundleVersion, ShowsTheShortVersionAndBuildAndToleratesGaps) {
  PluginFolder folder;
  struct Case {
    std::optional<std::string> version, build;
    plugins::BundleVersion expected;
  };
  // The text keeps the build as written, while the number beside it is what build_number makes of
  // it: "2.0.1" is shown in full and counts as 0. A missing version shows as ?, a missing build as
  // 0.
  const Case cases[] = {
      {"1.4", "140", {"1.4 (140)", 140}},
      {std::nullopt, "7", {"? (7)", 7}},
      {"1.4", std::nullopt, {"1.4 (0)", 0}},
      {"2.0", "2.0.1", {"2.0 (2.0.1)", 0}},
  };
  for (const Case& c : cases) {
    const fs::path bundle = folder.carried / "probe.ofx.bundle";
    fs::remove_all(bundle);
    PluginFolder::bundle(bundle, "x", c.version, c.build);
    EXPECT_EQ(plugins::bundle_version(bundle), c.expected) << c.expected.text;
  }
  const fs::path broken = folder.carried / "broken.ofx.bundle";
  PluginFolder::bundle(broken, "x", {}, {}, false);
  EXPECT_EQ(plugins::bundle_version(broken), std::nullopt);
  // Cut off in the middle of a value. The 1 already read must not pass for a build; a list that
  // does not parse gives no version at all.
  std::ofstream(broken / "Contents" / "Info.plist") << "<plist><dict><key>CFBundleVersion</key><string>1";
  EXPECT_EQ(plugins::bundle_version(broken), std::nullopt);
}

TEST(ElevatedResult, CancelAndSuccessSayNothingAndFailuresSayWhy) {
  // Status 126, a dismissed password dialog, is the user's own choice and stays silent, while 127,
  // a refused authorisation, is reported. Messages are trimmed, and one of blanks alone is
  // replaced by a general sentence.
  const std::tuple<int, const char*, std::optional<std::string>> cases[] = {
      {0, "", std::nullopt},
      {126, "Error executing command as another user: Request dismissed", std::nullopt},
      {1, "  The plugin could not be copied.\n", "The plugin could not be copied."},
      {127, "Error executing command as another user: Not authorized", 
       "Error executing command as another user: Not authorized"},
      {1, " \n", "The plugin couldn't be installed."},
  };
  for (const auto& [exit_status, said, expected] : cases)
    EXPECT_EQ(plugins::elevated_result(exit_status, said), expected) << said;
}

class InstallerTest : public ::testing::Test {
 protected:
  // With carried false the installer gets no path at all, which is a different case from a path
  // with no bundle in it. The lambdas capture the fixture and not the installer, so returning it
  // by value is fine.
  PluginInstaller make(PluginKind kind = PluginKind::Resolve, bool carried = true) {
    std::optional<fs::path> plugins;
    if (carried) plugins = folder.carried;
    return PluginInstaller(
        kind, folder.root, plugins,
        [this](std::vector<std::string> arguments, plugins::Done done) {
          // Nothing is answered here, which keeps the installer busy. pending holds only the
          // latest callback.
          runs.push_back(std::move(arguments));
          pending = std::move(done);
        },
        [this] { return processes; });
  }
  PluginFolder folder;
  std::vector<std::vector<std::string>> runs;
  plugins::Done pending;
  // Read through a lambda at each query, so a test can change the list after make(). Neither name
  // here is the editor's.
  std::vector<std::string> processes{"bash", "orvelune"};
};

// The carried and the installed copy before a refresh.
struct StatusCase {
  const char* name;
  std::optional<std::pair<std::string, std::string>> carried;  // version, build; none: not carried
  // False writes the bundle without its Info.plist, so there is no version to read.
  bool carried_plist;
  std::optional<std::pair<std::string, std::string>> installed;
  bool installed_plist;
  // Puts the installed bundle elsewhere and leaves a link to it at the install location.
  bool link;
  PluginStatus expected;
};

TEST_F(InstallerTest, StatusComparesBuildNumbersOnly) {
  using V = std::pair<std::string, std::string>;
  // The version text never decides: "1.0-rc" with build 11 equals "1.1" with build 11. A build of
  // "1.2" counts as 0, so carried build 11 is an update to it. The last row shows that a link is
  // recognised even when nothing is carried.
  const StatusCase cases[] = {
      {"not installed", V{"1.1", "11"}, true, std::nullopt, true, false, status::NotInstalled{}},
      {"same build", V{"1.1", "11"}, true, V{"1.1", "11"}, true, false, status::Installed{"1.1 (11)"}},
      {"same build, other version", V{"1.1", "11"}, true, V{"1.0-rc", "11"}, true, false,
       status::Installed{"1.0-rc (11)"}},
      {"older installed", V{"1.1", "11"}, true, V{"1.0", "10"}, true, false, status::UpdateReady{"1.0 (10)", "1.1 (11)"}},
      {"newer installed", V{"1.1", "11"}, true, V{"2.0", "20"}, true, false, status::InstalledNewer{"2.0 (20)"}},
      {"installed build with a dot", V{"1.1", "11"}, true, V{"1.2", "1.2"}, true, false,
       status::UpdateReady{"1.2 (1.2)", "1.1 (11)"}},
      {"installed without a list", V{"1.1", "11"}, true, V{"", ""}, false, false,
       status::UpdateReady{"unknown", "1.1 (11)"}},
      {"carried without a list", V{"1.1", "11"}, false, V{"1.1", "11"}, true, false, status::NotIncluded{}},
      {"nothing carried", std::nullopt, true, V{"1.1", "11"}, true, false, status::NotIncluded{}},
      {"development link", V{"1.1", "11"}, true, V{"1.1", "11"}, true, true, status::DevelopmentLink{}},
      {"development link, nothing carried", std::nullopt, true, V{"1.1", "11"}, true, true, status::DevelopmentLink{}},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder.included());
    fs::remove_all(folder.installed());
    // remove_all on a link removes the link and not its target, so the development bundle has to
    // be cleared separately.
    fs::remove_all(folder.root / "dev.ofx.bundle");
    if (c.carried) PluginFolder::bundle(folder.included(), "new", c.carried->first, c.carried->second, c.carried_plist);
    if (c.installed) {
      const fs::path at = c.link ? folder.root / "dev.ofx.bundle" : folder.installed();
      PluginFolder::bundle(at, "old", c.installed->first, c.installed->second, c.installed_plist);
      if (c.link) {
        fs::create_directories(folder.installed().parent_path());
        fs::create_directory_symlink(at, folder.installed());
      }
    }
    PluginInstaller installer = make();
    EXPECT_EQ(installer.status(), c.expected);
    // What remains is not installed, same build and update ready, so the same build may be
    // installed again.
    const bool installable = !std::holds_alternative<status::DevelopmentLink>(c.expected) &&
                             !std::holds_alternative<status::InstalledNewer>(c.expected) &&
                             !std::holds_alternative<status::NotIncluded>(c.expected);
    EXPECT_EQ(installer.install_arguments().has_value(), installable);
    // Only a link blocks removal. It is offered even with nothing installed or nothing carried.
    EXPECT_EQ(installer.uninstall_arguments().has_value(), !std::holds_alternative<status::DevelopmentLink>(c.expected));
  }
}

TEST_F(InstallerTest, HelperArgumentsCarryPathsVerbatim) {
  PluginFolder::bundle(folder.included(), "new", "1.1", "11");
  PluginInstaller installer = make();
  const std::string plugins = (folder.root / "OFX" / "Plugins").string();
  EXPECT_EQ(installer.folder(), folder.root / "OFX/Plugins");
  EXPECT_EQ(installer.install_arguments(),
            (std::vector<std::string>{"install", folder.included().string(), plugins}));
  // Folder and bundle name travel separately, and the name is a plain one.
  EXPECT_EQ(installer.uninstall_arguments(), (std::vector<std::string>{"remove", plugins, "Orvelune.ofx.bundle"}));
  // Makes sure the path really has an apostrophe; without it the comparisons above would say
  // nothing about quoting.
  EXPECT_NE(plugins.find("it's root"), std::string::npos);
}

TEST_F(InstallerTest, KindsWithoutALinuxHostOfferNothing) {
  PluginFolder::bundle(folder.included(), "new", "1.1", "11");
  // Their editors seem to be running, yet host_running() must still be false for these kinds.
  processes = {"AfterFX", "Final Cut Pro"};
  for (const PluginKind kind : {PluginKind::Adobe, PluginKind::FinalCut}) {
    PluginInstaller installer = make(kind);
    EXPECT_EQ(installer.status(), PluginStatus(status::NoHost{}));
    EXPECT_EQ(installer.folder(), fs::path());
    EXPECT_FALSE(installer.install_arguments());
    EXPECT_FALSE(installer.uninstall_arguments());
    EXPECT_FALSE(installer.host_running());
  }
  EXPECT_EQ(make(PluginKind::Resolve, false).status(), PluginStatus(status::NotIncluded{}));
}

TEST_F(InstallerTest, HostRunningMatchesTheProcessName) {
  PluginInstaller installer = make();
  EXPECT_FALSE(installer.host_running());
  // The match is on the whole name and on case: neither a longer name nor a capital R counts.
  processes = {"resolve-helper", "Resolve"};
  EXPECT_FALSE(installer.host_running());
  processes.push_back("resolve");
  EXPECT_TRUE(installer.host_running());
}

TEST_F(InstallerTest, ARunIsBusyUntilItsAnswerThenShowsTheErrorAndRereadsTheState) {
  PluginFolder::bundle(folder.included(), "new", "1.1", "11");
  PluginInstaller installer = make();
  int changes = 0;
  installer.run(*installer.install_arguments(), [&] { ++changes; });
  EXPECT_TRUE(installer.busy());
  // The callback fires once at the start, before any answer, so that the page can show the busy
  // state.
  EXPECT_EQ(changes, 1);
  // Dropped while the first run is busy: the runner is not called again, and this callback does
  // not add to changes, which reaches only 2 after the answer.
  installer.run(*installer.install_arguments(), [&] { ++changes; });
  EXPECT_EQ(runs.size(), 1u);

  pending(std::string("The plugin could not be copied."));
  EXPECT_FALSE(installer.busy());
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(installer.error(), "The plugin could not be copied.");
  EXPECT_EQ(installer.status(), PluginStatus(status::NotInstalled{}));

  // The helper did its work this time: the state follows the disk.
  installer.run(*installer.install_arguments(), {});
  // Starting again does not clear the old message; it goes when the run succeeds.
  EXPECT_EQ(installer.error(), "The plugin could not be copied.");
  // Written before the answer, in the helper's place, because the state is read again when the
  // answer arrives.
  PluginFolder::bundle(folder.installed(), "new", "1.1", "11");
  pending(std::nullopt);
  EXPECT_EQ(installer.error(), std::nullopt);
  EXPECT_EQ(installer.status(), PluginStatus(status::Installed{"1.1 (11)"}));
}

TEST(Plugins, AttentionWhenAKindIsMissingOrOutdated) {
  PluginFolder folder;
  // Each call builds a fresh object that reads the disk anew. The runner is null because nothing
  // is run here.
  const auto plugins = [&] { return plugins::Plugins(folder.root, folder.carried, nullptr, [] { return std::vector<std::string>{}; }); };
  // Nothing is carried yet, so there is nothing to offer and no reason to ask for attention.
  EXPECT_FALSE(plugins().need_attention());
  PluginFolder::bundle(folder.included(), "new", "1.1", "11");
  auto made = plugins();
  EXPECT_TRUE(made.need_attention());
  PluginFolder::bundle(folder.installed(), "new", "1.1", "11");
  // The object made before the install keeps its earlier state until it is told to refresh.
  made.refresh_installed();
  EXPECT_FALSE(made.need_attention());
}

}  // namespace
}  // namespace ov_views::shell::setup::testing
