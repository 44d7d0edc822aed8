/*
 * Checks when the file cache runs an analysis and when it answers from an earlier one. A fake
 * analysis counts its runs and can be held halfway, which lets a test line up two requests on
 * separate threads, and a hand-moved clock replaces real waiting for expiry. Most tests compare
 * the run count with the root pointers of the answered tracks: an equal root means a shared
 * analysis, and a higher count means the file was analysed again.
 */
#include "audio_file_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <condition_variable>
#include <fstream>
#include <future>
#include <stdexcept>
#include <thread>

#include "log_capture.h"
#include "media_files.h"

namespace orvelune::media {
namespace {

using detail::FileCache;
using namespace std::chrono_literals;

// An analysis that counts its runs, answers tracks of `frames` frames, fails
// for paths containing "bad", throws for "throw", and can be held until
// released.
class FakeAnalysis {
 public:
  // Read afresh in each run, so a test sets it before asking for a track.
  std::size_t frames = 10;

  // The returned function keeps a pointer to this object, which must therefore outlive the cache.
  // In the fixture it does: the cache is a local of the test body, the analysis a member.
  FileCache::Analyze function() {
    return [this](const std::string& path, const CancelFlag& cancel, double maxSeconds) -> FileCache::Track {
      EXPECT_EQ(maxSeconds, 3600.0);
      {
        // The start is counted and announced before the wait, so waitForStarts() can return while
        // this run is still held.
        std::unique_lock lock(mutex_);
        ++runs_;
        ++started_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !held_; });
      }
      if (path.find("throw") != std::string::npos) throw std::runtime_error("boom");
      // The flag is read after the hold ends, so a request cancelled while held still comes out as
      // null.
      if (path.find("bad") != std::string::npos || (cancel != nullptr && *cancel)) return nullptr;
      auto track = std::make_shared<AudioTrack>();
      track->frames.resize(frames);
      // Asks for no spare capacity, so that a track's memory matches its frame count for the byte
      // budget test.
      track->frames.shrink_to_fit();
      track->start = -0.02;
      return track;
    };
  }
  int runs() {
    std::lock_guard lock(mutex_);
    return runs_;
  }
  // Has to be called before the request it should stop; a run already past the wait isn't
  // affected.
  void hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
  }
  void release() {
    std::lock_guard lock(mutex_);
    held_ = false;
    changed_.notify_all();
  }
  // The count is a total since construction, not the number of runs going on now.
  void waitForStarts(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return started_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int runs_ = 0;
  int started_ = 0;
  bool held_ = false;
};

// GoogleTest builds a new fixture for each test, so the run count and the clock start again from
// zero.
class FileCacheTest : public ::testing::Test {
 protected:
  std::filesystem::path folder = test::freshFolder("cache");
  // Stands still until a test adds to it; the cache reads it through the function given in
  // makeCache().
  std::chrono::steady_clock::time_point now{};
  FakeAnalysis analysis;

  FileCache makeCache(FileCache::Limits limits = {}) {
    return FileCache(analysis.function(), [this] { return now; }, limits);
  }
  std::string file(const std::string& name, const std::string& bytes = "sound") {
    const std::filesystem::path path = folder / name;
    // The temporary stream closes at the end of this statement, so the bytes are written before
    // the path is returned. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
};

TEST_F(FileCacheTest, AnswersATrackOverTheSharedAnalysisShiftedByTheOffset) {
  FileCache cache = makeCache();
  const std::string song = file("song.wav");
  auto first = cache.track(song, 2.5, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_DOUBLE_EQ(first->start, 2.48);
  EXPECT_EQ(first->frameOffset, 0);
  // The answer carries no frames of its own; they are reached through root.
  EXPECT_TRUE(first->frames.empty());
  ASSERT_NE(first->root, nullptr);
  EXPECT_EQ(first->sourceFrames().size(), 10u);

  // The same file by another spelling of its path is the same analysis.
  auto second = cache.track((folder / "." / "song.wav").string(), 0, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->root, first->root);
  EXPECT_DOUBLE_EQ(second->start, -0.02);
  EXPECT_EQ(analysis.runs(), 1);
}

TEST_F(FileCacheTest, RefusesWithoutAnalysing) {
  FileCache cache = makeCache();
  const std::string song = file("song.wav");
  auto cancelled = std::make_shared<std::atomic<bool>>(true);
  // The file exists and is readable, so the offset alone is the reason for refusing.
  EXPECT_EQ(cache.track(song, NAN, nullptr), nullptr);
  EXPECT_EQ(cache.track(song, INFINITY, nullptr), nullptr);
  EXPECT_EQ(cache.track("", 0, nullptr), nullptr);
  EXPECT_EQ(cache.track((folder / "missing.wav").string(), 0, nullptr), nullptr);
  EXPECT_EQ(cache.track(song, 0, cancelled), nullptr);
  EXPECT_EQ(analysis.runs(), 0);
}

TEST_F(FileCacheTest, ConcurrentRequestsShareOneAnalysis) {
  FileCache cache = makeCache();
  const std::string song = file("song.wav");
  analysis.hold();
  auto first = std::async(std::launch::async, [&] { return cache.track(song, 0, nullptr); });
  // Without this wait the second request might be the one that starts the analysis.
  analysis.waitForStarts(1);
  auto second = std::async(std::launch::async, [&] { return cache.track(song, 1, nullptr); });
  std::this_thread::sleep_for(50ms);  // let it reach the wait
  analysis.release();
  auto a = first.get();
  auto b = second.get();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->root, b->root);
  EXPECT_EQ(analysis.runs(), 1);
}

TEST_F(FileCacheTest, AnalysesAChangedFileAgain) {
  FileCache cache = makeCache();
  const std::string song = file("song.wav", "12345");
  auto before = cache.track(song, 0, nullptr);
  const struct {
    const char* name;
    std::function<void()> change;
  } changes[] = {
      {"new modification time",
       [&] {
         // Only the modification time changes here; the five bytes stay as they were.
         const timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 5}};
         ASSERT_EQ(::utimensat(AT_FDCWD, song.c_str(), times, 0), 0);
       }},
      {"new size", [&] { file("song.wav", "123456"); }},
      {"new file under the name",
       [&] {
         // The replacement has the same six bytes as the file it displaces, so size and content
         // can't give the change away.
         const std::string other = file("other.wav", "123456");
         std::filesystem::rename(other, song);
       }},
  };
  // The changes build on one another, and the first request has already used one run, so the loop
  // expects 2, 3 and 4.
  int runs = 1;
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    c.change();
    auto after = cache.track(song, 0, nullptr);
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after->root, before->root);
    EXPECT_EQ(analysis.runs(), ++runs);
    before = after;
  }
  EXPECT_EQ(cache.track(song, 0, nullptr)->root, before->root);
  EXPECT_EQ(analysis.runs(), runs);
}

