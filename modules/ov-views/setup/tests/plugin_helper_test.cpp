// The helper that installs the OpenFX bundle as root, run here directly
// against a folder in /tmp, with stand-ins for the tools whose failure the
// helper must survive.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plugin_bundles.h"

namespace ov_views::shell::setup::testing {
namespace {

namespace fs = std::filesystem;

// Runs the helper script in a child process against a temporary PluginFolder and judges it by exit
// status, standard error and what is on disk afterwards. Two tables drive the install and remove
// tests: each row says what is in place before the run and what must be there after it. Install
// rows can also put a failing diff or mv first on PATH to break one step. The other tests pass
// malformed arguments, imitate a start through pkexec, and open parts of the source to other
// writers. A status of -1 means the run did not finish.
struct Ran {
  int status = -1;
  std::string error;
};

// The step that breaks: the check of the staged copy, or its move into place after the old bundle
// has been set aside.
enum class Stub { None, DiffFails, MoveIntoPlaceFails };

// A tool on PATH before the real ones.
void stub_tool(const fs::path& bin, Stub stub) {
  // Made for Stub::None too, where it stays empty and the real tools are found further along PATH.
  fs::create_directories(bin);
  if (stub == Stub::DiffFails) {
    std::ofstream(bin / "diff") << "#!/bin/sh\necho 'Only in the copy: extra' >&2\nexit 1\n";
    // Without the execute bit the shell would pass over this file and run the real diff.
    fs::permissions(bin / "diff", fs::perms::owner_all);
  }
  if (stub == Stub::MoveIntoPlaceFails) {
    // Fails the move of the staged copy, passes every other move on.
    std::ofstream(bin / "mv") << "#!/bin/sh\nfor a in \"$@\"; do src=$prev; prev=$a; done\n"
                                 "case $src in */new) echo 'mv: no room' >&2; exit 1;; esac\nexec /bin/mv \"$@\"\n";
    fs::permissions(bin / "mv", fs::perms::owner_all);
  }
}

Ran run_helper(const std::vector<std::string>& arguments, const fs::path& bin, bool through_pkexec = false) {
  QProcess process;
  // Starts from the caller's environment, so PKEXEC_UID has to be set or removed explicitly; an
  // inherited value would otherwise change how the helper behaves.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("PATH", QString::fromStdString(bin.string()) + ":/usr/bin:/bin");
  // pkexec names the user it runs the helper for.
  if (through_pkexec) environment.insert("PKEXEC_UID", "1000");
  else environment.remove("PKEXEC_UID");
  process.setProcessEnvironment(environment);
  // The script is an argument to sh, so it needs no execute bit. The rest go as a list with no
  // shell parsing them, which lets the apostrophe in "it's root" arrive unchanged.
  QStringList list{ORVELUNE_PLUGIN_HELPER_SOURCE};
  for (const std::string& argument : arguments) list << QString::fromStdString(argument);
  process.start("/bin/sh", list);
  // After 30 seconds, or if the process never started, the default Ran goes back: status -1 and no
  // error text.
  if (!process.waitForFinished(30000)) return {};
  return {process.exitCode(), process.readAllStandardError().trimmed().toStdString()};
}

// Anything the helper staged and left behind.
std::vector<std::string> leftovers(const fs::path& folder) {
  std::vector<std::string> found;
  std::error_code error;
  // The error_code forms keep a missing folder from throwing; it simply yields an empty list.
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
    if (entry->path().filename().string().starts_with(".orvelune.")) found.push_back(entry->path().filename());
  return found;
}

// What stands at the install location, or how open the folder around it is, when the helper
// starts.
enum class Before { Nothing, OldCopy, Link, OpenFolder };

struct InstallCase {
  const char* name;
  Before before;
  Stub stub;
  int status;
  // What the installed bundle's binary holds afterwards; "link" for the
  // development link left alone.
  const char* installed;
  const char* message;  // part of standard error
};

// Both stubbed failures must end with the old bundle installed, but by different ways: a failed
// diff stops before it is touched, a failed move has to put it back.
const InstallCase kInstallCases[] = {
    {"fresh install", Before::Nothing, Stub::None, 0, "new", ""},
    {"replaces the installed copy", Before::OldCopy, Stub::None, 0, "new", ""},
    {"verification fails", Before::OldCopy, Stub::DiffFails, 1, "old",
     "The copied plugin could not be verified; nothing was changed."},
    {"move into place fails", Before::OldCopy, Stub::MoveIntoPlaceFails, 1, "old",
     "The new plugin could not be moved into place; the installed one was put back."},
    {"development link", Before::Link, Stub::None, 1, "link",
     "The installed plugin points at a development build; it was left alone."},
    {"folder others can write", Before::OpenFolder, Stub::None, 1, "",
     "The plugin folder is not safe to change: others can write to "},
};

std::string case_name(const char* name) {
  std::string id;
  // GoogleTest takes only letters, digits and underscores in these names: "fresh install" becomes
  // "fresh_install". The cast matters because isalnum is undefined for negative char values.
  for (const char* at = name; *at; ++at) id += std::isalnum(static_cast<unsigned char>(*at)) ? *at : '_';
  return id;
}

// One process run per case: each case is a test of its own.
class PluginHelperInstall : public ::testing::TestWithParam<InstallCase> {};

TEST_P(PluginHelperInstall, StagesVerifiesAndRollsBack) {
  const InstallCase& c = GetParam();
  PluginFolder folder;
  PluginFolder::bundle(folder.included(), "new", "1.1", "11");
  const fs::path plugins = folder.installed().parent_path();
  fs::create_directories(plugins);
  const fs::path development = folder.root / "dev.ofx.bundle";
  if (c.before == Before::OldCopy) PluginFolder::bundle(folder.installed(), "old", "1.0", "10");
  if (c.before == Before::Link) {
    PluginFolder::bundle(development, "dev", "9", "99");
    fs::create_directory_symlink(development, folder.installed());
  }
  if (c.before == Before::OpenFolder) fs::permissions(plugins, fs::perms::all);
  const fs::path bin = folder.root / "bin";
  stub_tool(bin, c.stub);

  const Ran ran = run_helper({"install", folder.included().string(), plugins.string()}, bin);
  EXPECT_EQ(ran.status, c.status) << ran.error;
  EXPECT_NE(ran.error.find(c.message), std::string::npos) << ran.error;
  if (std::string(c.installed) == "link") {
    // The link must still be a link and its target still hold "dev": the helper may neither
    // replace the link nor write through it.
    EXPECT_TRUE(fs::is_symlink(folder.installed()));
    EXPECT_EQ(PluginFolder::binary(development), "dev");
  } else {
    EXPECT_EQ(PluginFolder::binary(folder.installed()), c.installed);
  }
  // Holds for every row, so a failed run must clear away its staging folder too.
  EXPECT_EQ(leftovers(plugins), std::vector<std::string>{});
  // The source is only read.
  EXPECT_EQ(PluginFolder::binary(folder.included()), "new");
}

INSTANTIATE_TEST_SUITE_P(Cases, PluginHelperInstall, ::testing::ValuesIn(kInstallCases),
                         [](const auto& info) { return case_name(info.param.name); });

TEST(PluginHelper, MakesAMissingFolderAndCopiesTheWholeBundle) {
  PluginFolder folder;
  PluginFolder::bundle(folder.included(), "new", "1.1", "11");
  // Only the path is computed here; unlike in the table tests nothing creates it, so the helper
  // has to make OFX/Plugins itself.
  const fs::path plugins = folder.installed().parent_path();
  const Ran ran = run_helper({"install", folder.included().string(), plugins.string()}, folder.root / "bin");
  ASSERT_EQ(ran.status, 0) << ran.error;
  EXPECT_TRUE(fs::is_regular_file(folder.installed() / "Contents" / "Info.plist"));
  // Other users' programs have to be able to list the folder, so the helper must not leave it
  // private.
  EXPECT_EQ(fs::status(plugins).permissions() & fs::perms::others_read, fs::perms::others_read);
}

struct RemoveCase {
  const char* name;
  Before before;
  const char* bundle_name;
  int status;
  bool remains;
};

// Removing nothing succeeds. The climbing name resolves to the installed bundle itself, since
// Plugins/../Plugins is the same folder, and is refused all the same: the name must be a single
// plain component.
const RemoveCase kRemoveCases[] = {
    {"installed copy", Before::OldCopy, "Orvelune.ofx.bundle", 0, false},
    {"nothing installed", Before::Nothing, "Orvelune.ofx.bundle", 0, false},
    {"development link", Before::Link, "Orvelune.ofx.bundle", 1, true},
    {"a name that climbs out", Before::OldCopy, "../Plugins/Orvelune.ofx.bundle", 1, true},
    {"not a plug-in's name", Before::OldCopy, "Orvelune", 1, true},
};

class PluginHelperRemove : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(PluginHelperRemove, RemovesOnlyARealBundleOfAPlainName) {
  const RemoveCase& c = GetParam();
  PluginFolder folder;
  const fs::path plugins = folder.installed().parent_path();
  fs::create_directories(plugins);
  if (c.before == Before::OldCopy) PluginFolder::bundle(folder.installed(), "old", "1.0", "10");
  if (c.before == Before::Link) {
    PluginFolder::bundle(folder.root / "dev.ofx.bundle", "dev", "9", "99");
    fs::create_directory_symlink(folder.root / "dev.ofx.bundle", folder.installed());
  }
  const Ran ran = run_helper({"remove", plugins.string(), c.bundle_name}, folder.root / "bin");
  EXPECT_EQ(ran.status, c.status) << ran.error;
  // symlink_status looks at the link itself; plain exists would follow it and answer for the
  // development bundle.
  EXPECT_EQ(fs::exists(fs::symlink_status(folder.installed())), c.remains);
}

INSTANTIATE_TEST_SUITE_P(Cases, PluginHelperRemove, ::testing::ValuesIn(kRemoveCases),
                         [](const auto& info) { return case_name(info.param.name); });

TEST(PluginHelper, RefusesArgumentsItCannotTrust) {
  PluginFolder folder;
  PluginFolder::bundle(folder.included(), "new", "1.1", "11");
  const std::string plugins = folder.installed().parent_path().string();
  const std::string source = folder.included().string();
  // Each row breaks one thing: a relative source, a relative folder, a folder with .. in it, a
  // source that is the folder around the bundle, a missing argument, an unknown command.
  const std::vector<std::vector<std::string>> refused = {
      {"install", "Dan's build/Orvelune.ofx.bundle", plugins},
      {"install", source, "OFX/Plugins"},
      {"install", source, folder.root.string() + "/../elsewhere"},
      {"install", folder.carried.string(), plugins},
      {"install", source},
      {"copy", source, plugins},
  };
  for (const auto& arguments : refused) {
    const Ran ran = run_helper(arguments, folder.root / "bin");
    EXPECT_NE(ran.status, 0) << arguments[1];
    EXPECT_FALSE(ran.error.empty());
  }
  EXPECT_FALSE(fs::exists(folder.installed()));
  // This is where root/../elsewhere would have ended up.
  EXPECT_FALSE(fs::exists(folder.root.parent_path() / "elsewhere"));

  // As root, no folder but the system's plug-in folder.
  for (const auto& arguments : std::vector<std::vector<std::string>>{{"install", source, plugins},
                                                                     {"remove", plugins, "Orvelune.ofx.bundle"}}) {
    // The last argument only sets PKEXEC_UID; the process gains no rights. The variable alone
    // makes the helper hold to the system folder, and it refuses paths it takes in the other
    // tests.
    const Ran ran = run_helper(arguments, folder.root / "bin", true);
    EXPECT_EQ(ran.status, 1) << arguments[0];
    EXPECT_EQ(ran.error, "The plugin folder must be /usr/OFX/Plugins: " + plugins);
  }
  EXPECT_FALSE(fs::exists(folder.installed()));
}

// Root copies only a bundle that root alone can change: pkexec can be asked
// to run the helper without the program's own checks.
TEST(PluginHelper, RefusesABundleOthersCanChange) {
  PluginFolder folder;
  PluginFolder::bundle(folder.included(), "new", "1.1", "11");
  const fs::path plugins = folder.installed().parent_path();
  const std::string lead =
      "The plugin to install can be changed by others; install Orvelune system-wide (sudo cmake --install build): ";
  // One opening at each level: a file in the bundle, a folder in it, and the folder that holds it.
  // 0646 lets others write and 0775 only the group, so group write counts as well.
  const std::pair<fs::path, fs::perms> opened[] = {
      {folder.included() / "Contents" / "Info.plist", fs::perms(0646)},
      {folder.included() / "Contents", fs::perms(0775)},
      {folder.carried, fs::perms(0777)},
  };
  for (const auto& [path, perms] : opened) {
    // Put back at the end of each round, so that the next run meets only its own opening and the
    // message names that path.
    const fs::perms before = fs::status(path).permissions();
    fs::permissions(path, perms);
    const Ran ran = run_helper({"install", folder.included().string(), plugins.string()}, folder.root / "bin");
    EXPECT_EQ(ran.status, 1) << path;
    EXPECT_EQ(ran.error, lead + "others can write to " + path.string() + ".");
    EXPECT_FALSE(fs::exists(folder.installed()));
    fs::permissions(path, before);
  }
}

}  // namespace
}  // namespace ov_views::shell::setup::testing
