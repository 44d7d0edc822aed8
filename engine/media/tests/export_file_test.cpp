/*
 * Exercises an export from prepare, through writing the working file, to publish, mostly in a
 * folder that belongs to one test process. Many tests keep the ExportFile in an inner block, so
 * that its destructor has run before they look at what is left on disk. The refusals are checked
 * by their exact messages, and the contents of the files involved show that nothing was lost.
 */
#include "orvelune/media/export_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace orvelune::media {
namespace {

namespace fs = std::filesystem;

// Compared in full with what prepare and publish return, so a change of wording there has to be
// made here too.
const std::string kInput = "Choose an output different from every input file.";
const std::string kExists = "The output already exists. Choose a new path or explicitly replace it.";
const std::string kRegular = "The output must be a regular file, not a folder or symbolic link.";
const std::string kChanged = "The output changed while rendering. Choose a new output path.";

class ExportFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* root = std::getenv("ORVELUNE_TEST_TMP");
    // The process id keeps test processes that run side by side out of each other's folders.
    folder = fs::path(root && *root ? root : fs::temp_directory_path().c_str()) /
             ("export-file-" + std::to_string(getpid()));
    // A run that was killed may have left a folder under the same process id, and its files would
    // show up in leftovers.
    fs::remove_all(folder);
    fs::create_directories(folder);
    movie = folder / "movie.mov";
    write(movie, "the source movie");
  }
  void TearDown() override { fs::remove_all(folder); }

  static void write(const fs::path& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next step reads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }
  static std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Files and folders left in the test folder besides the source movie.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    // Lists direct children only and in no fixed order, so tests compare the names when at most
    // one is expected and otherwise compare the count.
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path() != movie) names.push_back(entry.path().filename().string());
    }
    return names;
  }

  fs::path folder;
  fs::path movie;
};

TEST_F(ExportFileTest, ADefaultObjectHoldsNothing) {
  const ExportFile file;
  EXPECT_TRUE(file.destination().empty() && file.workingFolder().empty() &&
              file.workingFile().empty() && file.protectedInputs().empty());
  EXPECT_FALSE(file.recordedIdentity() || file.overwrite() || file.prepared());
}

TEST_F(ExportFileTest, WritesUnderTheDestinationsNameAndMovesIntoPlaceWithNoLeftovers) {
  const fs::path destination = folder / "clip.mov";
  {
    ExportFile file;
    ASSERT_FALSE(file.prepare(destination, {movie}, false).failed);
    EXPECT_TRUE(file.prepared());
    EXPECT_EQ(file.workingFile().filename(), "clip.mov");
    // The working folder sits beside the destination, so the finished file normally moves within
    // one file system rather than being copied.
    EXPECT_EQ(file.workingFolder().parent_path(), folder);
    EXPECT_EQ(file.workingFolder().filename().string().rfind(".orvelune-export-", 0), 0u);
    // Only the owner may enter, so other users cannot read a half-written movie.
    EXPECT_EQ(fs::status(file.workingFolder()).permissions() & fs::perms::all, fs::perms::owner_all);
    // Nothing may appear under the final name until publish is called.
    EXPECT_FALSE(fs::exists(destination));
    write(file.workingFile(), "rendered");
    ASSERT_FALSE(file.publish().failed);
    EXPECT_EQ(contents(destination), "rendered");
  }
  EXPECT_EQ(leftovers(), std::vector<std::string>{"clip.mov"});
}

