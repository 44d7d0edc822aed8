// Saving, opening and restoring the working session, and its recovery copy.
#include <fstream>

#include "model_fixture.h"
#include "ov_model/model/session_files.h"
#include "ov_model/recovery_writer/earlier_runs.h"

namespace ov_model::testing {
namespace {

namespace general = intent::general;

// Sends intents to a model built by make() and then checks the files on disk, the status and
// problem texts, and flags such as session_dirty. An edit makes the work unsaved, a tick hands a
// copy to the writer thread, and a later tick collects the result, so the tests wait for the
// writer between the two or use FlushRecovery, whose effect they check at once. A restart is
// played by model.reset() followed by make(): the files stay, and the new model finds what the
// last one left. The failure cases expect the current work to be kept.
class SessionFilesTest : public ModelTest {
 protected:
  void general_intent(ExtensionIntent intent) { model->dispatch(intent::General{std::move(intent)}); }
  // Changes one parameter as one undo step, so a single Undo brings back the state before it and
  // the value of noise tells which work is loaded.
  void edit(double noise) { model->dispatch(intent::EditParameter{noise, find("noise")}); }
  // The writer thread's copy, collected as the service tick would; late
  // enough for the half-minute copy too.
  void autosave() {
    // 31 seconds passes both the short delay after an edit and the half minute. The first tick
    // starts the copy, and only the tick after the wait can collect a finished one.
    clock->advance(31);
    general_intent(general::Tick{});
    // A fatal assertion leaves only this helper, not the test that called it, and it needs the
    // helper to return void.
    ASSERT_TRUE(model->state.recovery->wait_until_idle());
    general_intent(general::Tick{});
  }
  std::filesystem::path recovery() const { return paths().recovery; }
  bool exists(const std::filesystem::path& path) const { return std::filesystem::exists(path); }
  // Looks on disk by path and not in the model, so it can back up what recovery_pending says.
  std::optional<std::filesystem::path> waiting() const { return recovery_writer::waiting_recovery(recovery()); }
};

TEST_F(SessionFilesTest, ASessionSavedReopenedAndSavedAgainIsTheSameBytes) {
  make();
  // 0.375 is 3/8 and is held exactly in binary, but the lane below also carries 0.2 and 0.4, which
  // are not. Equal bytes at the end therefore show that such numbers survive being written, read
  // and written again.
  edit(0.375);
  model->dispatch(intent::SetMacro{3, -0.25, std::nullopt});
  general_intent(general::AddCue{"Opening"});
  // Set straight on the model with no intent. The save has to pick these values up from there, as
  // the check of bpm after reopening shows.
  model->perform.bpm = 97.5;
  model->perform.launch = perform_controller::Launch::Beat;
  ov_host::render::Performance moves;
  moves.lanes.push_back({"p:noise", "Noise", {{{{1, 0.2}, {2, 0.4}}, {}, false}}, ov_host::render::LaneKind::Parameter,
                         static_cast<std::uint32_t>(index(find("noise"))), 0, 1, false, false});
  // The model shares the performance as const, so the lanes have to be complete before it is
  // handed over.
  model->performance = std::make_shared<const ov_host::render::Performance>(std::move(moves));

  const auto file = folder / "Set" / "first.orvelune";
  // A save does not create missing folders (AFailedSaveKeepsTheWorkUnsavedAndItsCopyDue relies on
  // that), so this one has to exist first.
  std::filesystem::create_directories(file.parent_path());
  general_intent(general::SaveSession{file.string()});
  ASSERT_EQ(model->status.problem, std::nullopt);
  EXPECT_EQ(model->status.status, "Saved session first.orvelune");
  // Read now because the second save goes to the same file and replaces these bytes.
  const std::string saved = contents(file);

  model.reset();
  make();
  general_intent(general::OpenSession{file.string()});
  ASSERT_EQ(model->status.problem, std::nullopt);
  EXPECT_EQ(model->status.status, "Opened first.orvelune");
  EXPECT_FALSE(model->state.session_dirty);
  EXPECT_EQ(model->perform.bpm, 97.5);
  ASSERT_EQ(model->performance->lanes.size(), 1u);
  general_intent(general::SaveSession{file.string()});
  EXPECT_EQ(contents(file), saved);
  EXPECT_EQ(model->state.recent_sessions.front(), file.string());
}

TEST_F(SessionFilesTest, AnUnusableSessionKeepsTheCurrentWork) {
  make();
  edit(0.625);
  // A copy, since a reference would follow the model and always compare equal.
  const Bank before = model->base_values;

  general_intent(general::OpenSession{(folder / "absent.orvelune").string()});
  EXPECT_EQ(model->status.problem, "Couldn't open the session: No such file or directory (os error 2)");

  // Starts from a valid snapshot, so the two absent files are the only reason for refusal. Both
  // are named in one message, the picture before the sound.
  session::Session document = ov_model::model::session_snapshot(*model, std::nullopt);
  document.media = session::Asset::create(folder / "gone.mov", std::nullopt);
  document.audio = session::Asset::create(folder / "gone.wav", std::nullopt);
  document.audio_source = "file";
  EXPECT_FALSE(ov_model::model::restore_session(*model, document, std::nullopt));
  EXPECT_EQ(model->status.problem, "Missing media, audio. Use Open Session to locate the files. The current work was kept.");
  EXPECT_EQ(model->base_values, before);
  // The document came from this model and holds the same parameter values, so the media still
  // being unset is what shows that nothing was taken over.
  EXPECT_EQ(model->state.session.media, std::nullopt);
}

// The picture shows why a session did not open; standard error hears of it
// in one line too, whatever the reason.
TEST_F(SessionFilesTest, ASessionThatCannotBeOpenedIsSaidOnStandardError) {
  make();
  const auto saved = folder / "saved.orvelune";
  general_intent(general::SaveSession{saved.string()});
  ASSERT_EQ(model->status.problem, std::nullopt);
  const std::string whole = contents(saved);
  // Changes the first match in the saved text. If the spelling in the file ever changes, the check
  // on the position fails here; without it a case would go on with an unchanged, valid session.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = whole;
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  };
  // Puts a media entry in front of lookID and writes that key again after it, so the rest of the
  // document stays valid and only the absent file can stop it.
  const auto missing_media = replaced("\"lookID\"", "\"media\": {\"path\": \"" + (folder / "gone.mov").string() +
                                                     "\", \"relativePath\": \"gone.mov\"},\n  \"lookID\"");
  // Three cases fail while the document is read; the last is read in full and fails when its media
  // is looked for. The different beginnings keep those two stages apart. Version 4 is one above
  // the 3 that was just saved.
  const struct {
    const char* name;
    std::string text;
    const char* problem;  // how the problem text begins
  } cases[] = {
      {"truncated", whole.substr(0, whole.size() / 2), "Couldn't open the session: "},
      {"empty", "", "Couldn't open the session: "},
      {"newer", replaced("\"version\" : 3", "\"version\" : 4"), "Couldn't open the session: "},
      {"missing media", missing_media, "Missing media. "},
  };
  for (const auto& [name, text, problem] : cases) {
    SCOPED_TRACE(name);
    const auto file = folder / (std::string(name) + ".orvelune");
    // Binary mode keeps the bytes as given. The unnamed stream closes at the end of this
    // statement, so the file is complete before it is opened as a session.
    std::ofstream(file, std::ios::binary) << text;
    ::testing::internal::CaptureStderr();
    general_intent(general::OpenSession{file.string()});
    // Fetched before the fatal assertion below. If the test returned with the capture still
    // running, the next capture in the same process would fail.
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(model->status.problem);
    EXPECT_TRUE(model->status.problem->starts_with(problem)) << *model->status.problem;
    // Compares the whole output, so a second line or a shortened path fails as well.
    EXPECT_EQ(said, "orvelune: session: " + file.string() + ": " + *model->status.problem + "\n");
  }
  // An opened session says nothing.
  ::testing::internal::CaptureStderr();
  general_intent(general::OpenSession{saved.string()});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // The last case left a problem text behind, so this also shows that a successful open clears it.
  EXPECT_EQ(model->status.problem, std::nullopt);
}

TEST_F(SessionFilesTest, TheHostChecksEveryFileBeforeTheWorkIsReplaced) {
  make();
  edit(0.625);
  const Bank before = model->base_values;
  // One byte is enough: the files exist, so the search for missing files passes and the host's own
  // check is reached.
  for (const char* name : {"clip.mov", "song.wav"}) std::ofstream(folder / name) << "x";
  struct Case {
    bool media;
    // The bool is false for the picture file and true for the song.
    std::vector<std::pair<std::filesystem::path, bool>> checked;  // up to the first refusal
    std::string refusal;  // the host's
    std::string problem;
  };
  const std::string kept = "The current work was kept.";
  // The first case has both files but expects only the clip to be checked, since a refusal ends
  // the checking. The second has no picture, so the song is the one refused. A refusal without a
  // full stop gets one, while the sentence that already ends in one does not get another.
  for (const Case& c :
       {Case{true, {{folder / "clip.mov", false}}, "unplayable", "Couldn't read a session asset: unplayable. " + kept},
        Case{false, {{folder / "song.wav", true}}, "unplayable", "Couldn't read a session asset: unplayable. " + kept},
        Case{true, {{folder / "clip.mov", false}}, "This file contains no readable image.",
             "Couldn't read a session asset: This file contains no readable image. " + kept}}) {
    host->failures["validate_session_asset"] = HostError{ov_host::HostErrorKind::Unsupported, c.refusal};
    session::Session document = ov_model::model::session_snapshot(*model, std::nullopt);
    if (c.media) document.media = session::Asset::create(folder / "clip.mov", std::nullopt);
    document.audio = session::Asset::create(folder / "song.wav", std::nullopt);
    // The host is shared by the three passes, so the paths recorded in the last pass have to go
    // before this one is compared.
    host->session_assets.clear();
    EXPECT_FALSE(ov_model::model::restore_session(*model, document, std::nullopt));
    EXPECT_EQ(host->session_assets, c.checked);
    EXPECT_EQ(model->status.problem, c.problem);
    EXPECT_EQ(model->base_values, before);
    // The count is not reset between passes, so zero means that neither make() nor a refused
    // restore has touched the picture.
    EXPECT_EQ(host->count("clear_media"), 0u);
  }
}

TEST_F(SessionFilesTest, ASessionWithoutMediaUnloadsThePicture) {
  make();
  const session::Session document = ov_model::model::session_snapshot(*model, std::nullopt);
  ASSERT_EQ(document.media, std::nullopt);
  EXPECT_TRUE(ov_model::model::restore_session(*model, document, std::nullopt));
  // Exactly one call, so an absent picture in the document is acted on and not just skipped. With
  // no files named, the host has nothing to check either.
  EXPECT_EQ(host->count("clear_media"), 1u);
  EXPECT_TRUE(host->session_assets.empty());
  EXPECT_TRUE(model->idle_card_shown);
  EXPECT_EQ(model->transport, std::nullopt);
}

TEST_F(SessionFilesTest, AFailedSaveKeepsTheWorkUnsavedAndItsCopyDue) {
  make();
  edit(0.25);
  // The parent folder is absent, which makes the write fail without any change of permissions.
  general_intent(general::SaveSession{(folder / "no folder" / "x.orvelune").string()});
  ASSERT_TRUE(model->status.problem);
  EXPECT_TRUE(model->status.problem->starts_with("Couldn't save the session: ")) << *model->status.problem;
  EXPECT_EQ(model->state.session_path, std::nullopt);
  EXPECT_TRUE(model->state.session_dirty);
  ASSERT_TRUE(model->state.autosave_at);
  // The copy is already due although the clock has not moved since the edit: the failed save
  // brings it forward. That is why the tick below writes it without advancing the clock.
  EXPECT_LE(*model->state.autosave_at, clock->time);

  general_intent(general::Tick{});
  ASSERT_TRUE(model->state.recovery->wait_until_idle());
  EXPECT_TRUE(exists(recovery()));
}

TEST_F(SessionFilesTest, ARecoveryCopyIsNoSave) {
  make();
  const auto file = folder / "kept.orvelune";
  general_intent(general::SaveSession{file.string()});
  edit(0.75);
  // Writes the copy during the call; no tick or wait is needed before looking for the file.
  general_intent(general::FlushRecovery{});
  EXPECT_TRUE(exists(recovery()));
  EXPECT_TRUE(model->state.session_dirty);

  // Back to what was saved: the copy is removed and the work is clean.
  model->dispatch(intent::Undo{});
  // The flush compares the work with what was saved. With the one edit undone there is nothing
  // left to protect, so it removes the file where it would otherwise write one.
  general_intent(general::FlushRecovery{});
  EXPECT_FALSE(exists(recovery()));
  EXPECT_FALSE(model->state.session_dirty);
}

TEST_F(SessionFilesTest, AnEditDuringACopyKeepsTheWorkUnsaved) {
  make();
  const auto file = folder / "kept.orvelune";
  general_intent(general::SaveSession{file.string()});
  edit(0.75);
  // Enough for the copy that follows an edit, and well short of the half-minute one.
  clock->advance(2.5);
  general_intent(general::Tick{});  // the copy leaves
  model->dispatch(intent::Undo{});  // back to the saved state meanwhile
  // The file is finished now, but the model learns of it only at the next tick, after the undo has
  // already changed the work.
  ASSERT_TRUE(model->state.recovery->wait_until_idle());
  general_intent(general::Tick{});
  // The collected copy holds 0.75 and the work no longer does, so its completion says nothing
  // about the current state and must not clear the flag.
  EXPECT_TRUE(model->state.session_dirty);
}

TEST_F(SessionFilesTest, AnEarlierRunsCopyWaitsAsideUntilTheUserDecides) {
  make();
  edit(0.5);
  autosave();
  ASSERT_TRUE(exists(recovery()));
  const std::string earlier = contents(recovery());

  // The next start finds it; the current work gets its own copy beside it.
  model.reset();
  make();
  ASSERT_TRUE(model->state.recovery_pending);
  ASSERT_TRUE(waiting());
  const std::filesystem::path aside = *waiting();
  // The earlier copy has to leave the normal recovery path, or this run's first autosave would
  // overwrite it.
  EXPECT_NE(aside, recovery());
  EXPECT_EQ(contents(aside), earlier);
  edit(0.125);
  autosave();
  EXPECT_TRUE(exists(recovery()));

  // Saving and opening other work never remove it.
  const auto file = folder / "other.orvelune";
  general_intent(general::SaveSession{file.string()});
  general_intent(general::OpenSession{file.string()});
  general_intent(general::NewSession{});
  // The current work's own copy is gone after these three steps, while the one set aside still has
  // its old bytes. The two files have separate lives.
  EXPECT_FALSE(exists(recovery()));
  EXPECT_EQ(contents(aside), earlier);

  model.reset();
  make();
  // A second restart finds the same file under the same name; it is not moved aside again.
  ASSERT_EQ(waiting(), aside);
  general_intent(general::RecoverSession{});
  EXPECT_EQ(model->status.status, "Recovered session. Save it to keep your work.");
  EXPECT_TRUE(model->state.session_dirty);
  EXPECT_EQ(model->state.session_path, std::nullopt);
  // 0.5 comes from the first run. The second run's 0.125 would mean the wrong copy had been read.
  EXPECT_EQ(model->base_values[index(find("noise"))], 0.5);
  // Recovered work is protected by its own copy before the earlier file goes.
  EXPECT_TRUE(exists(recovery()));
  EXPECT_FALSE(exists(aside));
}

TEST_F(SessionFilesTest, DiscardingIsTheUsersDecisionAboutTheEarlierCopy) {
  make();
  edit(0.5);
  autosave();
  // The run that ends here leaves 0.5 behind and the next one edits to 0.25, so two copies exist
  // when the discard arrives.
  model.reset();
  make();
  const std::filesystem::path aside = *waiting();
  edit(0.25);
  autosave();
  general_intent(general::DiscardRecovery{});
  EXPECT_FALSE(exists(aside));
  EXPECT_FALSE(model->state.recovery_pending);
  EXPECT_TRUE(exists(recovery()));  // the current work keeps its copy
}

TEST_F(SessionFilesTest, AFailingAutosaveIsToldOnStandardErrorOncePerRunOfFailures) {
  make();
  const auto recovery_folder = recovery().parent_path();
  // An ordinary file under the folder's name makes it impossible to create the folder or write
  // below it, whatever rights the user has.
  const auto block = [&] { std::ofstream(recovery_folder) << "a file where the folder goes"; };
  // The first failure is told and the second is silent; the success in the third step ends the
  // run, so the fourth is told again.
  const struct {
    bool blocked;
    bool told;  // a new line on standard error
  } steps[] = {{true, true}, {true, false}, {false, false}, {true, true}};
  double noise = 0.1;
  for (const auto& step : steps) {
    // Removes either the blocking file or the folder with the last copy. An old copy left here
    // would make a blocked step look successful. The unblocked step also shows that autosave
    // creates the folder itself.
    std::filesystem::remove_all(recovery_folder);
    if (step.blocked) block();
    // A new value each time (0.2, 0.3, 0.4, 0.5) gives every step something to copy.
    edit(noise += 0.1);
    model->status.problem.reset();
    ::testing::internal::CaptureStderr();
    autosave();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("orvelune: recovery: Couldn't autosave this session: ") != std::string::npos, step.told)
        << said;
    // The problem text returns with each failure, unlike the line on standard error: the second
    // step is silent there but still sets it.
    EXPECT_EQ(model->status.problem.has_value(), step.blocked);
    EXPECT_EQ(exists(recovery()), !step.blocked);
  }
}

}  // namespace
}  // namespace ov_model::testing
