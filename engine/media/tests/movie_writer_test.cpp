// The priority the encoder's threads run at.
#include "orvelune/media/movie_writer.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "clips.h"

namespace orvelune::media {
namespace {

namespace fs = std::filesystem;

// The nice values of this process's threads but the caller's.
std::multiset<int> otherThreadsNiceness() {
  std::multiset<int> niceness;
  const std::string self = std::to_string(gettid());
  for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task")) {
    if (task.path().filename() == self) continue;
    std::ifstream file(task.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The name in parentheses may hold spaces; the nice value is the 17th
    // field after it.
    const std::size_t closing = stat.rfind(')');
    if (closing == std::string::npos) continue;
    std::istringstream fields(stat.substr(closing + 1));
    std::string field;
    for (int i = 0; i < 17 && fields >> field; ++i) {
    }
    if (fields) niceness.insert(std::stoi(field));
  }
  return niceness;
}

TEST(MovieWriter, OnlyALowPriorityEncoderRunsItsThreadsAtTheLowestPriority) {
  cpu_set_t usable;
  if (sched_getaffinity(0, sizeof usable, &usable) == 0 && CPU_COUNT(&usable) < 2) {
    GTEST_SKIP() << "one core: the encoder starts no threads";
  }
  if (getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())) >= 19) {
    GTEST_SKIP() << "the tests already run at the lowest priority";
  }
  for (const bool lowPriority : {false, true}) {
    SCOPED_TRACE(lowPriority ? "low priority" : "normal priority");
    const int callerBefore = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    const std::size_t lowestBefore = otherThreadsNiceness().count(19);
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

    const std::size_t lowest = otherThreadsNiceness().count(19) - lowestBefore;
    if (lowPriority) {
      EXPECT_GT(lowest, 0u);
    } else {
      EXPECT_EQ(lowest, 0u);
    }
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), callerBefore);
    writer->cancel();
  }
}

}  // namespace
}  // namespace orvelune::media
