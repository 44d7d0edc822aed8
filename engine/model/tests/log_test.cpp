/*
 * Checks how log::write formats, cuts and filters messages before they reach a sink. The tests
 * other than the last install a CaptureSink, which records entries in memory in place of the
 * system log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvelune/log.h"

namespace orvelune {
namespace {

struct CapturedEntry {
  log::Level level;
  std::string category;
  std::string message;
};

class CaptureSink : public log::Sink {
 public:
  // Installs itself and remembers the sink it replaced, which the destructor puts back. Nested
  // sinks therefore have to be destroyed in reverse order, as local variables are.
  CaptureSink() { previous_ = log::setSink(this); }
  ~CaptureSink() override { log::setSink(previous_); }
  void entry(log::Level level, std::string_view category, std::string_view message) override {
    // Copies both views, so the entries outlive the call.
    entries.push_back({level, std::string(category), std::string(message)});
  }
  std::vector<CapturedEntry> entries;

 private:
  log::Sink* previous_;
};

TEST(Log, LevelsOutsideTheTableAreDropped) {
  CaptureSink sink;
  // Levels 0 to 3 pass; 4, 7 and -1 are dropped.
  for (int level : {0, 1, 2, 3, 4, 7, -1}) {
    log::write(static_cast<log::Level>(level), "engine", "level %d", level);
  }
  ASSERT_EQ(sink.entries.size(), 4u);
  EXPECT_EQ(sink.entries[3].level, log::Level::Error);
  EXPECT_EQ(sink.entries[3].message, "level 3");
  EXPECT_EQ(sink.entries[3].category, "engine");
}

TEST(Log, LongMessagesAreCutTo1023Bytes) {
  CaptureSink sink;
  const std::string longText(5000, 'x');
  log::write(log::Level::Info, "export", "%s!", longText.c_str());
  ASSERT_EQ(sink.entries.size(), 1u);
  // The exclamation mark after the long text is lost in the cut too.
  EXPECT_EQ(sink.entries[0].message, std::string(1023, 'x'));
}

TEST(Log, PercentInArgumentsStaysLiteral) {
  CaptureSink sink;
  log::write(log::Level::Default, "output", "file %s at %d%%", "100%s%n.mov", 50);
  ASSERT_EQ(sink.entries.size(), 1u);
  EXPECT_EQ(sink.entries[0].message, "file 100%s%n.mov at 50%");
}

TEST(Log, WritesToTheSystemLogWithoutASink) {
  // Must not crash or block with no sink installed and no log daemon running.
  log::write(log::Level::Info, "engine", "engine ready on %s", "test device");
  SUCCEED();
}

}  // namespace
}  // namespace orvelune
