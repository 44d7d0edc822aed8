// A run killed while its recovery copy is being written: the file on disk is
// the previous copy or the new one, never a mix, and the next start finds it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "ov_model/recovery_writer/earlier_runs.h"
#include "ov_model/recovery_writer/recovery_writer.h"
#include "session_fixtures.h"

namespace ov_model::recovery_writer {
namespace {

namespace fs = std::filesystem;
using session::Session;
using session::testing::catalog;
using session::testing::TempDir;

// Large enough that a write takes a while, so kills land inside one.
Session heavy_session(double playhead) {
  Session s = Session::create("builtin:Clean Slate", {{"intensity", 0.5}}, {});
  s.playhead = playhead;
  std::vector<session::Point> points;
  for (int i = 0; i < 40000; ++i) points.push_back({i * 0.01 + playhead, (i % 100) / 100.0});
  s.lanes.push_back({"parameter", "noise", {points}});
  return s;
}

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

TEST(InterruptedCopy, AKilledAutosaveLeavesTheOldOrTheNewCopy) {
  TempDir dir;
  const fs::path recovery = dir.path() / "Recovery" / "Last Session.orvelune";
  const Session older = heavy_session(1);
  const Session newer = heavy_session(2);
  const std::string older_bytes = *older.data(catalog());
  const std::string newer_bytes = *newer.data(catalog());
  ASSERT_TRUE(write_recovery(recovery, older_bytes, std::nullopt));

  for (int round = 0; round < 12; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The autosave writer of a run that keeps changing its work.
      RecoveryWriter writer([](const Session& s) { return s.data(catalog()); });
      for (int n = 0;; ++n) {
        writer.submit(n % 2 == 0 ? newer : older, recovery, std::nullopt);
        (void)writer.wait_until_idle();
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + 7 * round));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    const std::string left = contents(recovery);
    ASSERT_TRUE(left == older_bytes || left == newer_bytes) << "round " << round << ": " << left.size() << " bytes";
  }

  // The next start moves it aside for the user and reads it whole.
  const auto found = take_earlier_recovery(recovery, catalog());
  ASSERT_TRUE(found);
  EXPECT_FALSE(fs::exists(recovery));
  auto read = Session::read(*found, catalog());
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_TRUE(*read == older || *read == newer);
}

TEST(InterruptedCopy, EarlierCopiesAreNeverMovedOverEachOther) {
  TempDir dir;
  const fs::path recovery = dir.path() / "Last Session.orvelune";
  std::vector<fs::path> aside;
  for (const char* text : {"first", "second"}) {
    std::ofstream(recovery) << text;
    const auto found = take_earlier_recovery(recovery, catalog());
    ASSERT_TRUE(found);
    aside.push_back(*found);
  }
  fs::last_write_time(aside[0], fs::last_write_time(aside[1]) - std::chrono::hours(1));
  EXPECT_NE(aside[0], aside[1]);
  EXPECT_EQ(contents(aside[0]), "first");
  EXPECT_EQ(contents(aside[1]), "second");
  EXPECT_EQ(take_earlier_recovery(recovery, catalog()), aside[1]);  // nothing new: the newest waiting one
  EXPECT_EQ(take_earlier_recovery(dir.path() / "elsewhere" / "Last Session.orvelune", catalog()), std::nullopt);
}

}  // namespace
}  // namespace ov_model::recovery_writer