TEST_F(ExportFileTest, RelativeDestinationsAreMadeAbsoluteAndNormal) {
  fs::create_directories(folder / "sub");
  const fs::path before = fs::current_path();
  fs::current_path(folder / "sub");
  ExportFile file;
  // Seen from the sub folder, the path goes up, into sub and up again, which leaves folder /
  // out.mov.
  const Status prepared = file.prepare("./../sub/./../out.mov", {}, false);
  // Restored before the assertion, which would otherwise leave the test early and keep later tests
  // in a folder that TearDown deletes. It also means publish runs from another directory, so the
  // path must have been made absolute in prepare.
  fs::current_path(before);
  ASSERT_FALSE(prepared.failed) << prepared.message;
  EXPECT_EQ(file.destination(), folder / "out.mov");
  write(file.workingFile(), "x");
  ASSERT_FALSE(file.publish().failed);
  EXPECT_TRUE(fs::is_regular_file(folder / "out.mov"));
}

TEST_F(ExportFileTest, AnyPathToAnInputIsRefused) {
  fs::create_symlink(movie, folder / "symlink.mov");
  fs::create_hard_link(movie, folder / "hardlink.mov");
  fs::create_directories(folder / "sub");
  struct Case {
    const char* name;
    fs::path destination;
  } cases[] = {
      {"the input itself", movie},
      {"through dot-dot segments", folder / "sub" / ".." / "movie.mov"},
      {"a symbolic link to it", folder / "symlink.mov"},
      {"a hard link to it", folder / "hardlink.mov"},
  };
  for (const auto& c : cases) {
    for (bool overwrite : {false, true}) {
      ExportFile file;
      // The empty path among the inputs must not stop the movie after it from being recognised.
      // With overwrite false the destination exists as well, so getting kInput shows that the
      // input check comes before the check for an existing output.
      const Status status = file.prepare(c.destination, {"", movie}, overwrite);
      EXPECT_TRUE(status.failed) << c.name;
      EXPECT_EQ(status.message, kInput) << c.name;
      EXPECT_TRUE(file.workingFolder().empty()) << c.name;
    }
  }
  EXPECT_EQ(contents(movie), "the source movie");
  EXPECT_EQ(leftovers().size(), 3u);  // the two links and the sub folder
}

TEST_F(ExportFileTest, AFolderAtTheDestinationIsRefused) {
  fs::create_directories(folder / "taken");
  struct Case {
    fs::path destination;
    bool overwrite;
    // A reference is enough here, as the messages are constants that outlive the table.
    const std::string& message;
  } cases[] = {
      {folder / "taken", false, kExists},
      {folder / "taken", true, kRegular},
      {folder / "new-folder/", false, kRegular},
  };
  for (const auto& c : cases) {
    ExportFile file;
    EXPECT_EQ(file.prepare(c.destination, {}, c.overwrite).message, c.message) << c.destination;
  }
  EXPECT_EQ(leftovers(), std::vector<std::string>{"taken"});
}

TEST_F(ExportFileTest, AnExistingOutputIsReplacedOnlyWhenAskedAndUnchanged) {
  const fs::path destination = folder / "out.mov";
  write(destination, "old");
  {
    ExportFile refused;
    EXPECT_EQ(refused.prepare(destination, {movie}, false).message, kExists);
  }
  ExportFile file;
  ASSERT_FALSE(file.prepare(destination, {movie}, true).failed);
  // An identity is recorded for the file found by prepare, which is what lets publish tell whether
  // it is still the same one.
  ASSERT_TRUE(file.recordedIdentity());
  write(file.workingFile(), "new");
  ASSERT_FALSE(file.publish().failed);
  EXPECT_EQ(contents(destination), "new");
}

