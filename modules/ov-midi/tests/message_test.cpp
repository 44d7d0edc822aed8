/*
 * Feeds raw MIDI bytes to a Parser and compares the messages and clock events with a table, then
 * checks the text given for messages and controls. A case may split its bytes into several
 * deliveries; one parser receives them in turn, so running status and half-read messages must
 * survive from one to the next.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ov_midi/parser.h"

namespace ov_midi::input {
namespace {

using message::ControlChange;
using message::Message;
using message::NoteOff;
using message::NoteOn;
using message::ProgramChange;
using Bytes = std::vector<std::uint8_t>;

struct ParseCase {
  const char* name;
  std::vector<Bytes> deliveries;  // fed to one parser in turn
  std::vector<Message> messages;  // of every delivery together
  std::vector<clock::ClockEvent> clock;
};

class ParserCases : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParserCases, GivesTheMessagesAndClockEventsInArrivalOrder) {
  const ParseCase& c = GetParam();
  Parser parser;
  ParseResult all;
  for (const Bytes& bytes : c.deliveries) {
    // Source 7 and time 1.5 are the same for each delivery, which is why the clock events expected
    // in the table carry 1.5.
    ParseResult result = parser.receive(bytes, 7, 1.5);
    EXPECT_EQ(result.source, 7);
    all.messages.insert(all.messages.end(), result.messages.begin(), result.messages.end());
    all.clock.insert(all.clock.end(), result.clock.begin(), result.clock.end());
  }
  EXPECT_EQ(all.messages, c.messages);
  EXPECT_EQ(all.clock, c.clock);
}

// A real-time byte such as 0xF8 leaves the message around it whole, while a system message such as
// 0xF0 or 0xF1 ends running status, so data after it is ignored. Song position comes low seven
// bits first: 0x10 + 0x01 * 128 = 144. The case names become test names, so they must be unique
// and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Bytes, ParserCases,
    ::testing::Values(
        ParseCase{"RunningStatus", {{0x90, 60, 100, 62, 100}}, {NoteOn{0, 60, 100}, NoteOn{0, 62, 100}}, {}},
        ParseCase{"VelocityZeroIsNoteOff", {{0x90, 60, 0}}, {NoteOff{0, 60}}, {}},
        ParseCase{"NoteOffDropsItsVelocity", {{0x83, 61, 40}}, {NoteOff{3, 61}}, {}},
        ParseCase{"RealTimeInsideAMessage", {{0xB0, 7, 0xF8, 100}}, {ControlChange{0, 7, 100}}, {{1.5, 0, 0xF8}}},
        ParseCase{"TransportBytes", {{0xFA, 0xFB, 0xFC}}, {}, {{1.5, 0, 0xFA}, {1.5, 0, 0xFB}, {1.5, 0, 0xFC}}},
        ParseCase{"SystemExclusiveSkipped", {{0xF0, 1, 2, 3, 0xF7, 5, 6}}, {}, {}},
        ParseCase{"SystemExclusiveAcrossDeliveries", {{0xF0, 1, 2}, {3, 0xF7}, {0xB1, 1, 2}},
                  {ControlChange{1, 1, 2}}, {}},
        ParseCase{"SongPositionThenIgnoredData", {{0xF2, 0x10, 0x01, 0x05}}, {}, {{1.5, 144, 0xF2}}},
        ParseCase{"SplitAcrossDeliveries", {{0x90, 60}, {100}}, {NoteOn{0, 60, 100}}, {}},
        ParseCase{"RunningStatusAcrossDeliveries", {{0xB2, 1, 10}, {1, 11}},
                  {ControlChange{2, 1, 10}, ControlChange{2, 1, 11}}, {}},
        ParseCase{"PitchBendPressureAndSensingIgnored", {{0xE0, 0, 64, 0xA0, 60, 10, 0xD0, 5, 0xFE, 0xFF}}, {}, {}},
        ParseCase{"ProgramChange", {{0xC5, 12}}, {ProgramChange{5, 12}}, {}},
        ParseCase{"DataWithoutStatusIgnored", {{1, 2, 3, 0xB0, 1, 2}}, {ControlChange{0, 1, 2}}, {}},
        ParseCase{"QuarterFrameEndsTheStatus", {{0xF1, 5, 6, 7}}, {}, {}},
        ParseCase{"StatusInterruptsAMessage", {{0x90, 60, 0xB0, 1, 2}}, {ControlChange{0, 1, 2}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MessageText, DescribesEachKindOfMessage) {
  // Channels and programs are stored from 0 and shown from 1, and the first channel is left out:
  // channel 9 reads CH 10, channel 0 adds nothing.
  const std::vector<std::pair<Message, std::string>> cases = {
      {ControlChange{0, 74, 127}, "CC 74 = 127"},
      {ControlChange{9, 1, 64}, "CC 1 \u00B7 CH 10 = 64"},
      {NoteOn{0, 60, 100}, "NOTE C3 ON 100"},
      {NoteOff{1, 0}, "NOTE C-2 \u00B7 CH 2 OFF"},
      {ProgramChange{5, 12}, "PROGRAM 13 \u00B7 CH 6"},
      {ProgramChange{15, 127}, "PROGRAM 128 \u00B7 CH 16"},
      {ProgramChange{0, 0}, "PROGRAM 1"},
  };
  for (const auto& [message, text] : cases) EXPECT_EQ(message.describe(), text);
}

TEST(MessageText, NamesControls) {
  using binding::Control;
  using binding::Kind;
  // The octave is note / 12 - 2: 127 / 12 is 10 with 7 left over, which gives G8.
  EXPECT_EQ((Control{Kind::Note, 0, 127}.name()), "NOTE G8");
  EXPECT_EQ((Control{Kind::Note, 0, 61}.name()), "NOTE C#3");
  EXPECT_EQ((Control{Kind::Cc, 15, 0}.name()), "CC 0 \u00B7 CH 16");
}

TEST(MessageText, ProgramChangesHaveNoControl) {
  EXPECT_FALSE(Message(ProgramChange{0, 1}).control());
  EXPECT_EQ(Message(NoteOff{2, 9}).control(), (binding::Control{binding::Kind::Note, 2, 9}));
}

}  // namespace
}  // namespace ov_midi::input
