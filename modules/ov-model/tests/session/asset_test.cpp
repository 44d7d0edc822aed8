/*
 * Checks how a media file's location is stored with a session and found again later. The first
 * tests are lexical: cleaning a path, classifying it, making it relative to the session's folder
 * and turning raw bytes into valid UTF-8, with no file needing to exist. The resolution tests then
 * create real files, because resolved prefers the relative path only when it leads to a file and
 * otherwise returns the stored path.
 */
#include "ov_model/session/asset.h"

#include <gtest/gtest.h>

#include <fstream>

#include "session_fixtures.h"

namespace ov_model::session {
namespace {

namespace fs = std::filesystem;

// Dots and repeated slashes go, and ".." takes the name before it or vanishes when there is none:
// in "a/../.." the first removes "a" and the second has nothing left, giving "". Native strings
// are compared because fs::path equality ignores doubled slashes.
TEST(AssetPaths, Standardized) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"/a/./b//c/../d/", "/a/b/d"}, {"../x", "x"},     {"/a/b/../../..", "/"}, {"a/../..", ""},
      {"./a/./b", "a/b"},            {"//a", "/a"},     {"", ""},               {"/", "/"},
      {"a/b/..", "a"},               {"/../a", "/a"},
  };
  for (const auto& c : cases) EXPECT_EQ(standardized(c.in).native(), c.out) << c.in;
}

// The two answers are not opposites. "C:\\x" is both, since a backslash is an ordinary character
// in a POSIX name, while "a/../b" and anything holding a zero byte is neither.
TEST(AssetPaths, AbsoluteAndRelativePredicates) {
  const struct {
    // A std::string with an explicit length, since a C string would end at the embedded zero byte.
    std::string text;
    bool absolute;
    bool relative;
  } cases[] = {
      {"/x", true, false},
      {"C:\\x", true, true},
      {"c:/x", true, true},
      {"\\\\srv\\share", true, true},
      {"\\\\srv\\share\\dir\\f", true, true},
      {"\\\\srv/share", true, true},
      {"\\\\srv", false, true},
      {"\\\\srv\\", false, true},
      {"\\\\..\\share", false, true},
      {"\\\\.\\share", false, true},
      {"\\\\?\\UNC\\srv\\share", true, true},
      {"\\\\?\\UNC\\srv", false, true},
      {"\\\\?\\C:\\x", true, true},
      {"C:x", false, true},
      {"relative/x", false, true},
      {"", false, true},
      {"a/b", false, true},
      {"a/../b", false, false},
      {"..", false, false},
      {"a\\..\\b", false, true},
      {std::string("/a\0b", 4), false, false},
      {std::string("a\0b", 3), false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_absolute_asset_path(c.text), c.absolute) << c.text;
    EXPECT_EQ(is_relative_asset_path(c.text), c.relative) << c.text;
  }
}

// The second column is the session file, and paths are made relative to its parent. Whole
// components must match: "/Shows/Settings" begins with the text "/Shows/Set" but lies outside it.
// The folder itself gets no relative path.
TEST(AssetPaths, MadeRelativeToTheSessionFolder) {
  const fs::path session = "/Shows/Set/set.orvelune";
  const struct {
    fs::path file;
    std::optional<fs::path> session;
    const char* path;
    std::optional<std::string> relative;
  } cases[] = {
      {"/Shows/Set/media/a.mov", session, "/Shows/Set/media/a.mov", "media/a.mov"},
      {"/Shows/Set/./media//a.mov", session, "/Shows/Set/media/a.mov", "media/a.mov"},
      {"/Other/a.mov", session, "/Other/a.mov", std::nullopt},
      {"/Shows/Settings/a.mov", session, "/Shows/Settings/a.mov", std::nullopt},
      {"/Shows/Set/media/a.mov", std::nullopt, "/Shows/Set/media/a.mov", std::nullopt},
      {"/Shows/Set/media/a.mov", fs::path("/"), "/Shows/Set/media/a.mov", std::nullopt},
      {"/Shows/Set", session, "/Shows/Set", std::nullopt},
      {"/a.mov", fs::path("/set.orvelune"), "/a.mov", "a.mov"},
      {"media/a.mov", fs::path("set.orvelune"), "media/a.mov", "media/a.mov"},
      {"/x/a\xff.mov", fs::path("/x/s.orvelune"), "/x/a\xef\xbf\xbd.mov", "a\xef\xbf\xbd.mov"},
  };
  for (const auto& c : cases) {
    const Asset asset = Asset::create(c.file, c.session);
    EXPECT_EQ(asset.path, c.path) << c.file;
    EXPECT_EQ(asset.relative_path, c.relative) << c.file;
  }
}

TEST(AssetPaths, LossyUtf8ReplacesEachBrokenSequence) {
  EXPECT_EQ(lossy_utf8("ok \xc3\xa9"), "ok \xc3\xa9");
  // The literal is split because "\xffb" would be read as one longer hex escape.
  EXPECT_EQ(lossy_utf8("a\xff" "b"), "a\xef\xbf\xbd" "b");
  // A truncated three-byte sequence is one maximal subpart, one replacement.
  EXPECT_EQ(lossy_utf8("\xe2\x82z"), "\xef\xbf\xbdz");
  // After 0xED a valid second byte is at most 0x9F, so 0xA0 does not continue it and the three
  // bytes are replaced one by one.
  EXPECT_EQ(lossy_utf8("\xed\xa0\x80"), "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");
}

class AssetResolution : public ::testing::Test {
 protected:
  void touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
  }
  testing::TempDir dir;
};

TEST_F(AssetResolution, RelativePathWinsAfterTheFolderMoves) {
  const fs::path shows = dir.path() / "Shows/Set";
  const fs::path backup = dir.path() / "Backup/Set";
  touch(shows / "media/a.mov");
  const Asset asset = Asset::create(shows / "media/a.mov", shows / "set.orvelune");
  ASSERT_EQ(asset.relative_path, "media/a.mov");

  fs::create_directories(backup.parent_path());
  fs::copy(shows, backup, fs::copy_options::recursive);
  // Both the original and the copy exist at this point, so the result shows the relative path
  // being preferred.
  EXPECT_EQ(asset.resolved(backup / "set.orvelune"), backup / "media/a.mov");
  // Missing in the moved folder: the stored absolute path, existing or not.
  fs::remove(backup / "media/a.mov");
  EXPECT_EQ(asset.resolved(backup / "set.orvelune"), shows / "media/a.mov");
  fs::remove(shows / "media/a.mov");
  EXPECT_EQ(asset.resolved(backup / "set.orvelune"), shows / "media/a.mov");
  EXPECT_EQ(asset.resolved(std::nullopt), shows / "media/a.mov");
}

TEST_F(AssetResolution, BackslashesFromAnotherSystemAreFound) {
  touch(dir.path() / "media/a.mov");
  const Asset asset{"C:\\Shows\\media\\a.mov", "media\\a.mov"};
  EXPECT_EQ(asset.resolved(dir.path() / "set.orvelune"), dir.path() / "media/a.mov");
  // The relative predicate accepts backslashed dots, so resolved must refuse them itself: read as
  // separators, they climb out of the session folder, and the stored path is returned.
  const Asset escaping{"C:\\a.mov", "media\\..\\..\\a.mov"};
  EXPECT_EQ(escaping.resolved(dir.path() / "set.orvelune"), fs::path("C:\\a.mov"));
}

}  // namespace
}  // namespace ov_model::session