// What another program does to the destination while the render runs.
TEST_F(ExportFileTest, ChangesDuringTheRenderAreNeverOverwritten) {
  const fs::path destination = folder / "out.mov";
  struct Case {
    const char* name;
    bool existsBefore;
    bool overwrite;
    const std::string& message;
  } cases[] = {
      {"rewritten with another size", true, true, kChanged},
      {"created though nothing was there", false, true, kChanged},
      {"created, no replacement agreed", false, false, kExists},
  };
  for (const auto& c : cases) {
    // Each case starts from a known state, since the previous one left the other program's file in
    // place.
    fs::remove(destination);
    if (c.existsBefore) write(destination, "old");
    {
      ExportFile file;
      ASSERT_FALSE(file.prepare(destination, {movie}, c.overwrite).failed) << c.name;
      write(file.workingFile(), "rendered");
      write(destination, "the other program's work");
      const Status status = file.publish();
      EXPECT_TRUE(status.failed) << c.name;
      EXPECT_EQ(status.message, c.message) << c.name;
      // A refused publish keeps the rendered file for as long as the object lives; the check after
      // the block shows that it goes with the object.
      EXPECT_TRUE(fs::exists(file.workingFile())) << c.name;
    }
    EXPECT_EQ(contents(destination), "the other program's work") << c.name;
    EXPECT_EQ(leftovers(), std::vector<std::string>{"out.mov"}) << c.name;
  }
}

TEST_F(ExportFileTest, AnUnpublishedExportLeavesNoTrace) {
  {
    ExportFile file;
    ASSERT_FALSE(file.prepare(folder / "clip.mov", {}, false).failed);
    write(file.workingFile(), "half a movie");
  }
  EXPECT_TRUE(leftovers().empty());
}

// A run killed while it wrote leaves its working folder; the next export
// beside it takes such folders away, and only those: a folder another
// export still writes in, here or in another process, stays.
TEST_F(ExportFileTest, WorkingFoldersOfEndedRunsGoWithTheNextPrepare) {
  // The name has the prefix and exactly six more characters, and no process holds a lock on the
  // folder, so it counts as abandoned.
  const fs::path dead = folder / ".orvelune-export-dead01";
  fs::create_directories(dead);
  // These 1000 bytes are what the message below reports as 1 KB.
  write(dead / "out.mp4", std::string(1000, 'x'));
  // Look alike, but not a working folder of ours.
  write(folder / ".orvelune-export-note01", "a file");
  // Seven characters after the prefix instead of six, so the sweep must not match it.
  fs::create_directories(folder / ".orvelune-export-longer1");
  fs::create_directories(folder / "elsewhere");
  // This name does match, so only the refusal to follow links keeps the sweep away from it and
  // from the folder it points to.
  fs::create_directory_symlink(folder / "elsewhere", folder / ".orvelune-export-link01");

  // Another process writing beside it, killed later.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  // The child makes its folder, reports over the pipe and then sleeps with the lock held. It must
  // never return into the test framework, or the remaining tests would run twice.
  if (writer == 0) {
    WorkingFolder held;
    const char made = held.make(folder) == 0 ? 'y' : 'n';
    (void)::write(ready[1], &made, 1);
    ::pause();
    ::_exit(0);
  }
  char made = 0;
  // Waits until the child holds its lock. A prepare that ran earlier could find the writer's
  // folder missing or not yet locked.
  ASSERT_EQ(::read(ready[0], &made, 1), 1);
  ASSERT_EQ(made, 'y');
  // Picks names of 23 characters, 17 for the prefix and 6 more. That includes the file and the
  // link that look alike but not the longer name.
  const auto working_folders = [&] {
    std::vector<std::string> names;
    for (const std::string& name : leftovers())
      if (name.size() == 23 && name.starts_with(".orvelune-export-")) names.push_back(name);
    return names;
  };
  const std::vector<std::string> before = working_folders();
  ASSERT_EQ(before.size(), 4u);  // dead, the writer's, and the two look-alikes

  // What a prepare says on standard error.
  const auto prepare = [&](ExportFile& file, const char* name) {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(file.prepare(folder / name, {}, false).failed) << name;
    return ::testing::internal::GetCapturedStderr();
  };
  const auto removed_one = [&](const std::string& size) {
    return "orvelune: export: removed 1 working folder that an export which did not finish left in " +
           folder.string() + " (" + size + ")\n";
  };
  ExportFile running;
  // Only the dead folder goes. The writer's is locked by another process, and the size in the
  // message shows which one was removed.
  EXPECT_EQ(prepare(running, "running.mov"), removed_one("1 KB"));
  EXPECT_FALSE(fs::exists(dead));
  const std::vector<std::string> kept = working_folders();
  // Still four, as the new working folder of `running` takes the place of the dead one.
  EXPECT_EQ(kept.size(), 4u);  // the writer's, the running one's, the look-alikes

  // SIGKILL runs no destructors, so the folder stays on disk while the kernel closes the
  // descriptor and thereby frees the lock.
  ASSERT_EQ(::kill(writer, SIGKILL), 0);
  // Waiting for the child makes sure it has really ended, and its lock with it, before the next
  // prepare sweeps.
  ASSERT_EQ(::waitpid(writer, nullptr, 0), writer);
  ExportFile next;
  // The writer put nothing in its folder, hence 0 bytes. `running` is still alive in this same
  // process, and its folder survives because flock locks taken through separate opens conflict
  // even within one process.
  EXPECT_EQ(prepare(next, "next.mov"), removed_one("0 bytes"));
  EXPECT_TRUE(fs::is_directory(running.workingFolder()));
  EXPECT_TRUE(fs::is_directory(next.workingFolder()));
  EXPECT_TRUE(fs::is_regular_file(folder / ".orvelune-export-note01"));
  EXPECT_TRUE(fs::is_directory(folder / ".orvelune-export-longer1"));
  EXPECT_TRUE(fs::is_symlink(folder / ".orvelune-export-link01"));
  EXPECT_TRUE(fs::is_directory(folder / "elsewhere"));

  // Nothing left to remove: nothing said.
  ExportFile quiet;
  EXPECT_EQ(prepare(quiet, "quiet.mov"), "");
}

