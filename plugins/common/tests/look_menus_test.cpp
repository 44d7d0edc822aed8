// User look files and the look menus built from them.
#include "orvelune/plugin/look_menus.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "orvelune/look_json.h"
#include "orvelune/presets.h"
#include "orvelune/user_looks.h"
#include "temp_folder.h"

namespace orvelune {
namespace {

using testing::TempFolder;

// The noise value works as a mark: the tests recognise a look read back from a file by it.
CRTParameters withNoise(float noise) {
  CRTParameters look;
  look.noise = noise;
  return look;
}

// The menus are built once per process: every test of this binary sees two
// user looks, "Clean Slate" and "Night", in a looks folder made before the
// first test.
class UserLooksFolder : public ::testing::Environment {
 public:
  // The variable has to be set before anything asks for a menu, as a menu built earlier would have
  // read another folder and would not be built again.
  void SetUp() override {
    ::setenv("XDG_DATA_HOME", folder_.path().c_str(), 1);
    folder_.write("Orvelune/Looks/Night.json", toJson(withNoise(0.25f)));
    // This name is also that of a built-in look, so the menus hold it twice and the tests can tell
    // lookup by name from lookup among saved looks.
    folder_.write("Orvelune/Looks/Clean Slate.json", toJson(withNoise(0.5f)));
  }

 private:
  // As a member the folder lives as long as the environment, and so throughout all the tests.
  TempFolder folder_;
};
// GoogleTest takes ownership of the environment and deletes it, so nothing here may. Initialising
// a namespace-level constant registers it before the tests are run.
const auto* const kUserLooks = ::testing::AddGlobalTestEnvironment(new UserLooksFolder);

// Colons, slashes and backslashes become dashes, so a name can't add a folder level. Leading dots
// and spaces are dropped, which turns " . x" into "x", while a trailing space stays. If nothing is
// left, the name becomes "Look".
TEST(UserLookFiles, NamesBecomeSafeFileNames) {
  const std::filesystem::path folder = "/looks";
  struct Case {
    const char* name;
    const char* file;
  } cases[] = {
      {"VHS: Night/Day\\Take", "VHS- Night-Day-Take.json"},
      {"..hidden", "hidden.json"},
      {"", "Look.json"},
      {".", "Look.json"},
      {"  ", "Look.json"},
      {" . x", "x.json"},
      {"Trailing ", "Trailing .json"},
      {"..", "Look.json"},
  };
  for (const Case& c : cases) EXPECT_EQ(userLookPath(folder, c.name), folder / c.file) << c.name;
}

TEST(UserLookFiles, ListingReadsLookFilesOnlyInByteOrder) {
  TempFolder folder;
  // "b" and "B" are two files here, which takes a file system that tells case apart. In byte order
  // capitals come before small letters, hence B, a, b in the result.
  for (const char* name : {"b.json", "B.json", "a.json"}) folder.write(name, toJson(withNoise(0.1f)));
  // This file and the next two are passed over silently: the extension must be exactly ".json" in
  // small letters, and a folder doesn't count even with a matching name.
  folder.write("upper.JSON", toJson(CRTParameters{}));
  folder.write("half.json.saving", toJson(CRTParameters{}));
  folder.write("folder.json/inner.json", toJson(CRTParameters{}));
  const auto broken = folder.write("broken.json", "{\"noise\": ");
  folder.write("elsewhere/linked.json", toJson(withNoise(0.3f)));
  // The link is followed for its contents but listed under its own name, "link". The file it
  // points to lies in a subfolder, which is not searched, so it doesn't appear a second time.
  std::filesystem::create_symlink(folder.path() / "elsewhere/linked.json", folder.path() / "link.json");

  std::vector<std::string> problems;
  const auto looks = readUserLooks(folder.path(), &problems);
  std::vector<std::string> names;
  for (const LookEntry& e : looks) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "b", "link"}));
  EXPECT_EQ(problems, std::vector<std::string>{broken.string()});
  EXPECT_TRUE(looks[0].user);
  EXPECT_EQ(looks[0].category, "My Looks");
  EXPECT_EQ(looks[0].summary, "Your saved look.");
  EXPECT_EQ(looks[0].parameters.noise, 0.1f);
  EXPECT_EQ(looks[3].parameters.noise, 0.3f);

  // A missing folder, or a file where the folder should be, reads as having no looks and is not an
  // error.
  EXPECT_TRUE(readUserLooks(folder.path() / "missing").empty());
  EXPECT_TRUE(readUserLooks(folder.path() / "b.json").empty());
}

TEST(UserLookFiles, SavingWritesReplacesAndLeavesNoTemporary) {
  TempFolder folder;
  const std::filesystem::path looks = folder.path() / "deep/Looks";
  // Neither "deep" nor "Looks" exists yet; saving creates the whole path.
  ASSERT_TRUE(saveUserLook(looks, "VHS: Night", withNoise(0.2f)).ok());
  ASSERT_TRUE(saveUserLook(looks, "VHS: Night", withNoise(0.6f)).ok());
  const auto saved = readUserLooks(looks);
  ASSERT_EQ(saved.size(), 1u);
  // The name comes from the file and not from the text that was saved, so the colon comes back as
  // a dash.
  EXPECT_EQ(saved[0].name, "VHS- Night");
  EXPECT_EQ(saved[0].parameters.noise, 0.6f);
  // The count covers every entry in the folder, so a ".saving" file left behind would make it 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(looks), std::filesystem::directory_iterator()), 1);
}

