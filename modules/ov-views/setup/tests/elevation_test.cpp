// Root runs the plug-in helper and copies the bundle only when root alone
// can change them. A temporary root holds a copy of the real helper, the
// carried bundle and the plug-in folder; the shell stands in for pkexec and
// notes that it ran.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <QTest>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>

#include "ov_views/shell/setup/plugins.h"
#include "plugin_bundles.h"

namespace ov_views::shell::setup::testing {
namespace {

namespace fs = std::filesystem;
using plugins::PluginInstaller;
using plugins::PluginKind;

// Drives a PluginInstaller over files on disk and checks what its elevated runner lets through.
// Tests build one with installer(), take an argument list from it and pass that to run(), which
// waits and returns the error, if there is one. The marker file tells whether the elevated command
// started: the accepting tests want it there, the refusal cases want it absent and this text at
// the head of the answer. A refusal case spoils the disk after the installer and its arguments
// were made, so the check has to look at the disk when it runs.
constexpr const char* kSystemWide =
    "Installing plugins for all users needs a system-wide install of Orvelune (sudo cmake --install build); "
    "nothing was changed. ";

class ElevationTest : public ::testing::Test {
 public:
  ElevationTest() {
    // The folder has to exist first, since copy_file makes no parent folders. The mode is then set
    // outright, so group and others start without write access whatever the source file's mode is.
    fs::create_directories(helper().parent_path());
    fs::copy_file(ORVELUNE_PLUGIN_HELPER_SOURCE, helper());
    fs::permissions(helper(), fs::perms(0755));
    PluginFolder::bundle(folder.included(), "new", "1.1", "11");
  }

  fs::path helper() const { return folder.root / "libexec" / "orvelune-plugin-helper"; }
  // Beside the temporary root, in a folder whose name needs no quoting.
  fs::path marker() const { return folder.root.parent_path() / "ran"; }

 protected:
  // Runs `arguments` of the installer through the checked elevation and
  // waits for its answer.
  std::optional<std::string> run(PluginInstaller& installer, std::vector<std::string> arguments) {
    installer.run(std::move(arguments), {});
    // Waiting this way keeps the event loop turning while the run is under way. It is an EXPECT
    // because ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !installer.busy(); }, 30000));
    return installer.error();
  }

  // `before` runs in the stand-in for pkexec ahead of the helper.
  PluginInstaller installer(const std::string& before = {}) {
    plugins::Elevation elevation;
    elevation.helper = helper();
    // With sh -c the first word after the script becomes $0 and the others $@, so what follows
    // this command has to be the helper's path and then its arguments. `before` is joined straight
    // on and must end in its own separator.
    elevation.command = {"/bin/sh", "-c",
                         before + "echo > \"" + marker().string() + "\"; exec /bin/sh \"$0\" \"$@\""};
    // The files here belong to whoever runs the test, so that user plays root: under uid 1000,
    // files of uid 1000 count as root's.
    elevation.root = ::geteuid();
    return PluginInstaller(PluginKind::Resolve, folder.root, folder.carried, plugins::elevated_runner(elevation),
                           [] { return std::vector<std::string>{}; });
  }