TEST_F(ExportFileTest, MisuseAndSystemFailuresAreReported) {
  {
    ExportFile file;
    EXPECT_EQ(file.publish().message, "No export working file.");
  }
  {
    ExportFile file;
    ASSERT_FALSE(file.prepare(folder / "a.mov", {}, false).failed);
    const fs::path first = file.workingFolder();
    // A second prepare fails without touching the first: working folder and destination stay those
    // of a.mov.
    EXPECT_EQ(file.prepare(folder / "b.mov", {}, false).message,
              "This export already has a working file.");
    EXPECT_EQ(file.workingFolder(), first);
    EXPECT_EQ(file.destination(), folder / "a.mov");
    // The writer never wrote its file: the move has nothing to move.
    EXPECT_EQ(file.publish().message,
              "Could not save the completed export: No such file or directory");
  }
  {
    ExportFile file;
    // The parent folder is not created on the caller's behalf; the system's own error text ends
    // the message.
    EXPECT_EQ(file.prepare(folder / "missing" / "out.mov", {}, false).message,
              "Could not create export working folder: No such file or directory");
    EXPECT_FALSE(file.prepared());
  }
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(ExportFileTest, TheExclusiveMoveAndItsFallbackNeverReplace) {
  // Both functions are held to the same contract: they return an error code that tests true on
  // failure, and a refusal leaves both files as they were.
  for (auto move : {&moveWithoutReplacing, &moveByLinking}) {
    write(folder / "from", "new");
    write(folder / "to", "kept");
    EXPECT_EQ(move(folder / "from", folder / "to"), std::errc::file_exists);
    EXPECT_EQ(contents(folder / "to"), "kept");
    EXPECT_EQ(contents(folder / "from"), "new");
    fs::remove(folder / "to");
    EXPECT_FALSE(move(folder / "from", folder / "to"));
    EXPECT_EQ(contents(folder / "to"), "new");
    // A successful move leaves nothing under the old name, which matters for an approach that
    // links first, as both names exist for a moment.
    EXPECT_FALSE(fs::exists(folder / "from"));
    // Clears the target so that the second function starts from the same state.
    fs::remove(folder / "to");
  }
}

}  // namespace
}  // namespace orvelune::media
