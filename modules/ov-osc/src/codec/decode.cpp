/*
 * Turns the bytes of one OSC message into a Message, or into nothing if any part of it cannot be
 * read. decode_message takes the address, then the type tags, then one argument per tag, all
 * through a single StrictReader that keeps the position between reads. The order matters: the
 * argument bytes carry no types of their own, so only the tags tell how to cut them.
 */
#include <bit>

#include "ov_core/utf8.h"
#include "ov_osc/codec.h"
#include "wire.h"

namespace ov_osc::codec {
namespace {

// Reads forward through one message; every read fails rather than guess.
class StrictReader {
 public:
  explicit StrictReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // Takes the text up to its zero byte and moves past the padding. With "/ab" at 0 the zero is at
  // 3 and the next read starts at 4; with "/abc" the zero is at 4 and the next read starts at 8.
  // The padding must be present, but its content is not checked.
  std::optional<std::string> string() {
    const auto zero = wire::find_zero(bytes_, at_);
    if (!zero) return std::nullopt;
    const std::size_t end = at_ + wire::padded(*zero - at_ + 1);
    if (end > bytes_.size()) return std::nullopt;
    std::string text(reinterpret_cast<const char*>(bytes_.data() + at_), *zero - at_);
    if (!ov_core::utf8::is_valid(text)) return std::nullopt;
    at_ = end;
    return text;
  }

  std::optional<std::uint32_t> u32() {
    // at_ never passes the end, so this difference cannot wrap.
    if (bytes_.size() - at_ < 4) return std::nullopt;
    const std::uint32_t value = wire::read_u32(bytes_.data() + at_);
    at_ += 4;
    return value;
  }

  std::optional<std::uint64_t> u64() {
    if (bytes_.size() - at_ < 8) return std::nullopt;
    const std::uint64_t value = wire::read_u64(bytes_.data() + at_);
    at_ += 8;
    return value;
  }

  std::optional<Blob> blob() {
    const auto size = u32();
    if (!size || *size > 0x7fffffffu) return std::nullopt;
    // The size counts the data without its padding: a blob of 5 bytes moves the position by 8. The
    // test for end < at_ catches a sum that wraps where size_t is narrow.
    const std::size_t end = at_ + wire::padded(*size);
    if (end > bytes_.size() || end < at_) return std::nullopt;
    Blob blob{{bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
               bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + *size)}};
    at_ = end;
    return blob;
  }

  std::optional<Argument> argument(char tag) {
    switch (tag) {
      case 'i':
        if (auto v = u32()) return Argument(static_cast<std::int32_t>(*v));
        return std::nullopt;
      case 'f':
        if (auto v = u32()) return Argument(std::bit_cast<float>(*v));
        return std::nullopt;
      case 's':
        if (auto v = string()) return Argument(std::move(*v));
        return std::nullopt;
      case 'S':
        if (auto v = string()) return Argument(Symbol{std::move(*v)});
        return std::nullopt;
      case 'b':
        if (auto v = blob()) return Argument(std::move(*v));
        return std::nullopt;
      case 'h':
        if (auto v = u64()) return Argument(static_cast<std::int64_t>(*v));
        return std::nullopt;
      case 't':
        if (auto v = u64())
          return Argument(TimeTag{static_cast<std::uint32_t>(*v >> 32), static_cast<std::uint32_t>(*v)});
        return std::nullopt;
      case 'd':
        if (auto v = u64()) return Argument(std::bit_cast<double>(*v));
        return std::nullopt;
      case 'T':
        return Argument(true);
      case 'F':
        return Argument(false);
      case 'N':
        return Argument(Nil{});
      case 'I':
        return Argument(Infinitum{});
      case 'c':
        if (auto v = u32()) return Argument(Char{*v});
        return std::nullopt;
      case 'r':
        if (auto v = u32()) return Argument(Colour{*v});
        return std::nullopt;
      case 'm':
        if (auto v = u32())
          return Argument(MidiMessage{{static_cast<std::uint8_t>(*v >> 24), static_cast<std::uint8_t>(*v >> 16),
                                       static_cast<std::uint8_t>(*v >> 8), static_cast<std::uint8_t>(*v)}});
        return std::nullopt;
      default:
        return std::nullopt;
    }
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

}  // namespace

// One unreadable argument refuses the whole message. Bytes left after the last argument are
// ignored, and TolerantReader depends on that when it asks for fewer arguments than were sent.
std::optional<Message> decode_message(std::span<const std::uint8_t> bytes) {
  StrictReader reader(bytes);
  auto address = reader.string();
  if (!address || address->empty() || address->front() != '/') return std::nullopt;
  auto tags = reader.string();
  if (!tags || tags->empty() || tags->front() != ',') return std::nullopt;
  Message message{std::move(*address), {}};
  message.arguments.reserve(tags->size() - 1);
  // Starts at 1 to pass over the comma.
  for (std::size_t i = 1; i < tags->size(); ++i) {
    auto argument = reader.argument((*tags)[i]);
    if (!argument) return std::nullopt;
    message.arguments.push_back(std::move(*argument));
  }
  return message;
}

}  // namespace ov_osc::codec
