// Live recording across the interface: file names, the start and stop
// refusals, the recording-state document through a recording's life, and
// revealing a file without a shell.
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "clips.h"
#include "host.h"
#include "host_fixture.h"
#include "json_document.h"
#include "media_recording.h"
#include "orvelune/testing/eventually.h"

namespace orvelune::capi::testing {
namespace {

// Exercises recording through the C calls, with files on disk and frames from a host. The fixture
// creates a media object on its host, subscribes to its notifications and gives the running test
// an emptied folder. The tests start and stop takes, then compare status codes, error texts and
// the JSON state document. Stopping a take with content ends it later, so a test pumps the main
// queue until the document no longer says finishing. The tests of file names and of revealing a
// file need no host.
std::filesystem::path freshFolder(const std::string& name) {
  const std::filesystem::path folder = media::test::scratchFolder() / ("recording-" + name);
  // Clears what an earlier run left behind. Starting a recording refuses an existing output file,
  // so an old take.mov would make the second run fail.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

TEST(RecordingFileNames, CarryTheUtcTimeToTheSecond) {
  EXPECT_EQ(recordingFileName(0), "Orvelune 1970-01-01 000000.mov");
  // 1700000000 is 19675 whole days plus 80000 seconds, and 80000 s is 22:13:20. A conversion to
  // local time would give another text in zones away from UTC.
  EXPECT_EQ(recordingFileName(1700000000), "Orvelune 2023-11-14 221320.mov");
  ov_string name = ov_media_recording_filename();
  ASSERT_NE(name.data, nullptr);
  // This name comes from the current time, so its form is checked instead of its value. The text
  // is copied by pointer and length before the string is freed.
  EXPECT_TRUE(std::regex_match(std::string(name.data, name.length),
                               std::regex(R"(^Orvelune \d{4}-\d{2}-\d{2} \d{6}\.mov$)")));
  ov_string_free(name);
}

TEST(RevealRecording, RefusesBadPathsAndNeverHandsThePathToAShell) {
  EXPECT_EQ(ov_media_reveal_recording("", 0), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "invalid recording path");
  // The length 3 covers the NUL inside the text. A check that stopped at the terminator would see
  // the valid path "a".
  EXPECT_EQ(ov_media_reveal_recording("a\0b", 3), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "invalid recording path");

  // No session bus, and an opener of our own that notes its arguments.
  const std::filesystem::path folder = freshFolder("reveal");
  const std::filesystem::path bin = folder / "bin";
  std::filesystem::create_directories(bin);
  {
    std::ofstream opener(bin / "xdg-open");
    // The script writes the argument count and the first argument to a .part file and then renames
    // it. The test waits for the final name, so it cannot read a half-written file.
    opener << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << (folder / "opened").string() << ".part'\n"
           << "mv '" << (folder / "opened").string() << ".part' '" << (folder / "opened").string() << "'\n";
  }
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  // Copied into a string because a later setenv may invalidate the pointer that getenv returned.
  const std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  const char* oldBus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string savedBus = oldBus != nullptr ? oldBus : "";
  // The folder goes in front of the old path, so this opener is found before an installed one
  // while the script can still find mv.
  setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (folder / "no-bus").string()).c_str(), 1);

  // Were a shell to expand this name, pwned or pwned2 would appear in the current directory. The
  // folder is not created, so revealing must also succeed for a path that does not exist.
  const std::filesystem::path takes = folder / "takes; touch pwned $(touch pwned2)";
  const std::string file = (takes / "Orvelune 2026-01-01 000000.mov").string();
  const ov_status status = ov_media_reveal_recording(file.data(), file.size());

  // The environment is put back before the first ASSERT, because a failed ASSERT leaves the test
  // at once and later tests would inherit the changes.
  setenv("PATH", oldPath.c_str(), 1);
  if (oldBus != nullptr) {
    setenv("DBUS_SESSION_BUS_ADDRESS", savedBus.c_str(), 1);
  } else {
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  ASSERT_EQ(status, OV_STATUS_OK) << lastError();
  // The opener is a process of its own and may still be running when the call returns.
  ASSERT_TRUE(test_support::eventually([&] { return std::filesystem::exists(folder / "opened"); }));
  std::ifstream opened(folder / "opened");
  std::stringstream lines;
  lines << opened.rdbuf();
  // One argument arrives, the folder that holds the file and not the file itself, with its spaces
  // and shell characters intact.
  EXPECT_EQ(lines.str(), "1\n" + takes.string() + "\n");
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned2"));
}

// Adds a media object and a counting subscription to the host of HostTest. The subscription holds
// a pointer to the fixture, so it has to be cancelled before the fixture goes away.
class RecordingFunctionsTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so without this check
    // the setup would go on with a host that was not created.
    if (HasFatalFailure()) return;
    ASSERT_EQ(ov_media_create(host, &media), OV_STATUS_OK) << lastError();
    ASSERT_EQ(ov_media_subscribe(media, &RecordingFunctionsTest::deliver, this, &subscription), OV_STATUS_OK);
    folder = freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    // Taken down in the reverse order of creation: the subscription, the media object, then the
    // host in the base class.
    ov_media_cancel(subscription);
    ov_media_destroy(media);
    HostTest::TearDown();
  }
  static void deliver(void* ctx, const ov_media_notification* n) {
    if (n->kind == OV_MEDIA_NOTIFICATION_RECORDING) ++static_cast<RecordingFunctionsTest*>(ctx)->recordingNotes;
  }
  nlohmann::json state() { return document(ov_media_recording_state_json(media)); }
  ov_status start(const std::filesystem::path& file) {
    const std::string path = file.string();
    return ov_media_start_recording(media, path.data(), path.size());
  }
  // Pumps 10 ms before each look at the state, since the end of a recording is reported through
  // the main queue. An idle object also says finishing is false, so this tells something only
  // after a stop.
  bool finished() {
    return test_support::eventually([&] {
      pump(std::chrono::milliseconds(10));
      return state()["finishing"] == false;
    });
  }

