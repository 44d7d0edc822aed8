/*
 * Runs write_recovery over a table of disk states, then drives the threaded RecoveryWriter with a
 * serializer the tests can hold. A closed gate plus a wait for the first arrival pins the worker
 * inside one request, so the next submit is known to be queued behind it. Opening the gate lets
 * both proceed, and wait_until_idle is the barrier after which disk and completions are compared.
 * The gate must be closed before the first submit, or that request could finish before the second
 * exists.
 */
#include "ov_model/recovery_writer/recovery_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "session_fixtures.h"

namespace ov_model::recovery_writer {
namespace {

namespace fs = std::filesystem;
using session::Problem;
using session::Session;
using session::testing::catalog;
using session::testing::TempDir;
using namespace std::chrono_literals;

// Sessions differ in the playhead alone, so the bytes on disk tell which submit produced them.
Session session_at(double playhead) {
  Session s = Session::create("builtin:Clean Slate", {{"intensity", 0.5}}, {});
  s.playhead = playhead;
  return s;
}

// Dereferences the result unchecked, so it is meant for sessions that serialize; the failure test
// calls data itself.
std::string data_of(const Session& s) { return *s.data(catalog()); }

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// The document's serialiser, with a gate the test closes to hold the writer
// thread inside a request, and a failure it can arm for the next call.
class Gate {
 public:
  RecoveryWriter::Serializer serializer() {
    return [this](const Session& s) -> ov_core::Result<std::string, Problem> {
      std::unique_lock lock(mutex_);
      // Counted and announced before the wait, so a test learns of a call that is still being
      // held.
      ++arrived_;
      changed_.notify_all();
      changed_.wait(lock, [&] { return open_; });
      // Looked at after the gate opens, so a failure armed while it is closed hits the held call.
      // The flag is cleared before throwing, which lets the following call serialize normally.
      if (throw_next_) {
        throw_next_ = false;
        throw std::runtime_error("injected");
      }
      return s.data(catalog());
    };
  }
  void close() { set([&] { open_ = false; }); }
  void open() { set([&] { open_ = true; }); }
  void throw_next() { set([&] { throw_next_ = true; }); }
  // Blocks until `count` calls have reached the gate.
  void wait_for_arrivals(int count) {
    // The count runs from construction and does not drop when a call leaves, so a later wait must
    // ask for a higher number.
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return arrived_ >= count; });
  }

