/*
 * Gives the movie check files that FFmpeg complains about and watches both places the complaint
 * could go. The engine log must receive exactly one error line in the media category, and the
 * error stream must stay empty.
 */
#include "orvelune/media/library_log.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "clips.h"
#include "orvelune/log.h"
#include "orvelune/media/movie_problem.h"

namespace orvelune::media {
namespace {

// Takes the place of the log sink while it lives and puts the previous one back when destroyed, so
// the log is never left pointing at a dead object.
class CapturedLog : public log::Sink {
 public:
  CapturedLog() { previous_ = log::setSink(this); }
  ~CapturedLog() override { log::setSink(previous_); }
  void entry(log::Level level, std::string_view category, std::string_view message) override {
    if (category == "media") lines.push_back({level, std::string(message)});
  }
  struct Line {
    log::Level level;
    std::string text;
  };
  std::vector<Line> lines;

 private:
  log::Sink* previous_;
};

// The program says in one line what went wrong; FFmpeg's own lines would come
// before it on the terminal.
TEST(LibraryLog, FfmpegsMessagesReachTheEngineLogNotTheErrorStream) {
  const struct {
    const char* name;
    std::function<std::filesystem::path()> file;
    const char* line;
  } cases[] = {
      {"movie cut before its index", [] { return test::truncatedCopy(test::countingClip(1), 0.5, "cut-log.mp4"); },
       "moov atom not found"},
      {"picture the movie reader does not take", [] { return test::writeFile("noise-log.png", "\x89PNG\r\n"); },
       "Format not on whitelist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is made before the log and the error stream are captured, so output from making it
    // cannot count against the check.
    const auto file = c.file();
    CapturedLog log;
    ::testing::internal::CaptureStderr();
    const auto problem = OVLMovieProblem(file);
    const std::string errorStream = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(problem.has_value());
    EXPECT_EQ(errorStream, "");
    // Stops here on any other count, since the checks below read lines[0].
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].text.find(c.line), std::string::npos) << log.lines[0].text;
    EXPECT_NE(log.lines[0].text.back(), '\n');
    EXPECT_EQ(log.lines[0].level, log::Level::Error);
  }
}

}  // namespace
}  // namespace orvelune::media