TEST(UserLookFiles, ConcurrentSavesOfOneNameLeaveOneWholeLook) {
  TempFolder folder;
  std::vector<std::thread> savers;
  for (int i = 0; i < 8; ++i) {
    // The loop counter is captured by value because it changes while the threads run. Which of the
    // eight looks ends up in the file depends on timing, so the test asks for one readable look
    // and not for a certain noise.
    savers.emplace_back([&, i] { EXPECT_TRUE(saveUserLook(folder.path(), "Race", withNoise(0.1f * i)).ok()); });
  }
  for (std::thread& t : savers) t.join();
  const auto saved = readUserLooks(folder.path());
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()),
            1);
}

TEST(UserLookFiles, SavingFailuresSayWhatFailed) {
  TempFolder folder;
  folder.write("file", "x");
  // A plain file stands where a folder is needed, so the path can't be created.
  Status status = saveUserLook(folder.path() / "file/Looks", "Look", CRTParameters{});
  EXPECT_TRUE(status.failed);
  EXPECT_TRUE(status.message.starts_with("couldn't make the Looks folder: ")) << status.message;

  status = saveUserLook({}, "Look", CRTParameters{});
  EXPECT_TRUE(status.failed);
  EXPECT_TRUE(status.message.starts_with("couldn't make the Looks folder: ")) << status.message;

  // A folder in the way of the target.
  std::filesystem::create_directories(folder.path() / "Looks/Busy.json");
  // Here the folder is writable and the failure comes when the target has to be replaced. The one
  // entry counted below is the Busy.json folder itself, so the temporary file was removed after
  // the failure.
  status = saveUserLook(folder.path() / "Looks", "Busy", CRTParameters{});
  EXPECT_TRUE(status.failed);
  EXPECT_TRUE(status.message.starts_with("couldn't save " + (folder.path() / "Looks/Busy.json").string() + ": "))
      << status.message;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path() / "Looks"),
                          std::filesystem::directory_iterator()),
            1);

  // Mode 0500 allows listing and entering the folder but not creating files, a limit that does not
  // hold for root. The message names the ".saving" file because that one is written first.
  if (::geteuid() != 0) {  // root writes anywhere
    std::filesystem::create_directories(folder.path() / "locked");
    ::chmod((folder.path() / "locked").c_str(), 0500);
    status = saveUserLook(folder.path() / "locked", "Look", CRTParameters{});
    EXPECT_EQ(status.message, "couldn't write " + (folder.path() / "locked/Look.json.saving").string());
  }
}

TEST(LookMenus, UserLooksComeFirstInBothMenus) {
  const auto& full = lookMenu();
  ASSERT_EQ(full.size(), 2u + displayPresets().size());
  EXPECT_EQ(full[0].name, "Clean Slate");
  EXPECT_TRUE(full[0].user);
  EXPECT_EQ(full[1].name, "Night");
  EXPECT_EQ(full[2].name, displayPresets()[0].name);
  EXPECT_EQ(full[2].summary, displayPresets()[0].summary);
  // indexOf returns the first match, so the user's look hides the built-in one of the same name
  // further down.
  EXPECT_EQ(indexOf(full, "Clean Slate"), 0);
  EXPECT_EQ(indexOf(full, "Living Room TV"), 2 + indexOf(std::vector<LookEntry>(full.begin() + 2, full.end()),
                                                         "Living Room TV"));
  EXPECT_EQ(indexOf(full, "Nope"), -1);

  const auto& halden = haldenLookMenu();
  ASSERT_EQ(halden.size(), 2u + 123u);
  EXPECT_EQ(halden[0].name, "Clean Slate");
  EXPECT_EQ(halden[2].name, "Orvelune");
  EXPECT_EQ(halden[2].parameters, haldenLookParameters(0));
  // The built-in look sits at 2 + 122, after the two user looks.
  EXPECT_EQ(halden[124].name, "Clean Slate");
  EXPECT_FALSE(halden[124].user);
  // A user look is handed over as its full JSON, while a built-in one gives an empty string and is
  // found by its name, in line with the order in which haldenLook chooses.
  EXPECT_EQ(haldenLookSettings(halden[0]), toJson(withNoise(0.5f)));
  EXPECT_EQ(haldenLookSettings(halden[124]), "");
}

// Without settings the position is 2 plus the built-in index, by name if known and otherwise by
// the clamped index: 900 becomes 122 and so 124. With settings the name is sought among the user's
// looks, and an unknown one gives -1 with no fallback to the index.
TEST(LookMenus, HaldenRecordsFindTheirMenuEntry) {
  struct Case {
    const char* name;
    std::int32_t index;
    bool saved;
    std::int32_t position;
  } cases[] = {
      {"", 7, false, 2 + 7},
      {"Unknown", 7, false, 2 + 7},
      {"", 900, false, 2 + 122},
      {"Clean Slate", 0, false, 2 + 122},
      {"Clean Slate", 0, true, 0},
      {"Night", 0, true, 1},
      {"Not Here", 0, true, -1},
  };
  for (const Case& c : cases) {
    HaldenControls controls;
    controls.lookName = c.name;
    controls.lookIndex = c.index;
    // These are default settings and not those of either user look, yet the entries are found, so
    // the match goes by name and not by content.
    if (c.saved) controls.lookSettings = toJson(CRTParameters{});
    EXPECT_EQ(haldenLookMenuIndex(controls), c.position) << c.name;
  }
}

}  // namespace
}  // namespace orvelune
