#include "ov_midi/parser.h"

namespace ov_midi::input {
namespace {

// Data bytes a status needs; 0 for none (no status, system exclusive, the
// undefined system commands), whose data bytes are dropped.
std::size_t data_length(std::uint8_t status) {
  if (status >= 0x80 && status <= 0xBF) return 2;
  if (status >= 0xC0 && status <= 0xDF) return 1;
  if (status >= 0xE0 && status <= 0xEF) return 2;
  if (status == 0xF1 || status == 0xF3) return 1;
  if (status == 0xF2) return 2;
  return 0;
}

}  // namespace

ParseResult Parser::receive(std::span<const std::uint8_t> bytes, std::int32_t source, double time) {
  ParseResult out;
  out.source = source;
  for (const std::uint8_t byte : bytes) {
    if (byte >= 0xF8) {
      // Real-time bytes may fall between the bytes of any other message.
      if (byte == clock::kTimingClock || byte == clock::kStart || byte == clock::kContinue || byte == clock::kStop)
        out.clock.push_back({time, 0, byte});
    } else if (byte >= 0x80) {
      status_ = byte;
      count_ = 0;
    } else {
      data_byte(byte, out, time);
    }
  }
  return out;
}

void Parser::data_byte(std::uint8_t byte, ParseResult& out, double time) {
  const std::size_t needed = data_length(status_);
  if (needed == 0) return;
  buffer_[count_++] = byte;
  if (count_ < needed) return;
  count_ = 0;

  const std::uint8_t d1 = buffer_[0];
  const std::uint8_t d2 = buffer_[1];
  if (status_ >= 0xF0) {
    if (status_ == clock::kSongPosition)
      out.clock.push_back({time, static_cast<std::uint16_t>(d1 + d2 * 128), clock::kSongPosition});
    status_ = 0;
    return;
  }
  // A channel status stays: running status starts the next message.
  const std::uint8_t n = status_ & 0x0F;
  switch (status_ & 0xF0) {
    case 0x80: out.messages.push_back(message::NoteOff{n, d1}); break;
    case 0x90:
      if (d2 == 0) out.messages.push_back(message::NoteOff{n, d1});
      else out.messages.push_back(message::NoteOn{n, d1, d2});
      break;
    case 0xB0: out.messages.push_back(message::ControlChange{n, d1, d2}); break;
    case 0xC0: out.messages.push_back(message::ProgramChange{n, d1}); break;
    default: break;  // pressure and pitch bend are not used
  }
}

}  // namespace ov_midi::input
