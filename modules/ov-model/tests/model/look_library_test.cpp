// The look library: applying looks, the user looks folder that the editor
// plug-ins share (saving, renaming, duplicating, deleting), single look files
// exported and imported, and the recent and favourite lists.
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "model_fixture.h"
#include "orvelune/look_json.h"

namespace ov_model::testing {
namespace {

namespace fs = std::filesystem;
namespace general = intent::general;
using prefs::Key;
using prefs::StringArray;

// Drives the look library through intents against a real folder and checks that the model's list,
// the files on disk and the status or problem text agree. Saving writes a file, lists the look and
// makes it current, so later steps refer to it through current(). Ids carry their origin as a
// prefix (builtin:, user: or look-file:) and a user look's id contains its name, which is why a
// rename has to reach every stored reference. Files a test wants listed must exist before make(),
// while those written afterwards are on disk but unknown to the library.
std::string read_text(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class LookLibraryTest : public ModelTest {
 protected:
  void general_intent(ExtensionIntent intent) { model->dispatch(intent::General{std::move(intent)}); }
  void save(std::string name) { general_intent(general::SaveLook{std::move(name)}); }
  fs::path looks_folder() const { return paths().looks; }
  // Keeps the library's own order, so tests can see where a saved look was placed.
  std::vector<std::string> user_looks() const {
    std::vector<std::string> names;
    for (const auto& look : model->looks)
      if (look.is_user) names.push_back(look.name);
    return names;
  }
  // With the error code, a missing folder gives an empty list instead of an exception. Directory
  // order is unspecified, hence the sort.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(looks_folder(), ec)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The library's entry at look_index. While a look file is applied this is the look beneath it,
  // and model->look() gives the file's look instead.
  const looks::Look& current() const { return model->looks[model->look_index]; }
  void write_file(const fs::path& path, const std::string& text) const {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  double working(std::string_view key) const { return model->values[index(find(key))]; }
};

TEST_F(LookLibraryTest, SavingOverAnUnreadableFileTakesItsNoteAway) {
  // The files have to be there before make(), which reads the folder. A lone brace is not valid
  // JSON, so both end up among the skipped looks.
  fs::create_directories(looks_folder());
  for (const char* name : {"Broken.json", "Other.json"}) std::ofstream(looks_folder() / name) << "{";
  ::testing::internal::CaptureStderr();
  make();
  ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(model->skipped_looks.size(), 2u);
  save("Broken");
  EXPECT_EQ(user_looks(), (std::vector<std::string>{"Broken"}));
  ASSERT_EQ(model->skipped_looks.size(), 1u);
  EXPECT_EQ(model->skipped_looks[0].file, "Other.json");
}

TEST_F(LookLibraryTest, ASavedLookIsTheFileTheEngineReadsBack) {
  make();
  // 0.3125 is 5/16 and exact in single precision, so it survives the way through the engine's
  // parameters and compares equal afterwards.
  model->dispatch(intent::EditParameter{0.3125, find("noise")});
  model->dispatch(intent::EditParameter{4.25, find("degaussAt")});  // fired: not part of a look
  model->dispatch(intent::SetMacro{1, 0.4, std::nullopt});
  save("Dusk/Dawn");

  // The slash cannot stay in a file name and becomes a dash in the file and in the list, while the
  // status repeats the name as typed.
  EXPECT_EQ(files(), std::vector<std::string>{"Dusk-Dawn.json"});
  EXPECT_EQ(user_looks(), std::vector<std::string>{"Dusk-Dawn"});
  EXPECT_EQ(current().name, "Dusk-Dawn");
  EXPECT_EQ(model->status.status, "Saved look Dusk/Dawn");
  // The macro set before saving is part of the saved values now, so its amount has to return to
  // zero or it would count twice.
  EXPECT_EQ(model->macros, MacroAmounts{});
  EXPECT_FALSE(model->is_look_dirty());

  // What the plug-ins load from the folder is exactly what was saved.
  orvelune::CRTParameters read;
  ASSERT_TRUE(orvelune::fromJson(read_text(looks_folder() / "Dusk-Dawn.json"), read).ok());
  EXPECT_EQ(bank_of(read), current().values);
  EXPECT_EQ(current().values, model->without_triggers(model->values));
  EXPECT_EQ(current().values[index(find("degaussAt"))], -1.0);
  EXPECT_EQ(current().values[index(find("noise"))], working("noise"));

  // And the next start lists it under its file's name.
  const Bank saved = current().values;
  // The first model is destroyed before the second starts, so the look can come only from the
  // file.
  model.reset();
  make();
  ASSERT_EQ(user_looks(), std::vector<std::string>{"Dusk-Dawn"});
  EXPECT_EQ(model->looks.back().values, saved);
}

TEST_F(LookLibraryTest, BlankNamesAreRefusedAndNothingIsWritten) {
  make();
  // The last name is built with its length of 3, because a plain literal would end at the zero
  // byte and become "a".
  for (const std::string& name : std::vector<std::string>{"", "   ", "\t\n", std::string("a\0b", 3)}) {
    // Cleared on each round, so a message left by the name before cannot satisfy the check.
    model->status.problem.reset();
    save(name);
    ASSERT_TRUE(model->status.problem) << name;
    EXPECT_TRUE(model->status.problem->starts_with("Could not save the look: ")) << *model->status.problem;
  }
  EXPECT_EQ(model->status.problem, "Could not save the look: the name holds a character a file name cannot");
  save(" ");
  EXPECT_EQ(model->status.problem, "Could not save the look: the name is empty");
  // Names are checked before anything touches the disk, so a refused save does not even create the
  // folder.
  EXPECT_FALSE(fs::exists(looks_folder()));
  EXPECT_FALSE(fs::exists(folder / "Looks.json"));
  EXPECT_TRUE(user_looks().empty());
}

// Names that would make a file the library never lists, or none at all.
TEST_F(LookLibraryTest, NamesNoLookFileCanHoldAreRefusedWithTheirReason) {
  make();
  // The name " .. " shows that the surrounding spaces are trimmed before the check for dots.
  const struct {
    std::string name;
    std::string reason;
  } cases[] = {
      {"Dusk\nNeon", "the name holds a character a file name cannot"},
      {"Dusk\x7F", "the name holds a character a file name cannot"},
      {".", "the name can't be . or .."},
      {" .. ", "the name can't be . or .."},
      {std::string(300, 'n'), "the name is too long"},
  };
  for (const auto& c : cases) {
    model->status.problem.reset();
    save(c.name);
    EXPECT_EQ(model->status.problem, "Could not save the look: " + c.reason) << c.name;
  }
  EXPECT_FALSE(fs::exists(looks_folder()));
  EXPECT_TRUE(user_looks().empty());
  // The longest name whose file and its working copy a folder takes still saves.
  save(std::string(213, 'n'));
  // With .json, 212 characters make 217, which leaves 38 of the usual limit of 255 for what the
  // working copy's name adds. One character more is refused.
  EXPECT_EQ(model->status.problem, "Could not save the look: the name is too long");
  save(std::string(212, 'n'));
  EXPECT_EQ(user_looks(), std::vector<std::string>{std::string(212, 'n')});
}

TEST_F(LookLibraryTest, SavingUnderAnotherLetterCaseReplacesThatLook) {
  make();
  save("Dusk");
  save("Neon");
  model->dispatch(intent::EditParameter{0.5, find("noise")});
  save("dusk");
  // The replaced look leaves its place and the new one goes to the end, so the list no longer
  // starts with it.
  EXPECT_EQ(user_looks(), (std::vector<std::string>{"Neon", "dusk"}));
  EXPECT_EQ(current().name, "dusk");
  // The look takes the new spelling, but the existing file is reused under its old one. Writing
  // dusk.json instead could leave two files for one look where the file system tells letter case
  // apart.
  EXPECT_EQ(current().path, looks_folder() / "Dusk.json");
  EXPECT_EQ(files(), (std::vector<std::string>{"Dusk.json", "Neon.json"}));
}

TEST_F(LookLibraryTest, SaveFailuresChangeNothing) {
  make();
  write_file(looks_folder().parent_path() / "blocker", "");
  // The path is changed after make(), so the start succeeds and the save is the first to meet the
  // obstacle.
  model->state.paths.looks = folder / "blocker" / "Looks";  // a file where the folder should be
  const std::size_t count = model->looks.size();
  save("Grit");
  ASSERT_TRUE(model->status.problem);
  EXPECT_TRUE(model->status.problem->starts_with("Could not save the look: Not a directory")) << *model->status.problem;
  EXPECT_EQ(model->looks.size(), count);
}

TEST_F(LookLibraryTest, TheLooksFolderIsMadeForTheUserAloneWhateverTheUmask) {
  make();
  model->state.paths.looks = folder / "Support" / "Orvelune" / "Looks";
  // With a mask of 0 the mode the code asks for reaches the disk unfiltered, whereas a usual mask
  // of 022 would hide a request that is too wide. The mask belongs to the whole process, so it is
  // put back right after the save.
  const mode_t old_mask = ::umask(0);
  save("Grit");
  ::umask(old_mask);
  ASSERT_FALSE(model->status.problem) << *model->status.problem;
  // The parents are checked too, since a plain recursive create would give them the default mode.
  for (const fs::path& made : {folder / "Support", folder / "Support" / "Orvelune", model->state.paths.looks}) {
    struct stat info {};
    ASSERT_EQ(::stat(made.c_str(), &info), 0) << made;
    // 07777 keeps the permission, set-id and sticky bits and drops the file type, which st_mode
    // also holds.
    EXPECT_EQ(info.st_mode & 07777, 0700u) << made;
  }
}

TEST_F(LookLibraryTest, DuplicatesTakeTheFirstFreeCopyName) {
  make();
  save("Grit");
  const std::string grit = current().id;
  // Takes the first copy name, so the duplicate has to go on to number 2.
  save("Grit copy");
  general_intent(general::DuplicateLook{grit});
  EXPECT_EQ(model->status.status, "Duplicated look as Grit copy 2");
  EXPECT_EQ(current().name, "Grit copy");  // the current look stays

  // A file the library has not read counts as taken too.
  write_file(looks_folder() / "Mist copy.json", "{");
  save("Mist");
  general_intent(general::DuplicateLook{current().id});
  EXPECT_EQ(model->looks.back().name, "Mist copy 2");
  EXPECT_TRUE(fs::exists(looks_folder() / "Mist copy 2.json"));
  EXPECT_EQ(read_text(looks_folder() / "Mist copy.json"), "{");

  // Duplicating a built-in look adds nothing to the list.
  const std::size_t count = model->looks.size();
  general_intent(general::DuplicateLook{"builtin:Clean Slate"});
  EXPECT_EQ(model->looks.size(), count);
}

TEST_F(LookLibraryTest, RenamingMovesTheFileAndEveryReferenceFollows) {
  make();
  save("Grit");
  const std::string old_id = current().id;
  model->dispatch(intent::General{general::ToggleFavourite{old_id}});
  model->dispatch(intent::ChooseLook{"Grit"});
  session::Cue cue;
  cue.id = session::Id::fresh();
  cue.name = "Pad";
  cue.look_id = old_id;
  // The id is now held in three places outside the library: the favourites, the recent looks and
  // this cue. Each must follow the rename or it would point at a look that is gone.
  model->state.session.cues = std::vector<session::Cue>{cue};

  // The spaces around the name are trimmed and the slash becomes a dash, as when saving.
  const Changes changed = model->dispatch(intent::General{general::RenameLook{old_id, "  Grit/Two "}});
  EXPECT_EQ(current().name, "Grit-Two");
  EXPECT_EQ(model->status.status, "Renamed look to Grit-Two");
  EXPECT_EQ(files(), std::vector<std::string>{"Grit-Two.json"});
  EXPECT_EQ(model->recent_looks.front(), "user:Grit-Two");
  EXPECT_EQ(*model->state.layout.at(Key::favouriteLooks).get_if<StringArray>(), StringArray{"user:Grit-Two"});
  EXPECT_EQ((*model->state.session.cues)[0].look_id, "user:Grit-Two");
  // Both flags are expected, as the rename touches a cue of the session as well as the library.
  EXPECT_TRUE(changed & changes::PERFORMANCE);
  EXPECT_TRUE(changed & changes::LIBRARY);
}

TEST_F(LookLibraryTest, RenamingNeverTakesAnotherLooksName) {
  make();
  save("Grit");
  save("Neon");
  const std::string neon = current().id;
  // Names collide whatever their letter case, so "grit" is refused because of Grit.
  general_intent(general::RenameLook{neon, "grit"});
  EXPECT_EQ(model->status.problem, "A look named grit already exists");
  // Written after the start, so the list does not know it. The name is still taken, which means a
  // rename must look at the disk as well as at the list.
  write_file(looks_folder() / "Haze.json", "kept");
  general_intent(general::RenameLook{neon, "Haze"});
  EXPECT_EQ(model->status.problem, "A look named Haze already exists");

  // Only the letter case changes: allowed, but a file of that spelling the
  // library has not read is never replaced.
  write_file(looks_folder() / "NEON.json", "kept");
  model->status.problem.reset();
  general_intent(general::RenameLook{neon, "NEON"});
  EXPECT_EQ(model->status.problem, "A look named NEON already exists");
  EXPECT_EQ(read_text(looks_folder() / "NEON.json"), "kept");
  EXPECT_EQ(current().name, "Neon");
  fs::remove(looks_folder() / "NEON.json");
  general_intent(general::RenameLook{neon, "NEON"});
  EXPECT_EQ(current().name, "NEON");
  EXPECT_TRUE(fs::exists(looks_folder() / "NEON.json"));
  EXPECT_FALSE(fs::exists(looks_folder() / "Neon.json"));

  // An unknown id and a blank name are passed over quietly, leaving the last status as it was.
  const std::string before = *model->status.status;
  general_intent(general::RenameLook{"user:Nobody", "X"});
  general_intent(general::RenameLook{current().id, "   "});
  EXPECT_EQ(model->status.status, before);
}

TEST_F(LookLibraryTest, DeletingTheCurrentLookFallsBackToTheFirst) {
  make();
  save("Grit");
  const std::string grit = current().id;
  save("Neon");
  // The deleted look stands before the current one, so the index has to move down with it. Left
  // alone, it would point past Neon.
  general_intent(general::DeleteLook{grit});
  EXPECT_EQ(current().name, "Neon");
  EXPECT_EQ(files(), std::vector<std::string>{"Neon.json"});
  general_intent(general::DeleteLook{current().id});
  EXPECT_EQ(model->look_index, 0u);
  EXPECT_TRUE(files().empty());
  general_intent(general::DeleteLook{"builtin:Clean Slate"});
  EXPECT_TRUE(looks::index_named(model->looks, "Clean Slate"));
}

TEST_F(LookLibraryTest, RecentLooksKeepTheNewestEightWithoutRepeats) {
  make();
  // Ten looks are applied and eight are kept, so indices 9 down to 2 remain, newest first.
  for (std::size_t i = 0; i < 10; ++i) general_intent(general::ApplyLookById{model->looks[i].id});
  ASSERT_EQ(model->recent_looks.size(), 8u);
  EXPECT_EQ(model->recent_looks.front(), model->looks[9].id);
  EXPECT_EQ(model->recent_looks.back(), model->looks[2].id);
  // This look is in the list already, so it moves to the front and pushes nothing out.
  general_intent(general::ApplyLookById{model->looks[5].id});
  EXPECT_EQ(model->recent_looks.front(), model->looks[5].id);
  EXPECT_EQ(model->recent_looks.size(), 8u);
  EXPECT_EQ(*prefs->values.at(Key::recentLooks).get_if<StringArray>(), model->recent_looks);

  // Applied without remembering: the list stays.
  const auto recent = model->recent_looks;
  // Look 1 had dropped out of the list, so remembering it here would show as a change.
  model->dispatch(intent::PickLook{model->looks[1].name});
  general_intent(general::RevertLook{});
  EXPECT_EQ(model->recent_looks, recent);
  EXPECT_EQ(model->look_index, 1u);
  model->dispatch(intent::ChooseLook{"no such look"});
  EXPECT_EQ(model->status.problem, "unknown preset 'no such look'");
}

TEST_F(LookLibraryTest, StepsWrapAroundTheLibrary) {
  make();
  const std::size_t n = model->looks.size();
  model->dispatch(intent::PickLook{model->looks[0].name});
  general_intent(general::StepLook{-1});
  EXPECT_EQ(model->look_index, n - 1);
  // From n - 1, a step of n + 1 reaches 2n, which wraps to 0. Steps longer than the whole library
  // must wrap too.
  general_intent(general::StepLook{static_cast<std::int32_t>(n + 1)});
  EXPECT_EQ(model->look_index, 0u);
}

// A look file becomes the current look under its file's name, over the
// library's look (whose place stays): what it applied is what counts as
// changed, undo and redo bring it back and take it away, and choosing or
// saving a look of the library lets it go.
TEST_F(LookLibraryTest, ALookFileIsTheCurrentLookUnderItsFilesName) {
  make();
  const std::string library_name = current().name;
  const std::string json = R"({"schema": 1, "noise": 0.4})";
  // One row of the sequence. Each step acts on the state left by the one before, so rows cannot be
  // reordered or run alone.
  struct Step {
    const char* what;
    std::function<void()> act;
    std::string name;
    bool file;  // a look file is current
    bool dirty;
  };
  // Two loads and one edit make three undo steps, which the three undos take back in turn. The
  // unreadable file in between adds none, or the undos would stop one short.
  const Step steps[] = {
      {"a file", [&] { model->dispatch(intent::ApplyLookJson{json, "a.json"}); }, "a.json", true, false},
      {"the same file again", [&] { model->dispatch(intent::ApplyLookJson{json, "a.json"}); }, "a.json", true, false},
      {"an edit", [&] { model->dispatch(intent::EditParameter{0.125, find("noise")}); }, "a.json", true, true},
      {"a file that cannot be read", [&] { model->dispatch(intent::ApplyLookJson{"{", "b.json"}); }, "a.json", true,
       true},
      {"undo the edit", [&] { model->dispatch(intent::Undo{}); }, "a.json", true, false},
      {"undo the second load", [&] { model->dispatch(intent::Undo{}); }, "a.json", true, false},
      {"undo the first load", [&] { model->dispatch(intent::Undo{}); }, library_name, false, false},
      {"redo it", [&] { model->dispatch(intent::Redo{}); }, "a.json", true, false},
      {"a library look", [&] { model->dispatch(intent::PickLook{"Clean Slate"}); }, "Clean Slate", false, false},
      {"a file over it", [&] { model->dispatch(intent::ApplyLookJson{json, "c.json"}); }, "c.json", true, false},
      {"saved to the library", [&] { save("Kept"); }, "Kept", false, false},
  };
  // Follows the library's place and is updated only while no look file is current, so it holds the
  // index that must stay put under a file.
  std::size_t library_look = model->look_index;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    if (!step.file) library_look = model->look_index;
    EXPECT_EQ(model->look().name, step.name);
    EXPECT_EQ(model->look().id.starts_with("look-file:"), step.file) << model->look().id;
    EXPECT_EQ(model->is_look_dirty(), step.dirty);
    if (step.file) {
      EXPECT_EQ(model->look_index, library_look) << "the library's look keeps its place";
    }
  }
  EXPECT_EQ(model->status.status, "Saved look Kept");
}

TEST_F(LookLibraryTest, TwoLoadsOfOneFileAreTwoStepsAndTwoLooks) {
  make();
  const std::string json = R"({"schema": 1, "noise": 0.4})";
  model->dispatch(intent::ApplyLookJson{json, "a.json"});
  // Both loads have the same name and contents, so the id is what tells the two looks apart.
  const std::string first = model->look().id;
  model->dispatch(intent::ApplyLookJson{json, "a.json"});
  EXPECT_EQ(model->undo.undo_steps.size(), 2u);
  EXPECT_NE(model->look().id, first);
  // As a float 0.4 is about 0.400000006, so comparing with the double 0.4 would fail.
  EXPECT_EQ(working("noise"), 0.4f);  // the engine keeps looks in single precision
  EXPECT_EQ(model->status.status, "Applied look · a.json");
  model->dispatch(intent::ApplyLookJson{"{", "b.json"});
  ASSERT_TRUE(model->status.problem);
  EXPECT_TRUE(model->status.problem->starts_with("Could not apply b.json: "));
}

TEST_F(LookLibraryTest, ExportAndImportOfSingleLookFiles) {
  make();
  model->dispatch(intent::EditParameter{0.375, find("noise")});
  const fs::path exported = folder / "out" / "mine.json";
  fs::create_directories(exported.parent_path());
  general_intent(general::ExportLook{exported});
  EXPECT_EQ(model->status.status, "Exported look · mine.json");
  // The exported text is exactly what the engine writes for the working values, with the triggers
  // taken out.
  EXPECT_EQ(read_text(exported), *shared_core()->look_json(model->without_triggers(model->values)));
  // Export does not create missing folders, unlike saving to the library.
  general_intent(general::ExportLook{folder / "missing" / "x.json"});
  EXPECT_EQ(model->status.problem, "Could not export the look: No such file or directory (os error 2)");

  // Another look is applied first, so that 0.375 can come only from the imported file.
  model->dispatch(intent::PickLook{"Clean Slate"});
  general_intent(general::ImportLook{exported});
  EXPECT_EQ(working("noise"), 0.375);
  EXPECT_EQ(model->status.status, "Applied look · mine.json");
  EXPECT_EQ(model->look().name, "mine.json");
}

TEST_F(LookLibraryTest, ImportRefusesWhatIsNotASmallTextFile) {
  make();
  const fs::path big = folder / "big.json";
  std::ofstream(big).close();
  fs::resize_file(big, 4 * 1024 * 1024 + 1);  // sparse: refused by its size, never read
  const fs::path pipe = folder / "pipe.json";
  // Opening a pipe for reading waits for a writer, and none exists here. The file's kind must be
  // checked before that, or the test would hang.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const fs::path binary = folder / "binary.json";
  // The byte 0xFF occurs nowhere in valid UTF-8. The brace after it is not a hex digit, so the
  // escape ends there.
  write_file(binary, "{\"schema\": 1, \"noise\": \xff}");
  // /dev/zero reports no size and yields data without end, so the size limit alone would not stop
  // it.
  const struct {
    fs::path path;
    std::string problem;
  } cases[] = {
      {big, "Could not apply big.json: the file is larger than 4 MB, too large for a look"},
      {pipe, "Could not apply pipe.json: Not a regular file"},
      {folder, "Could not apply " + folder.filename().string() + ": Is a directory (os error 21)"},
      {"/dev/zero", "Could not apply zero: Not a regular file"},
      {binary, "Could not apply binary.json: the file is not UTF-8 text"},
      {folder / "absent.json", "Could not apply absent.json: No such file or directory (os error 2)"},
  };
  const Bank before = model->values;
  for (const auto& c : cases) {
    general_intent(general::ImportLook{c.path});
    EXPECT_EQ(model->status.problem, c.problem);
  }
  EXPECT_EQ(model->values, before);
}

TEST_F(LookLibraryTest, VariationOfSeedZeroRestoresTheLookButKeepsItsStrength) {
  make();
  for (const char* key : {"noise", "intensity", "lookAmount"}) model->dispatch(intent::EditParameter{0.125, find(key)});
  // Subtracting from 1 flips the switch, so the kept value is sure to differ from the one before.
  model->dispatch(intent::EditParameter{1 - working("flatScreen"), find("flatScreen")});
  // The macro is set after the edits, because an edit of a working value would fold it into the
  // controls and clear it.
  model->dispatch(intent::SetMacro{2, 0.5, std::nullopt});
  const Bank kept = model->base_values;
  general_intent(general::ApplyVariation{0});
  const Bank& look = current().values;
  // These three keep the edited values, while noise below returns to the look's own.
  for (const char* key : {"intensity", "lookAmount", "flatScreen"})
    EXPECT_EQ(model->base_values[index(find(key))], kept[index(find(key))]) << key;
  EXPECT_EQ(model->base_values[index(find("noise"))], look[index(find("noise"))]);
  EXPECT_EQ(model->macros[2], 0.5);

  general_intent(general::ApplyVariation{7});  // the test engine cannot mutate
  EXPECT_EQ(model->status.problem, "not available");
}

TEST_F(LookLibraryTest, FavouritesAndPinnedControlsToggle) {
  make();
  // The id is matched whatever its letter case and stored in the library's spelling, so the exact
  // id further down removes it. An id the library does not know is kept as given.
  general_intent(general::ToggleFavourite{"builtin:clean slate"});
  general_intent(general::ToggleFavourite{"user:Nobody"});
  const auto favourites = [&] { return *model->state.layout.at(Key::favouriteLooks).get_if<StringArray>(); };
  EXPECT_EQ(favourites(), (StringArray{"builtin:Clean Slate", "user:Nobody"}));
  general_intent(general::ToggleFavourite{"builtin:Clean Slate"});
  EXPECT_EQ(favourites(), StringArray{"user:Nobody"});

  // Noise is toggled twice and drops out again, and the other two stay in the order they were
  // pinned.
  for (const char* key : {"noise", "bloom", "noise", "enhance"}) general_intent(general::TogglePinnedControl{key});
  EXPECT_EQ(*model->state.layout.at(Key::pinnedControls).get_if<StringArray>(), (StringArray{"bloom", "enhance"}));
}

TEST_F(LookLibraryTest, SessionLooksGiveTheirValuesWithTheirMacros) {
  make();
  session::Cue stored;
  stored.id = session::Id::fresh();
  stored.look_id = "builtin:Living Room TV";
  stored.look_only = true;
  session::Cue own = stored;
  own.id = session::Id::fresh();
  own.look_only.reset();
  own.parameters = {{"noise", 0.25}};
  // The macro key is read from the schema, so the cue is sure to name a macro that exists.
  own.macros = {{shared_core()->schema().macros[0].key, 0.5}};
  model->state.session.cues = std::vector<session::Cue>{stored, own};
  // The start leaves Living Room TV current, the look this cue names, so its stored values are
  // what is expected.
  EXPECT_EQ(model->saved_look_values(stored.id), current().values);
  // cue_state gives the base values and the macros apart, while saved_look_values gives them
  // combined. Applying one to the other by hand must lead to the same bank.
  const auto shown = model->cue_state(own);
  Bank expected{};
  shared_core()->apply_macros_into(shown.macros, shown.values, expected);
  EXPECT_NE(shown.macros, MacroAmounts{});
  EXPECT_EQ(model->saved_look_values(own.id), expected);
  EXPECT_FALSE(model->saved_look_values(session::Id::fresh()));
}

TEST_F(LookLibraryTest, ResetToTheDefaultLookAppliesOrvelune) {
  make();
  model->dispatch(intent::EditParameter{0.5, find("noise")});
  model->dispatch(intent::ResetToDefaultLook{});
  EXPECT_EQ(current().name, "Orvelune");
  EXPECT_EQ(model->values, current().values);
  // The edit had recorded a step, so the reset empties the undo list and cannot itself be undone.
  EXPECT_TRUE(model->undo.undo_steps.empty());
}

}  // namespace
}  // namespace ov_model::testing
