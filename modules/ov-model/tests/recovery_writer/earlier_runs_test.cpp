// What the next start makes of an earlier run's copies: the hidden siblings
// a killed write left, how many copies wait aside, and who may read them.
#include "ov_model/recovery_writer/earlier_runs.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ov_model/recovery_writer/recovery_writer.h"
#include "session_fixtures.h"

namespace ov_model::recovery_writer {
namespace {

namespace fs = std::filesystem;
using session::Session;
using session::testing::catalog;
using session::testing::TempDir;

// A file that cannot be opened yields an empty string, so a comparison against session bytes fails
// instead of throwing.
std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// The playhead tells one session from another. Equal playheads must give equal bytes, as the tests
// build the same session again to compare it with a file.
std::string session_bytes(double playhead) {
  Session s = Session::create("builtin:Clean Slate", {{"intensity", 0.5}}, {});
  s.playhead = playhead;
  return *s.data(catalog());
}

// The temporary stream is closed at the end of its statement, before the time is set. Closing it
// later would write the data then and replace the chosen time, by which the copies are ordered.
void write_at(const fs::path& path, const std::string& bytes, int seconds) {
  std::ofstream(path, std::ios::binary) << bytes;
  fs::last_write_time(path, fs::file_time_type(std::chrono::seconds(1'700'000'000 + seconds)));
}

// The hidden name an atomic write of `target` uses.
fs::path sibling(const fs::path& target, int n) {
  // The number has to be a single digit, so that the first group of the name keeps its eight
  // characters.
  return target.parent_path() / ("." + target.filename().string() + ".0000000" + std::to_string(n) +
                                 "-0000-4000-8000-00000000000A");
}

std::vector<std::string> hidden_files(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with(".")) names.push_back(entry.path().filename().string());
  return names;
}

// The mask drops the file type and keeps the permission bits. If the call fails, the test is
// marked as failed and the zeroed struct gives 0.
mode_t mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(EarlierRuns, TheNewestWholeSiblingOfAKilledWriteIsRecoveredAndTheRestRemoved) {
  const std::string one = session_bytes(1), two = session_bytes(2), three = session_bytes(3);
  const std::string invalid = session::testing::Document().set("version", "99").text();  // parses, yet invalid
  struct File {
    std::string bytes;
    int written;  // seconds after a fixed moment
  };
  // Being newest is not enough, the file must also be whole and valid. With one at 0, two at 5 and
  // a cut-off three at 10, two is recovered. A lone partial sibling gives nothing back but is
  // still removed.
  const struct {
    const char* what;
    std::optional<File> copy;
    std::vector<File> siblings;
    std::optional<std::string> recovered;
  } cases[] = {
      {"a write killed halfway", File{one, 0}, {{two.substr(0, two.size() / 2), 10}}, one},
      {"a write killed before its rename", File{one, 0}, {{two, 10}}, two},
      {"no copy yet, two attempts", std::nullopt, {{one, 0}, {two, 5}, {three.substr(0, 40), 10}}, two},
      {"a sibling older than the copy", File{two, 10}, {{one, 0}}, two},
      {"a sibling that is no valid session", File{one, 0}, {{invalid, 10}}, one},
      {"only a partial sibling", std::nullopt, {{one.substr(0, 1), 10}}, std::nullopt},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path recovery = dir.path() / "Last Session.orvelune";
    if (c.copy) write_at(recovery, c.copy->bytes, c.copy->written);
    int n = 0;
    for (const File& file : c.siblings) write_at(sibling(recovery, ++n), file.bytes, file.written);

    const auto waiting = take_earlier_recovery(recovery, catalog());
    ASSERT_EQ(waiting.has_value(), c.recovered.has_value()) << c.what;
    if (waiting) {
      EXPECT_EQ(contents(*waiting), *c.recovered) << c.what;
    }
    // The copy is gone from its usual place because it was moved aside, where it waits under
    // another name.
    EXPECT_FALSE(fs::exists(recovery)) << c.what;
    EXPECT_EQ(hidden_files(dir.path()), std::vector<std::string>{}) << c.what;
  }
}

TEST(EarlierRuns, OnlyTheWritesOwnSiblingsAreTouched) {
  TempDir dir;
  const fs::path recovery = dir.path() / "Last Session.orvelune";
  write_at(recovery, session_bytes(1), 0);
  ASSERT_TRUE(take_earlier_recovery(recovery, catalog()));
  const fs::path aside = *waiting_recovery(recovery);
  // A rewrite of the copy aside, killed: the copy itself still holds it all.
  write_at(sibling(aside, 1), session_bytes(1).substr(0, 10), 20);
  // Each of these matches half of the pattern: the notes have the right file name but not the
  // ending of an atomic write, the other has such an ending but belongs to a different file.
  const fs::path unrelated = dir.path() / ".Last Session.orvelune.notes";
  const fs::path other = sibling(dir.path() / "Other.orvelune", 2);
  write_at(unrelated, "mine", 0);
  write_at(other, session_bytes(2), 30);

  // No new copy has been written since the first call, so the one already aside is returned again.
  EXPECT_EQ(take_earlier_recovery(recovery, catalog()), aside);
  EXPECT_FALSE(fs::exists(sibling(aside, 1)));
  EXPECT_EQ(contents(aside), session_bytes(1));
  EXPECT_EQ(contents(unrelated), "mine");
  EXPECT_TRUE(fs::exists(other));
}

TEST(EarlierRuns, CopiesAsideAreBoundedOldestFirstNeverTheNewest) {
  for (const bool fresh_copy : {true, false}) {
    TempDir dir;
    const fs::path recovery = dir.path() / "Last Session.orvelune";
    // Copies aside from runs that never decided, the oldest first.
    std::vector<fs::path> aside;
    for (int run = 0; run < 14; ++run) {
      write_at(recovery, session_bytes(run), run * 10);
      aside.push_back(*take_earlier_recovery(recovery, catalog()));
    }
    if (fresh_copy) write_at(recovery, session_bytes(99), 1000);

    ::testing::internal::CaptureStderr();
    // The capture starts after the 14 runs above, so the text covers this call alone. With a fresh
    // copy there are four, one above the limit of 3, and one is removed; without it nothing is
    // over the limit.
    const auto waiting = take_earlier_recovery(recovery, catalog());
    // Only a copy joining them makes one too many.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              fresh_copy ? "orvelune: recovery: removed 1 copy of earlier runs older than the newest 3 kept in " +
                               dir.path().string() + "\n"
                         : "");
    ASSERT_TRUE(waiting);
    EXPECT_EQ(contents(*waiting), session_bytes(fresh_copy ? 99 : 13));
    std::size_t left = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) left += entry.path().extension() == ".orvelune";
    EXPECT_EQ(left, kKeptEarlierCopies);
    // The newest of the older runs stay, the oldest went.
    const std::size_t kept_old = fresh_copy ? kKeptEarlierCopies - 1 : kKeptEarlierCopies;
    std::size_t found_old = 0;
    for (const auto& entry : fs::directory_iterator(dir.path()))
      for (int run = 0; run < 14; ++run)
        if (contents(entry.path()) == session_bytes(run)) {
          EXPECT_GE(run, 14 - static_cast<int>(kept_old)) << "run " << run << " should have gone";
          ++found_old;
        }
    EXPECT_EQ(found_old, kept_old);
  }
}

TEST(EarlierRuns, CopiesAreForTheUserOnlyWhateverTheUmask) {
  TempDir dir;
  const fs::path recovery = dir.path() / "Support" / "Recovery" / "Last Session.orvelune";
  // With no mask the system takes no permission away, so the modes checked below must come from
  // the write itself. The mask belongs to the whole process and is put back before the first
  // assertion, which could leave the test early.
  const mode_t old_mask = ::umask(0);
  const auto written = write_recovery(recovery, session_bytes(1), std::nullopt);
  ::umask(old_mask);
  ASSERT_TRUE(written);
  EXPECT_EQ(mode_of(recovery), 0600u);
  EXPECT_EQ(mode_of(recovery.parent_path()), 0700u);
  EXPECT_EQ(mode_of(recovery.parent_path().parent_path()), 0700u);

  // A copy an older version left readable is private once aside.
  fs::permissions(recovery, static_cast<fs::perms>(0644));
  const auto aside = take_earlier_recovery(recovery, catalog());
  ASSERT_TRUE(aside);
  EXPECT_EQ(mode_of(*aside), 0600u);
}

}  // namespace
}  // namespace ov_model::recovery_writer