TEST_F(FileCacheTest, RemembersAFailureForFiveSeconds) {
  FileCache cache = makeCache();
  const std::string bad = file("bad.txt");
  EXPECT_EQ(cache.track(bad, 0, nullptr), nullptr);
  now += 4900ms;
  EXPECT_EQ(cache.track(bad, 0, nullptr), nullptr);
  EXPECT_EQ(analysis.runs(), 1);
  // Now 5.1 s after the failure but only 0.2 s after the last request, so asking again must not
  // have extended the five seconds.
  now += 200ms;
  EXPECT_EQ(cache.track(bad, 0, nullptr), nullptr);
  EXPECT_EQ(analysis.runs(), 2);
}

TEST_F(FileCacheTest, AnExceptionInTheAnalysisIsLoggedAndAnsweredAsNone) {
  FileCache cache = makeCache();
  test::LogCapture log;
  EXPECT_EQ(cache.track(file("throw.wav"), 0, nullptr), nullptr);
  EXPECT_EQ(log.count("2 audio: audio analysis failed: boom"), 1u);
}

TEST_F(FileCacheTest, AWaiterStartsItsOwnAnalysisWhenTheOneItWaitsForIsAbandoned) {
  FileCache cache = makeCache();
  const std::string song = file("song.wav");
  auto abandon = std::make_shared<std::atomic<bool>>(false);
  analysis.hold();
  auto first = std::async(std::launch::async, [&] { return cache.track(song, 0, abandon); });
  analysis.waitForStarts(1);
  auto second = std::async(std::launch::async, [&] { return cache.track(song, 0, nullptr); });
  std::this_thread::sleep_for(50ms);
  *abandon = true;
  // The flag has to be set before this, or the first run could finish with a track and leave
  // nothing abandoned.
  analysis.release();
  EXPECT_EQ(first.get(), nullptr);
  auto answer = second.get();
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(analysis.runs(), 2);
  // The abandoned attempt is not remembered as a failure.
  EXPECT_EQ(cache.track(song, 0, nullptr)->root, answer->root);
  EXPECT_EQ(analysis.runs(), 2);
}

TEST_F(FileCacheTest, DropsTheLeastRecentlyUsedResultBeyondThirtyTwo) {
  FileCache cache = makeCache();
  std::vector<std::string> songs;
  for (int i = 0; i < 33; ++i) {
    songs.push_back(file("song" + std::to_string(i) + ".wav"));
    ASSERT_NE(cache.track(songs.back(), 0, nullptr), nullptr);  // nobody keeps the track
  }
  EXPECT_EQ(analysis.runs(), 33);
  // Both are still cached. The dropped song is asked for last, because analysing it again pushes
  // out another result.
  cache.track(songs[1], 0, nullptr);
  cache.track(songs[32], 0, nullptr);
  EXPECT_EQ(analysis.runs(), 33);
  cache.track(songs[0], 0, nullptr);  // dropped: analysed again
  EXPECT_EQ(analysis.runs(), 34);
}

TEST_F(FileCacheTest, KeepsWithinTheByteBudgetAndFindsEvictedTracksStillInUse) {
  analysis.frames = 10;  // 6,000 bytes each
  // Two results take 12,000 bytes and fit; a third makes 18,000 and doesn't.
  FileCache cache = makeCache({.bytes = 15'000});
  const std::string a = file("a.wav"), b = file("b.wav"), c = file("c.wav");
  auto held = cache.track(a, 0, nullptr);
  cache.track(b, 0, nullptr);
  cache.track(c, 0, nullptr);  // over budget: a's result goes
  EXPECT_EQ(analysis.runs(), 3);
  // a is still held by its user, so it is found without analysing.
  EXPECT_EQ(cache.track(a, 0, nullptr)->root, held->root);
  EXPECT_EQ(analysis.runs(), 3);
  held.reset();
  // Finding a through its user must not have put it back in the cache: only two results fit, so b
  // would have been pushed out and analysed again here.
  cache.track(b, 0, nullptr);  // b is still cached
  EXPECT_EQ(analysis.runs(), 3);
  cache.track(a, 0, nullptr);  // nobody held a: analysed again
  EXPECT_EQ(analysis.runs(), 4);
}

}  // namespace
}  // namespace orvelune::media