  PluginFolder folder;
};

TEST_F(ElevationTest, RootOwnedHelperAndBundleInstallAndRemove) {
  PluginInstaller plugins = installer();
  EXPECT_EQ(run(plugins, *plugins.install_arguments()), std::nullopt);
  EXPECT_TRUE(fs::exists(marker()));
  EXPECT_EQ(PluginFolder::binary(folder.installed()), "new");
  EXPECT_EQ(plugins.status(), plugins::PluginStatus(plugins::status::Installed{"1.1 (11)"}));

  EXPECT_EQ(run(plugins, *plugins.uninstall_arguments()), std::nullopt);
  EXPECT_FALSE(fs::exists(folder.installed()));
}

// A descriptor the program left inheritable must not reach the elevated run.
TEST_F(ElevationTest, ElevatedRunGetsOnlyTheStandardDescriptors) {
  const int open = ::open("/dev/null", O_RDONLY);  // no close-on-exec, on purpose
  // Descriptors 0 to 2 are the standard ones, which the run may have; a lower number here would
  // prove nothing.
  ASSERT_GT(open, 2);
  const fs::path seen = folder.root.parent_path() / "inherited";
  // The elevated shell looks this path up, so "self" is that shell. With descriptor 7 it tests
  // /proc/self/fd/7 and, if that exists, writes 7 to the `seen` file.
  const std::string fd = "/proc/self/fd/" + std::to_string(open);
  PluginInstaller plugins = installer("if [ -e " + fd + " ]; then echo " + std::to_string(open) + " > \"" +
                                      seen.string() + "\"; fi; ");
  EXPECT_EQ(run(plugins, *plugins.install_arguments()), std::nullopt);
  ::close(open);
  // Shows that the shell did run; without it, a missing `seen` file could just mean that nothing
  // was started.
  EXPECT_TRUE(fs::exists(marker()));
  EXPECT_FALSE(fs::exists(seen));
}

struct Refusal {
  const char* name;
  bool install;
  // Opens something to others; returns the path the answer names.
  std::function<fs::path(const ElevationTest&, const PluginFolder&)> open;
  const char* problem;  // what the answer says of that path
  bool needs_root = false;
};

// ElevationTest is already a ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class ElevationRefusal : public ElevationTest, public ::testing::WithParamInterface<Refusal> {};

// Replaces the whole mode. Against the fixture's 0755, 0757 adds just the write bit for others and
// 0775 just the one for the group.
fs::path opened(const fs::path& path, fs::perms perms) {
  fs::permissions(path, perms);
  return path;
}

const Refusal kRefusals[] = {
    {"helper others can write", true, [](const auto& t, const auto&) { return opened(t.helper(), fs::perms(0757)); },
     "Others than root can change "},
    {"helper group can write", false, [](const auto& t, const auto&) { return opened(t.helper(), fs::perms(0775)); },
     "Others than root can change "},
    {"helper folder others can write", true,
     [](const auto& t, const auto&) { return opened(t.helper().parent_path(), fs::perms(0777)); },
     "Others than root can change "},
    {"helper missing", false,
     [](const auto& t, const auto&) {
       fs::remove(t.helper());
       return t.helper();
     },
     " is missing."},
    {"helper of another user", true,
     [](const auto& t, const auto&) {
       EXPECT_EQ(::chown(t.helper().c_str(), 4242, 4242), 0);
       return t.helper();
     },
     " does not belong to root.", true},
    {"bundle file others can write", true,
     [](const auto&, const PluginFolder& f) {
       return opened(f.included() / "Contents" / "Info.plist", fs::perms(0666));
     },
     "Others than root can change "},
    {"folder above the bundle others can write", true,
     [](const auto&, const PluginFolder& f) { return opened(f.carried, fs::perms(0777)); },
     "Others than root can change "},
    {"bundle holding a link", true,
     [](const auto&, const PluginFolder& f) {
       const fs::path link = f.included() / "Contents" / "elsewhere";
       fs::create_directory_symlink("/tmp", link);
       return link;
     },
     " is a link."},
    {"bundle file of another user", true,
     [](const auto&, const PluginFolder& f) {
       const fs::path binary = f.included() / "Contents" / "Linux-x86-64" / "Orvelune.ofx";
       EXPECT_EQ(::chown(binary.c_str(), 4242, 4242), 0);
       return binary;
     },
     " does not belong to root.", true},
};

TEST_P(ElevationRefusal, SaysASystemWideInstallIsNeededAndRunsNothing) {
  const Refusal& c = GetParam();
  if (c.needs_root && ::geteuid() != 0) GTEST_SKIP() << "giving a file away needs root";
  PluginInstaller plugins = installer();
  const auto arguments = c.install ? plugins.install_arguments() : plugins.uninstall_arguments();
  ASSERT_TRUE(arguments);
  // Gives the removal something to lose: "old" must still be there at the end.
  if (!c.install) PluginFolder::bundle(folder.installed(), "old", "1.0", "10");
  const fs::path named = c.open(*this, folder);

  const auto answer = run(plugins, *arguments);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->starts_with(kSystemWide)) << *answer;
  // The problem and the path are looked for separately, so their order in the answer is left open.
  EXPECT_NE(answer->find(c.problem), std::string::npos) << *answer;
  EXPECT_NE(answer->find(named.string()), std::string::npos) << *answer;
  EXPECT_FALSE(fs::exists(marker()));
  if (c.install)
    EXPECT_FALSE(fs::exists(folder.installed()));
  else
    EXPECT_EQ(PluginFolder::binary(folder.installed()), "old");
}

INSTANTIATE_TEST_SUITE_P(Cases, ElevationRefusal, ::testing::ValuesIn(kRefusals), [](const auto& info) {
  std::string id;
  // Test names may hold letters, digits and underscores, so "helper missing" becomes
  // "helper_missing". The cast is needed because isalnum is undefined for negative char values.
  for (const char* at = info.param.name; *at; ++at) id += std::isalnum(static_cast<unsigned char>(*at)) ? *at : '_';
  return id;
});

}  // namespace
}  // namespace ov_views::shell::setup::testing
