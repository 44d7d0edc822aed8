/*
 * Runs the preference store against real files in a temporary folder that is created and deleted
 * for each test. Typically a test writes raw JSON or sets values, then opens a new store on the
 * same path to see what reached the disk. Beyond conversions, the tests pin down what happens to
 * damaged, blocked and unreadable files, to launch overrides, to two stores sharing a file, and to
 * file permissions. Standard error is captured where the store is expected to report something.
 */
#include "ov_prefs/native_prefs.h"
#include "ov_testing/environment.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace ov_prefs {
namespace {

namespace fs = std::filesystem;
using enum PrefType;

// A missing file gives the same empty text as an empty one. Binary mode keeps the bytes exact for
// comparison.
std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  // The temporary stream closes at the end of the statement, so the text is on disk before a store
  // opens the file.
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<fs::path> files_in(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path());
  // A directory iterator promises no order.
  std::sort(files.begin(), files.end());
  return files;
}

// A preference file in a fresh folder of the build's test area.
class Store : public ::testing::Test {
 protected:
  // Each test gets its own folder, so tests can run side by side without seeing each other's
  // files.
  Store() {
    const char* base = std::getenv("ORVELUNE_TEST_TMP");
    const fs::path root = base ? base : fs::temp_directory_path();
    fs::create_directories(root);
    // mkdtemp replaces the six X characters in place, so it needs a writable string and not a
    // literal.
    std::string pattern = (root / "prefs-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  ~Store() override { fs::remove_all(dir_); }

  // The "quillfen" folder does not exist at first; write_file or the store's first save creates
  // it.
  fs::path file() const { return dir_ / "quillfen" / "studio.quillfen.orvelune.json"; }
  // Each call makes a separate store on the same path, which is how the tests look at the file as
  // a later run would.
  std::shared_ptr<NativePrefs> open(NativePrefs::Overrides overrides = {}) {
    return NativePrefs::open(file(), std::move(overrides));
  }
  // What get gives: the value, "absent", or the error's text.
  static std::string seen(Prefs& prefs, Key key) {
    // The value itself is not shown, only that there is one; tests that care about it call get.
    auto got = prefs.get(key);
    if (!got) return got.error().text();
    return *got ? "value" : "absent";
  }

  fs::path dir_;
};

// One row for each way a stored form can meet a key's type. Bool, Integer and Double keys take
// numbers, booleans and text; the others accept their own form alone. A row has either a value or
// an error text.
TEST_F(Store, StoredFormsAreReadAsTheKeysType) {
  const auto b = PrefValue::of_bool;
  const auto i = PrefValue::of_integer;
  const auto d = PrefValue::of_double;
  const struct {
    Key key;
    std::string stored;  // the member's JSON
    std::optional<PrefValue> value;
    std::string error;
  } cases[] = {
      {Key::soundEnabled, R"(true)", b(true), ""},
      {Key::soundEnabled, R"("YES")", b(true), ""},
      {Key::soundEnabled, R"("no")", b(false), ""},
      {Key::soundEnabled, R"(" 007")", b(true), ""},
      {Key::soundEnabled, R"(0)", b(false), ""},
      {Key::soundEnabled, R"(0.25)", b(true), ""},
      {Key::soundEnabled, R"({"base64": "AQ=="})", std::nullopt, "soundEnabled is not a Bool"},
      {Key::soundEnabled, R"(null)", std::nullopt, "soundEnabled is not a Bool"},
      {Key::oscPort, R"(8001)", i(8001), ""},
      {Key::oscPort, R"(12.9)", i(12), ""},
      {Key::oscPort, R"(-12.9)", i(-12), ""},
      {Key::oscPort, R"(1e300)", i(std::numeric_limits<std::int64_t>::max()), ""},
      {Key::oscPort, R"("9000")", i(9000), ""},
      {Key::oscPort, R"(" 42 ports")", i(42), ""},
      {Key::oscPort, R"("port")", i(0), ""},
      {Key::oscPort, R"(true)", i(1), ""},
      {Key::oscPort, R"([8000])", std::nullopt, "oscPort is not a Integer"},
      {Key::inspectorWidth, R"(460)", d(460), ""},
      {Key::inspectorWidth, R"(512.5)", d(512.5), ""},
      {Key::inspectorWidth, R"("1.5e2")", d(150), ""},
      {Key::inspectorWidth, R"("-inf")", d(-std::numeric_limits<double>::infinity()), ""},
      {Key::inspectorWidth, R"({})", std::nullopt, "inspectorWidth is not a Double"},
      {Key::ndiName, R"("Deck \u00e9")", PrefValue::of_string("Deck \xC3\xA9"), ""},
      {Key::ndiName, R"(5)", std::nullopt, "ndiName is not a String"},
      {Key::midiBindings, R"({"base64": "W10="})", PrefValue::of_data({'[', ']'}), ""},
      {Key::midiBindings, R"({"base64": ""})", PrefValue::of_data({}), ""},
      {Key::midiBindings, R"("W10=")", std::nullopt, "midiBindings is not a Data"},
      {Key::midiBindings, R"({"base64": "W10"})", std::nullopt, "midiBindings is not a Data"},
      {Key::midiBindings, R"({"base64": "W11="})", std::nullopt, "midiBindings is not a Data"},
      {Key::midiBindings, R"({"base64": "W10=", "x": 1})", std::nullopt, "midiBindings is not a Data"},
      {Key::favouriteLooks, R"(["Dusk"])", PrefValue::of_string_array({"Dusk"}), ""},
      {Key::favouriteLooks, R"([])", PrefValue::of_string_array({}), ""},
      {Key::favouriteLooks, R"(["Dusk", 1])", std::nullopt, "favouriteLooks is not a StringArray"},
      {Key::favouriteLooks, R"("Dusk")", std::nullopt, "favouriteLooks is not a StringArray"},
      {Key::liveOrientation, R"({"cam": 90, "x": 2.7, "y": false})",
       PrefValue::of_integer_map({{"cam", 90}, {"x", 2}, {"y", 0}}), ""},
      {Key::liveOrientation, R"({})", PrefValue::of_integer_map({}), ""},
      {Key::liveOrientation, R"({"cam": 90, "x": "up"})", std::nullopt, "liveOrientation is not a IntegerMap"},
      {Key::liveOrientation, R"({"base64": "AA=="})", std::nullopt, "liveOrientation is not a IntegerMap"},
  };
  for (const auto& c : cases) {
    // The member is written as raw JSON, bypassing set, which could not produce the mismatched
    // forms.
    write_file(file(), "{\"" + std::string(name(c.key)) + "\": " + c.stored + "}");
    // A new store per row, so nothing read for the previous row can be returned.
    const auto prefs = open();
    ASSERT_TRUE(prefs);
    const auto got = prefs->get(c.key);
    if (c.value) {
      ASSERT_TRUE(got) << c.stored << ": " << got.error().text();
      EXPECT_EQ(*got, c.value) << c.stored;
    } else {
      ASSERT_FALSE(got) << c.stored;
      EXPECT_EQ(got.error().text(), c.error);
    }
  }
}

// Absent is a success with an empty result, for every key, including those that have a default:
// get does not apply defaults.
TEST_F(Store, NothingStoredIsEmptyAndRemovingItWritesNothing) {
  const auto prefs = open();
  ASSERT_TRUE(prefs);
  for (std::size_t k = 0; k < kKeyCount; ++k) EXPECT_EQ(seen(*prefs, static_cast<Key>(k)), "absent");
  EXPECT_TRUE(prefs->remove(Key::oscPort));
  // Neither opening, reading nor removing an absent key may create the file.
  EXPECT_FALSE(fs::exists(file()));
}

// Picks values that a careless text form would lose: both int64 limits, 0.1, an infinity, quotes
// and non-ASCII text, an empty string and list, repeated list elements, and bytes with each
// possible value.
TEST_F(Store, ValuesSurviveTheFileWithTheirTypes) {
  const double inf = std::numeric_limits<double>::infinity();
  Bytes every_byte;
  for (int byte = 0; byte < 256; ++byte) every_byte.push_back(static_cast<std::uint8_t>(byte));
  const std::pair<Key, PrefValue> values[] = {
      {Key::showsLibrary, PrefValue::of_bool(false)},
      {Key::mcpPort, PrefValue::of_integer(std::numeric_limits<std::int64_t>::min())},
      {Key::outputHeight, PrefValue::of_integer(std::numeric_limits<std::int64_t>::max())},
      {Key::inspectorWidth, PrefValue::of_double(0.1)},
      {Key::libraryWidth, PrefValue::of_double(236.0)},
      {Key::modulationDrawerHeight, PrefValue::of_double(-inf)},
      {Key::ndiName, PrefValue::of_string("Stage \"left\" / \xE2\x80\x94 \xF0\x9F\x8E\x9E")},
      {Key::audioInputUID, PrefValue::of_string("")},
      {Key::midiBindings, PrefValue::of_data(every_byte)},
      {Key::favouriteLooks, PrefValue::of_string_array({"Only one"})},
      {Key::recentLooks, PrefValue::of_string_array({"b", "a", "b"})},
      {Key::pinnedControls, PrefValue::of_string_array({})},
      {Key::liveOrientation, PrefValue::of_integer_map({{"\xC3\xA9", -1}, {"Z", 270}, {"a", 0}})},
  };
  {
    const auto prefs = open();
    ASSERT_TRUE(prefs);
    for (const auto& [key, value] : values) ASSERT_TRUE(prefs->set(key, value)) << name(key);
    // Set and then removed, to show that a removal reaches the file as well.
    ASSERT_TRUE(prefs->set(Key::viewerBackgroundRGB, PrefValue::of_integer(0x102030)));
    ASSERT_TRUE(prefs->remove(Key::viewerBackgroundRGB));
  }
  // The first store is gone by now, so what follows can come only from the file.
  const auto reopened = open();
  ASSERT_TRUE(reopened);
  for (const auto& [key, value] : values) {
    const auto got = reopened->get(key);
    // Checks both layers, success and presence, before the value is taken out.
    ASSERT_TRUE(got && *got) << name(key);
    EXPECT_EQ(**got, value) << name(key);
  }
  EXPECT_EQ(seen(*reopened, Key::viewerBackgroundRGB), "absent");

  // NaN equals nothing, so it is checked by kind.
  ASSERT_TRUE(reopened->set(Key::inspectorWidth, PrefValue::of_double(std::nan(""))));
  // Read through a new store, so the text form written for NaN has to be parsed back.
  const auto nan = open()->get(Key::inspectorWidth);
  ASSERT_TRUE(nan && *nan && (*nan)->get_if<double>());
  EXPECT_TRUE(std::isnan(*(*nan)->get_if<double>()));
}

// set is stricter than get: an Integer key reads a stored 12.9 as 12, but a double given to set is
// refused, even a whole one such as 8000.
TEST_F(Store, AValueOfTheWrongTypeIsRefusedAndNothingIsWritten) {
  const auto prefs = open();
  // One accepted write first, so there is a file whose content can be compared afterwards.
  ASSERT_TRUE(prefs->set(Key::inspectorWidth, PrefValue::of_double(512)));
  const std::string before = contents(file());
  const struct {
    Key key;
    PrefValue value;
    std::string error;
  } cases[] = {
      {Key::inspectorWidth, PrefValue::of_integer(5), "inspectorWidth is not a Double"},
      {Key::oscPort, PrefValue::of_double(8000), "oscPort is not a Integer"},
      {Key::soundEnabled, PrefValue::of_integer(1), "soundEnabled is not a Bool"},
      {Key::favouriteLooks, PrefValue::of_string("Dusk"), "favouriteLooks is not a StringArray"},
      {Key::midiBindings, PrefValue::of_string("[]"), "midiBindings is not a Data"},
  };
  for (const auto& c : cases) {
    const auto set = prefs->set(c.key, c.value);
    ASSERT_FALSE(set);
    EXPECT_EQ(set.error().text(), c.error);
    EXPECT_TRUE(set.error().is_wrong_type());
  }
  // Compares the bytes of the file, which would also reveal a rewrite with other content for a
  // refused key.
  EXPECT_EQ(contents(file()), before);
  EXPECT_EQ(*prefs->get(Key::inspectorWidth), PrefValue::of_double(512));
}

// Covers an override over a stored value and one for a key with nothing stored. Texts convert by
// the key's type: "9000" to an integer, "NO" to false, "off" unchanged for a String key.
TEST_F(Store, LaunchOverridesAreSeenButNeverWritten) {
  write_file(file(), R"({"mcpPort": 8765, "oscEnabled": true})");
  const std::string before = contents(file());
  const auto prefs = open({{Key::mcpPort, "9000"}, {Key::soundEnabled, "NO"}, {Key::audioSource, "off"},
                           {Key::oscEnabled, "NO"}});
  ASSERT_TRUE(prefs);
  EXPECT_EQ(*prefs->get(Key::mcpPort), PrefValue::of_integer(9000));
  EXPECT_EQ(*prefs->get(Key::soundEnabled), PrefValue::of_bool(false));
  EXPECT_EQ(*prefs->get(Key::audioSource), PrefValue::of_string("off"));
  EXPECT_EQ(*prefs->get(Key::oscEnabled), PrefValue::of_bool(false));
  // Reading through the overrides must not leak them into the file.
  EXPECT_EQ(contents(file()), before);

  // A write goes to the file; for this run the override still holds.
  ASSERT_TRUE(prefs->set(Key::mcpPort, PrefValue::of_integer(1234)));
  // The removal takes the stored true away, yet the override goes on answering false in this
  // store.
  ASSERT_TRUE(prefs->remove(Key::oscEnabled));
  EXPECT_EQ(*prefs->get(Key::mcpPort), PrefValue::of_integer(9000));
  EXPECT_EQ(*prefs->get(Key::oscEnabled), PrefValue::of_bool(false));
  // Opened without overrides, as a later launch would be: it finds the written 1234, and no trace
  // of "NO" for soundEnabled.
  const auto next_run = open();
  EXPECT_EQ(*next_run->get(Key::mcpPort), PrefValue::of_integer(1234));
  EXPECT_EQ(seen(*next_run, Key::oscEnabled), "absent");
  EXPECT_EQ(seen(*next_run, Key::soundEnabled), "absent");
}

// An unreadable value is seen differently by two callers: get reports the error, value_or_default
// gives the default.
TEST_F(Store, AWronglyTypedValueIsReportedKeptAndReadAsItsDefault) {
  write_file(file(), R"({"soundEnabled": {"base64": "AA=="}, "viewerBackgroundRGB": [1], "oscPort": 8001})");
  const auto prefs = open();
  ASSERT_TRUE(prefs);
  EXPECT_EQ(seen(*prefs, Key::soundEnabled), "soundEnabled is not a Bool");
  EXPECT_EQ(seen(*prefs, Key::viewerBackgroundRGB), "viewerBackgroundRGB is not a Integer");
  EXPECT_EQ(value_or_default(*prefs, Key::soundEnabled), PrefValue::of_bool(true));
  EXPECT_EQ(value_or_default(*prefs, Key::viewerBackgroundRGB), PrefValue::of_integer(0));
  // A readable stored value wins over the default, 8001 against 8000.
  EXPECT_EQ(value_or_default(*prefs, Key::oscPort), PrefValue::of_integer(8001));
  // With nothing stored and no default, the result stays empty.
  EXPECT_EQ(value_or_default(*prefs, Key::ndiName), std::nullopt);

  // Writing another key leaves the unreadable values as they were.
  ASSERT_TRUE(prefs->set(Key::sidebarTab, PrefValue::of_string("library")));
  const auto again = open();
  // Saving one key must carry the others over in their raw form, without converting or dropping
  // them.
  EXPECT_EQ(seen(*again, Key::soundEnabled), "soundEnabled is not a Bool");
  EXPECT_EQ(seen(*again, Key::viewerBackgroundRGB), "viewerBackgroundRGB is not a Integer");
  EXPECT_EQ(*again->get(Key::sidebarTab), PrefValue::of_string("library"));
}

// Opening still succeeds on a damaged file: it is renamed, the store starts empty, and standard
// error names both paths.
TEST_F(Store, ADamagedFileIsKeptAsideNeverOverwritten) {
  // Cut-off JSON, two valid documents that are not objects, a string with an invalid UTF-8 byte,
  // and an empty file.
  const std::string damaged[] = {"{\"oscPort\": 8001,", "[1, 2]", "\"text\"", "{\"ndiName\": \"\xFF\"}", ""};
  for (const auto& text : damaged) {
    // Clears the renamed file of the previous round, because the count below expects a single
    // file.
    fs::remove_all(file().parent_path());
    write_file(file(), text);
    ::testing::internal::CaptureStderr();
    const auto prefs = open();
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(prefs) << text;
    EXPECT_EQ(seen(*prefs, Key::oscPort), "absent");

    const auto files = files_in(file().parent_path());
    // The one file is the renamed copy; no replacement appears until something is saved.
    ASSERT_EQ(files.size(), 1u) << text;
    const fs::path aside = files[0];
    EXPECT_TRUE(aside.filename().string().starts_with("studio.quillfen.orvelune.json.corrupt-")) << aside;
    EXPECT_EQ(contents(aside), text);
    EXPECT_NE(said.find("orvelune: preferences: " + file().string() + " is damaged"), std::string::npos) << said;
    EXPECT_NE(said.find(aside.string()), std::string::npos) << said;

    // The next save creates a new file under the old name and leaves the copy alone.
    ASSERT_TRUE(prefs->set(Key::oscPort, PrefValue::of_integer(8002)));
    EXPECT_EQ(contents(aside), text);
    EXPECT_EQ(*open()->get(Key::oscPort), PrefValue::of_integer(8002));
  }
}

// A store that has already loaded good values does not fall back to empty when the file is ruined
// behind it.
TEST_F(Store, AFileDamagedWhileOpenKeepsTheValuesInMemory) {
  const auto prefs = open();
  ASSERT_TRUE(prefs->set(Key::oscPort, PrefValue::of_integer(8001)));
  // Overwrites the file while the store is open; the read that follows has to notice this.
  write_file(file(), "{ garbage");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(*prefs->get(Key::oscPort), PrefValue::of_integer(8001));
  ::testing::internal::GetCapturedStderr();
  // The damaged copy and a good file. A fresh store then finds 8001, so the value from memory was
  // written back although no set was called.
  EXPECT_EQ(files_in(file().parent_path()).size(), 2u);
  EXPECT_EQ(*open()->get(Key::oscPort), PrefValue::of_integer(8001));
}

// Both stores are open from the start, so each must pick up the other's writes from the file.
TEST_F(Store, ChangesByAnotherStoreAreSeenAndKept) {
  const auto first = open();
  const auto second = open();
  ASSERT_TRUE(first->set(Key::oscPort, PrefValue::of_integer(8001)));
  EXPECT_EQ(*second->get(Key::oscPort), PrefValue::of_integer(8001));
  ASSERT_TRUE(second->set(Key::mcpPort, PrefValue::of_integer(8766)));
  // The first store last wrote before mcpPort was added. Saving its old picture of the file would
  // lose 8766, so it has to merge with what is there.
  ASSERT_TRUE(first->set(Key::ndiName, PrefValue::of_string("Deck")));
  const auto third = open();
  EXPECT_EQ(*third->get(Key::oscPort), PrefValue::of_integer(8001));
  EXPECT_EQ(*third->get(Key::mcpPort), PrefValue::of_integer(8766));
  EXPECT_EQ(*third->get(Key::ndiName), PrefValue::of_string("Deck"));
}

// A failed save is no error to the caller: set succeeds, the value stays in memory, and the
// failure goes to standard error.
TEST_F(Store, AFailedSaveKeepsTheValueAndIsRetried) {
  const fs::path file = dir_ / "blocked" / "prefs.json";
  const auto prefs = NativePrefs::open(file);
  ASSERT_TRUE(prefs);
  // Placed after the opening, so the store opens normally and only the save runs into the
  // obstacle.
  write_file(dir_ / "blocked", "");  // a plain file where the folder should be
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(prefs->set(Key::oscPort, PrefValue::of_integer(8001)));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("orvelune: preferences: could not save " + file.string()), std::string::npos) << said;
  EXPECT_EQ(*prefs->get(Key::oscPort), PrefValue::of_integer(8001));

  fs::remove(dir_ / "blocked");
  // Sets another key on purpose: saving it must also write the oscPort value left over from the
  // failed attempt.
  ASSERT_TRUE(prefs->set(Key::mcpPort, PrefValue::of_integer(8766)));
  const auto reopened = NativePrefs::open(file);
  EXPECT_EQ(*reopened->get(Key::oscPort), PrefValue::of_integer(8001));
  EXPECT_EQ(*reopened->get(Key::mcpPort), PrefValue::of_integer(8766));
}

// Unlike damaged content, a path that is not a regular file gives no store at all, and what is
// there stays in place.
TEST_F(Store, AFileThatCannotBeReadFailsTheOpening) {
  fs::create_directories(file());  // a folder in the file's place
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(open());
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("not a regular file"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(file()));
}

using ov_testing::Environment;

// Also fixes the fallback: a relative configuration path is ignored and the folder under the home
// directory is used. Domains with a path separator, a leading dot or no characters give no store.
TEST_F(Store, TheSuiteIsOneFilePerDomainInTheConfigurationFolder) {
  Environment xdg("XDG_CONFIG_HOME");
  Environment home("HOME");
  // Points the home directory into the test folder, so the fallback row writes there and not into
  // the real user's configuration.
  home.set((dir_ / "home").string());
  const struct {
    std::string xdg;
    std::string domain;
    std::optional<fs::path> file;
  } cases[] = {
      {(dir_ / "config").string(), "studio.quillfen.orvelune", dir_ / "config/quillfen/studio.quillfen.orvelune.json"},
      {"relative/config", "studio.quillfen.orvelune", dir_ / "home/.config/quillfen/studio.quillfen.orvelune.json"},
      {(dir_ / "config").string(), "../escape", std::nullopt},
      {(dir_ / "config").string(), ".hidden", std::nullopt},
      {(dir_ / "config").string(), "", std::nullopt},
  };
  for (const auto& c : cases) {
    xdg.set(c.xdg);
    ::testing::internal::CaptureStderr();
    const auto prefs = NativePrefs::suite(c.domain);
    ::testing::internal::GetCapturedStderr();
    // Stops the test when a store is missing or unexpected; the following line then skips the rows
    // that rightly have none.
    ASSERT_EQ(prefs != nullptr, c.file.has_value()) << c.domain;
    if (!prefs) continue;
    EXPECT_EQ(prefs->file(), *c.file);
    ASSERT_TRUE(prefs->set(Key::uiMode, PrefValue::of_string("full")));
    // Opening creates nothing, so a value is set first to make the file appear at the expected
    // path.
    EXPECT_TRUE(fs::exists(*c.file));
  }
}

// Private permissions must come from the store itself, both for a new file and when it replaces
// one that others could read.
TEST_F(Store, OnlyTheUserCanReadThePreferencesWhateverTheUmask) {
  const auto mode_of = [](const fs::path& path) {
    struct stat info {};
    // A non-fatal check, because the fatal ones return without a value and cannot be used in a
    // lambda that gives a result.
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    // Drops the file type bits, leaving the permissions to compare.
    return info.st_mode & 07777;
  };
  // With the mask cleared, nothing but the store's own choice can narrow the permissions. The mask
  // belongs to the whole process.
  const mode_t old_mask = ::umask(0);
  auto prefs = open();
  // Results are collected in variables up to the restoring of the mask; a fatal check in between
  // would return early and leave it at zero for later tests.
  const bool saved = prefs && prefs->set(Key::soundEnabled, PrefValue::of_bool(true));
  // An earlier, readable file is replaced by a private one.
  fs::permissions(file(), static_cast<fs::perms>(0644));
  // The value differs from the one saved before, so there is a real change to write.
  const bool saved_again = saved && prefs->set(Key::soundEnabled, PrefValue::of_bool(false));
  ::umask(old_mask);
  ASSERT_TRUE(saved_again);
  // The folder needs the execute bit to be entered, the file does not: 0700 against 0600.
  EXPECT_EQ(mode_of(file().parent_path()), 0700u);
  EXPECT_EQ(mode_of(file()), 0600u);
}

}  // namespace
}  // namespace ov_prefs
