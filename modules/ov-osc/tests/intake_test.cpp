// The queue between the server and the model host: the last value of a key
// wins, a tick applies a bounded number, a full queue drops and counts.
#include <gtest/gtest.h>

#include <sstream>

#include "ov_osc/intake.h"

namespace ov_osc::testing {
namespace {

using intake::Intake;

const IpAddress kFrom = *IpAddress::parse("127.0.0.1");

// A script of words: "x=2" queues a message that sets the key x to 2, "/y"
// one that sets nothing, "|" applies what the budget allows, "t" is a tick.
// The result lists what was applied in the same words.
std::string run(Intake& intake, const std::string& script) {
  std::istringstream words(script);
  std::string word;
  std::string applied;
  while (words >> word) {
    if (word == "t") {
      intake.tick();
    } else if (word == "|") {
      while (auto waiting = intake.next()) {
        const Message& m = waiting->message;
        if (!applied.empty()) applied += ' ';
        applied += m.arguments.empty() ? m.address
                                       : m.address.substr(1) + "=" + std::to_string(std::get<std::int32_t>(m.arguments[0]));
      }
    } else if (const auto equals = word.find('='); equals != std::string::npos) {
      const std::string key = word.substr(0, equals);
      intake.admit({"/" + key, {std::stoi(word.substr(equals + 1))}}, kFrom, key);
    } else {
      intake.admit({word, {}}, kFrom, std::nullopt);
    }
  }
  return applied;
}

TEST(OscIntake, AppliesTheLastValueOfEachKeyWithinABoundedTick) {
  struct Case {
    const char* what;
    const char* script;
    const char* applied;
    std::uint64_t dropped;
  };
  // Three messages a tick.
  const Case cases[] = {
      {"a later value replaces a waiting one", "x=1 /y x=2 |", "/y x=2", 0},
      {"replaced values go in the order of the last writes", "x=1 y=1 x=2 |", "y=1 x=2", 0},
      {"messages that set nothing are all kept, in order", "/a /b /a |", "/a /b /a", 0},
      {"a value already applied is sent again", "x=1 | x=2 |", "x=1 x=2", 0},
      {"a full queue drops messages that set nothing", "/a /b /c /d | t |", "/a /b /c", 1},
      {"values are taken however many other messages wait", "/a /b /c x=1 /d y=1 x=2 | t |", "/a /b /c y=1 x=2", 1},
      {"the rest waits for the next tick", "/a /b /c | /d | t |", "/a /b /c /d", 0},
      {"the budget counts what was applied, not what came", "x=1 x=2 x=3 x=4 | /a /b | t |", "x=4 /a /b", 0},
  };
  for (const Case& c : cases) {
    Intake intake(3);
    EXPECT_EQ(run(intake, c.script), c.applied) << c.what;
    EXPECT_EQ(intake.dropped(), c.dropped) << c.what;
    EXPECT_EQ(intake.waiting(), 0u) << c.what;
  }
}

TEST(OscIntake, AValueSentOverAndOverKeepsOneEntryAndItsLastValue) {
  Intake intake(4);
  std::string script;
  for (int i = 0; i < 5000; ++i) script += "x=" + std::to_string(i) + " y=" + std::to_string(-i) + " ";
  script += "/z x=7";
  EXPECT_EQ(run(intake, script), "");
  EXPECT_EQ(intake.waiting(), 3u);
  EXPECT_EQ(run(intake, "|"), "y=-4999 /z x=7");
  EXPECT_EQ(intake.dropped(), 0u);
}

TEST(OscIntake, ClearingForgetsWhatWaitsButKeepsTheCount) {
  Intake intake(2);
  run(intake, "/a x=1 /b /c");
  ASSERT_EQ(intake.dropped(), 1u);
  intake.clear();
  EXPECT_EQ(intake.waiting(), 0u);
  EXPECT_EQ(run(intake, "t x=2 |"), "x=2");
  EXPECT_EQ(intake.dropped(), 1u);
}

}  // namespace
}  // namespace ov_osc::testing
