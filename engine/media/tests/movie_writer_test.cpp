// The priority the encoder's threads run at.
#include "orvelune/media/movie_writer.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "clips.h"

namespace orvelune::media {
namespace {

namespace fs = std::filesystem;

constexpr int kLowestPriority = 19;

// On Linux PRIO_PROCESS also accepts a thread id, and the result is that thread's nice value,
// where a larger number means a lower priority. A thread that has already ended gives -1, which
// does not match 19.
int priorityOf(pid_t thread) { return getpriority(PRIO_PROCESS, static_cast<id_t>(thread)); }

// This process's threads at the lowest priority, but the caller.
std::size_t otherThreadsAtLowestPriority() {
  std::size_t count = 0;
  const std::string self = std::to_string(gettid());
  // Linux lists one directory per thread here, named by its thread id.
  for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task")) {
    const std::string id = task.path().filename();
    if (id != self && priorityOf(std::stoi(id)) == kLowestPriority) ++count;
  }
  return count;
}

TEST(MovieWriter, OnlyALowPriorityEncoderRunsItsThreadsAtTheLowestPriority) {
  cpu_set_t usable;
  // Counts the cores this process may run on, not those installed. If the query fails, the test
  // goes on.
  if (sched_getaffinity(0, sizeof usable, &usable) == 0 && CPU_COUNT(&usable) < 2) {
    GTEST_SKIP() << "one core: the encoder starts no threads";
  }
  // New threads inherit the nice value of their creator, so from 19 the normal encoder's threads
  // would be counted as well.
  if (priorityOf(gettid()) >= kLowestPriority) {
    GTEST_SKIP() << "the tests already run at the lowest priority";
  }
  for (const bool lowPriority : {false, true}) {
    SCOPED_TRACE(lowPriority ? "low priority" : "normal priority");
    const int callerBefore = priorityOf(gettid());
    // Taken before the encoder starts, so threads already at 19 can be subtracted below.
    const std::size_t lowestBefore = otherThreadsAtLowestPriority();
    Status status;
    auto writer = MovieWriter::create(test::scratchFolder() / "priority.mp4", MovieContainer::MPEG4, status);
    ASSERT_TRUE(writer) << status.message;
    MovieVideoSettings settings;
    settings.codec = MovieVideoCodec::H264High;
    settings.width = 320;
    settings.height = 240;
    settings.frameRate = 30;
    settings.timescale = 30;
    settings.averageBitRate = 1'000'000;
    settings.lowPriorityEncoder = lowPriority;
    ASSERT_FALSE((status = writer->addVideo(settings)).failed) << status.message;

    const std::size_t lowest = otherThreadsAtLowestPriority() - lowestBefore;
    if (lowPriority) {
      EXPECT_GT(lowest, 0u);
    } else {
      EXPECT_EQ(lowest, 0u);
    }
    // The count leaves the calling thread out, so its own priority is checked apart.
    EXPECT_EQ(priorityOf(gettid()), callerBefore);
    writer->cancel();
  }
}

}  // namespace
}  // namespace orvelune::media