  ov_media* media = nullptr;
  ov_media_subscription* subscription = nullptr;
  std::filesystem::path folder;
  int recordingNotes = 0;
};

TEST_F(RecordingFunctionsTest, AFreshFacadeRecordsNothing) {
  // The whole document is compared, so an added or missing key fails too. Numbers compare by
  // value, so 0 also matches 0.0.
  const nlohmann::json expected = nlohmann::json::parse(R"({"recording": false, "finishing": false, "seconds": 0,
    "space_warning": null, "error": null, "path": null, "dropped_frames": 0})");
  EXPECT_EQ(state(), expected);
  EXPECT_EQ(ov_media_stop_recording(media), OV_STATUS_NOT_FOUND);
  EXPECT_EQ(lastError(), "no recording is active");
  EXPECT_EQ(ov_media_start_recording(media, "", 0), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "invalid recording path");
  // Neither the stop without a recording nor the empty path sends a notification, unlike the start
  // refused over an existing file in the next test.
  EXPECT_EQ(recordingNotes, 0);
}

TEST_F(RecordingFunctionsTest, ARefusedStartLeavesItsTextUntilTheNextStart) {
  const std::filesystem::path existing = folder / "existing.mov";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // start is tried.
  std::ofstream(existing) << "not a movie";
  EXPECT_EQ(start(existing), OV_STATUS_UNAVAILABLE);
  EXPECT_EQ(lastError(), "The output already exists. Choose a new path or explicitly replace it.");
  // The refused file does not become the current path; the state keeps the reason alone.
  EXPECT_EQ(state()["path"], nullptr);
  EXPECT_EQ(state()["error"], "The output already exists. Choose a new path or explicitly replace it.");
  EXPECT_EQ(recordingNotes, 1);

  const std::filesystem::path take = folder / "take.mov";
  ASSERT_EQ(start(take), OV_STATUS_OK) << lastError();
  // An accepted start clears the error kept from the refused one.
  EXPECT_EQ(state()["error"], nullptr);
  EXPECT_EQ(state()["path"], take.string());
  EXPECT_EQ(state()["recording"], true);
  EXPECT_EQ(start(folder / "second.mov"), OV_STATUS_BUSY);
  EXPECT_EQ(lastError(), "recording already active or finishing");

  // Nothing was written, so it ends at once.
  ASSERT_EQ(ov_media_stop_recording(media), OV_STATUS_OK);
  ASSERT_TRUE(finished());
  // Once the take has finished, a stop is again NOT_FOUND; while a take is finishing it is BUSY,
  // as the next test shows.
  EXPECT_EQ(ov_media_stop_recording(media), OV_STATUS_NOT_FOUND);
}

TEST_F(RecordingFunctionsTest, ARecordingFinishesAndIsReportedAlsoAfterOtherMediaWasLoaded) {
  const std::filesystem::path still =
      media::test::makeClip("recorded-still", "-f lavfi -i testsrc2=size=64x48 -frames:v 1", ".png");
  const std::string stillPath = still.string();
  ASSERT_EQ(ov_host_load_media(host, stillPath.data(), stillPath.size()), OV_STATUS_OK) << lastError();
  // There is no preview window to draw the frames that are recorded.
  ASSERT_EQ(ov_media_set_background_rendering(media, true), OV_STATUS_OK);
  const std::filesystem::path take = folder / "take.mov";
  ASSERT_EQ(start(take), OV_STATUS_OK) << lastError();
  // Waits for more than 0.2 s of recording, so the stop below has a movie to complete. The empty
  // take of the test above ends at once instead.
  ASSERT_TRUE(test_support::eventually([&] {
    pump(std::chrono::milliseconds(20));
    return state()["seconds"].get<double>() > 0.2;
  }));
  // The performer changes the picture while recording.
  ASSERT_EQ(ov_host_load_media(host, stillPath.data(), stillPath.size()), OV_STATUS_OK) << lastError();
  EXPECT_EQ(state()["path"], take.string());
  // Read just before the stop, so a higher count later must come from stopping or finishing.
  const int before = recordingNotes;
  ASSERT_EQ(ov_media_stop_recording(media), OV_STATUS_OK);
  // The written movie takes a moment to finish.
  EXPECT_EQ(state()["recording"], false);
  // Nothing is pumped between the stop and the refusals below, so they are checked while the movie
  // is still being completed.
  EXPECT_EQ(state()["finishing"], true);
  EXPECT_EQ(ov_media_stop_recording(media), OV_STATUS_BUSY);
  EXPECT_EQ(lastError(), "recording is finishing");
  EXPECT_EQ(start(folder / "second.mov"), OV_STATUS_BUSY);
  EXPECT_EQ(lastError(), "recording already active or finishing");
  ASSERT_TRUE(finished());
  EXPECT_GT(recordingNotes, before);
  // The path outlives the recording, so the finished file can still be found from the state.
  EXPECT_EQ(state()["path"], take.string());
  EXPECT_EQ(state()["error"], nullptr);
  EXPECT_TRUE(std::filesystem::exists(take));
}

}  // namespace
}  // namespace orvelune::capi::testing