 private:
  template <class F>
  void set(F f) {
    // The flags change under the mutex the waiters test them with, so no wake-up is lost.
    // notify_all is needed because the test and the worker wait on one variable for different
    // conditions.
    std::lock_guard lock(mutex_);
    f();
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  int arrived_ = 0;
  bool open_ = true;
  bool throw_next_ = false;
};

// Folds the three outcomes into text: true is "written", false is "removed", and an error is its
// message.
std::vector<std::pair<std::uint64_t, std::string>> summary(const std::vector<Completion>& completions) {
  std::vector<std::pair<std::uint64_t, std::string>> out;
  for (const auto& c : completions)
    out.emplace_back(c.id, c.result ? (*c.result ? "written" : "removed") : c.result.error().message());
  return out;
}
using Summary = std::vector<std::pair<std::uint64_t, std::string>>;

TEST(WriteRecovery, WritesRemovesAndReports) {
  // old_file puts a plain file at the target, folder_in_the_way puts a non-empty directory there,
  // and file_in_the_way puts a plain file where a parent folder is needed.
  enum Setup { nothing, old_file, folder_in_the_way, file_in_the_way };
  const struct {
    const char* name;
    Setup setup;
    // Without a baseline the data is written; with one equal to the data, the copy is removed
    // instead.
    std::optional<std::string> baseline;
    std::string expected;  // "written", "removed" or the problem's text
    bool file_after;
  } cases[] = {
      {"missing folders are created", nothing, std::nullopt, "written", true},
      {"a differing baseline writes", old_file, "saved", "written", true},
      {"equal to the baseline removes the copy", old_file, "data", "removed", false},
      {"equal to the baseline with no copy counts as removed", nothing, "data", "removed", false},
      {"a copy that cannot be removed", folder_in_the_way, "data", "Is a directory (os error 21)", true},
      {"a folder that cannot be made", file_in_the_way, std::nullopt, "Not a directory (os error 20)", false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    fs::path path = dir.path() / "Quillfen" / "Orvelune" / "Recovery" / "Last Session.orvelune";
    if (c.setup == old_file || c.setup == folder_in_the_way) {
      fs::create_directories(path.parent_path());
      if (c.setup == old_file) std::ofstream(path) << "old";
      else fs::create_directories(path / "inside");
    }
    // The target is moved below the plain file, so creating its parent fails, and fs::exists on it
    // is false as well.
    if (c.setup == file_in_the_way) {
      std::ofstream(dir.path() / "Quillfen") << "a file";
      path = dir.path() / "Quillfen" / "Recovery" / "Last Session.orvelune";
    }
    const WriteOutcome result = write_recovery(path, "data", c.baseline);
    const std::string seen = result ? (*result ? "written" : "removed") : result.error().message();
    EXPECT_EQ(seen, c.expected) << c.name;
    EXPECT_EQ(fs::exists(path), c.file_after) << c.name;
    if (seen == "written") {
      EXPECT_EQ(contents(path), "data") << c.name;
    }
  }
}

class Writer : public ::testing::Test {
 protected:
  // The fixture does not create the Recovery folder, so a successful write has had to make it.
  fs::path path() const { return dir_.path() / "Recovery" / "Last Session.orvelune"; }

  TempDir dir_;
  Gate gate_;  // outlives the writer that calls it
};

TEST_F(Writer, OnlyTheNewestOfABurstIsWrittenAndABarrierWaitsForBoth) {
  RecoveryWriter writer(gate_.serializer());
  gate_.close();
  EXPECT_EQ(writer.submit(session_at(1), path(), std::nullopt), 1u);
  gate_.wait_for_arrivals(1);
  EXPECT_EQ(writer.submit(session_at(2), path(), std::nullopt), 2u);

  auto idle = std::async(std::launch::async, [&] { return writer.wait_until_idle(); });
  // The barrier must still be pending while request 1 is held. launch::async matters: a deferred
  // task would report neither timeout nor ready.
  EXPECT_EQ(idle.wait_for(50ms), std::future_status::timeout) << "answered before the writes";
  gate_.open();
  ASSERT_EQ(idle.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(idle.get());
  EXPECT_EQ(contents(path()), data_of(session_at(2)));
  // Request 1 went through the serializer but reports nothing, because request 2 had replaced it.
  // Taking the completions also empties the list.
  EXPECT_EQ(summary(writer.take_completions()), (Summary{{2, "written"}}));
  EXPECT_TRUE(writer.take_completions().empty());
}

TEST_F(Writer, ReportsRemovalAndFailures) {
  RecoveryWriter writer(std::make_shared<session::testing::FakeCatalog>());
  const Session saved = session_at(3);
  fs::create_directories(path().parent_path());
  std::ofstream(path()) << "copy of an earlier change";
  // The baseline equals the session's own bytes, so the stale copy is removed and nothing is
  // written.
  writer.submit(saved, path(), data_of(saved));
  ASSERT_TRUE(writer.wait_until_idle());
  EXPECT_FALSE(fs::exists(path()));

  Session invalid = session_at(4);
  // An audio source the session rules reject makes data fail, which must reach the completion
  // unchanged and leave no file.
  invalid.audio_source = "radio";
  writer.submit(invalid, path(), std::nullopt);
  ASSERT_TRUE(writer.wait_until_idle());
  EXPECT_FALSE(fs::exists(path()));

  // Both requests report here because each was waited for before the next was submitted, so
  // neither replaced the other.
  const auto completions = writer.take_completions();
  ASSERT_EQ(completions.size(), 2u);
  EXPECT_EQ(summary({completions[0]}), (Summary{{1, "removed"}}));
  EXPECT_EQ(completions[1].id, 2u);
  ASSERT_FALSE(completions[1].result);
  EXPECT_EQ(completions[1].result.error(), invalid.data(catalog()).error());
}

TEST_F(Writer, CancelledRequestsNeitherWriteNorReport) {
  RecoveryWriter writer(gate_.serializer());
  gate_.close();
  writer.submit(session_at(1), path(), std::nullopt);
  gate_.wait_for_arrivals(1);
  writer.submit(session_at(2), path(), std::nullopt);
  // Covers the held request as well as the queued one: request 1 still leaves the serializer once
  // the gate opens, yet no file appears.
  writer.cancel_pending();
  gate_.open();
  ASSERT_TRUE(writer.wait_until_idle());
  EXPECT_FALSE(fs::exists(path()));
  EXPECT_TRUE(writer.take_completions().empty());
}

TEST_F(Writer, EndingTheWriterWritesTheQueuedCurrentCopy) {
  auto writer = std::make_unique<RecoveryWriter>(gate_.serializer());
  gate_.close();
  writer->submit(session_at(1), path(), std::nullopt);
  gate_.wait_for_arrivals(1);
  writer->submit(session_at(2), path(), std::nullopt);
  // The reset runs on its own thread because this one must open the gate afterwards.
  std::thread ending([&] { writer.reset(); });
  std::this_thread::sleep_for(20ms);  // let the end be queued behind the copy
  gate_.open();
  ending.join();
  EXPECT_EQ(contents(path()), data_of(session_at(2)));
}

TEST_F(Writer, AStoppedThreadNeverHangsTheCallerAndCopiesStillReachTheDisk) {
  RecoveryWriter writer(gate_.serializer());
  gate_.close();
  gate_.throw_next();
  writer.submit(session_at(1), path(), std::nullopt);
  gate_.wait_for_arrivals(1);
  writer.submit(session_at(2), path(), std::nullopt);
  gate_.open();  // the thread dies on the first copy; the second is still queued

  auto idle = std::async(std::launch::async, [&] { return writer.wait_until_idle(); });
  ASSERT_EQ(idle.wait_for(10s), std::future_status::ready) << "wait_until_idle hangs on a stopped writer";
  const auto waited = idle.get();
  ASSERT_FALSE(waited);
  EXPECT_EQ(autosave_problem_text(waited.error()), "Couldn't autosave this session: recovery writer stopped");
  EXPECT_TRUE(writer.stopped());
  // The queued copy was written on the caller's thread.
  EXPECT_EQ(contents(path()), data_of(session_at(2)));

  // Later copies are written synchronously, and each reports the stop.
  writer.submit(session_at(3), path(), std::nullopt);
  // Read straight after submit with no wait, which shows the write happened inside the call.
  EXPECT_EQ(contents(path()), data_of(session_at(3)));
  // Request 1 died with the thread and reports nothing. Requests 2 and 3 carry the stop error
  // although their bytes reached the disk.
  EXPECT_EQ(summary(writer.take_completions()),
            (Summary{{2, "recovery writer stopped"}, {3, "recovery writer stopped"}}));
  EXPECT_FALSE(writer.wait_until_idle());
}

}  // namespace
}  // namespace ov_model::recovery_writer
