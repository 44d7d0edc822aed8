// The byte stream of one MIDI source, cut into messages and clock events.
// Each source has a parser of its own, so running status and messages
// split across deliveries work per source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ov_midi/clock.h"
#include "ov_midi/message.h"

namespace ov_midi::input {

struct ParseResult {
  std::vector<message::Message> messages;
  std::vector<clock::ClockEvent> clock;
  std::int32_t source = 0;
  bool operator==(const ParseResult&) const = default;
};

class Parser {
 public:
  // Every clock event of one call carries `time`.
  ParseResult receive(std::span<const std::uint8_t> bytes, std::int32_t source, double time);

 private:
  void data_byte(std::uint8_t byte, ParseResult& out, double time);

  std::uint8_t status_ = 0;  // 0: no status governs the data bytes
  std::uint8_t buffer_[2] = {};
  std::size_t count_ = 0;
};

}  // namespace ov_midi::input
