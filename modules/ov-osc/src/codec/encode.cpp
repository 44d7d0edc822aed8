/*
 * Writes messages as OSC bytes. A single message goes out bare through codec::encode_message; any
 * other number is wrapped in a bundle, each element after its size. put_argument writes one
 * argument's payload and hands back its tag, so that tags and payload grow side by side and are
 * joined once both are complete. The first error ends the work and is returned in place of the
 * bytes.
 */
#include <bit>
#include <type_traits>

#include "ov_osc/codec.h"
#include "wire.h"

namespace ov_osc {
namespace {

// The length is given so that the view keeps the zero at the end, which is part of the header.
constexpr std::string_view kBundleHeader{"#bundle\0", 8};
constexpr std::uint64_t kImmediately = 1;

bool has_zero_byte(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// The type tag of one argument, and its payload appended to `out`.
ov_core::Result<char, std::string> put_argument(codec::Bytes& out, const Argument& argument) {
  return std::visit(
      [&](const auto& value) -> ov_core::Result<char, std::string> {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, std::int32_t>) {
          wire::put_u32(out, static_cast<std::uint32_t>(value));
          return 'i';
        } else if constexpr (std::is_same_v<T, float>) {
          wire::put_u32(out, std::bit_cast<std::uint32_t>(value));
          return 'f';
        } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, Symbol>) {
          const std::string& text = [&]() -> const std::string& {
            if constexpr (std::is_same_v<T, Symbol>) return value.text;
            else return value;
          }();
          // A reader stops at the first zero, so the rest of the text would be taken for padding
          // or for the next argument.
          if (has_zero_byte(text)) return ov_core::err(std::string("OSC string contains a zero byte"));
          wire::put_string(out, text);
          return std::is_same_v<T, Symbol> ? 'S' : 's';
        } else if constexpr (std::is_same_v<T, Blob>) {
          // The same limit as in StrictReader::blob, so a larger blob could not be read back.
          if (value.bytes.size() > 0x7fffffffu) return ov_core::err(std::string("OSC blob is too large"));
          wire::put_u32(out, static_cast<std::uint32_t>(value.bytes.size()));
          out.insert(out.end(), value.bytes.begin(), value.bytes.end());
          // Adds only the padding: 5 bytes of data get 3 zeros, 8 bytes get none. The size written
          // before them stays 5 or 8.
          out.resize(out.size() + wire::padded(value.bytes.size()) - value.bytes.size(), 0);
          return 'b';
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          wire::put_u64(out, static_cast<std::uint64_t>(value));
          return 'h';
        } else if constexpr (std::is_same_v<T, TimeTag>) {
          wire::put_u64(out, (std::uint64_t{value.seconds} << 32) | value.fraction);
          return 't';
        } else if constexpr (std::is_same_v<T, double>) {
          wire::put_u64(out, std::bit_cast<std::uint64_t>(value));
          return 'd';
        } else if constexpr (std::is_same_v<T, bool>) {
          // The tag holds the value, so nothing is added to the payload.
          return value ? 'T' : 'F';
        } else if constexpr (std::is_same_v<T, Nil>) {
          return 'N';
        } else if constexpr (std::is_same_v<T, Infinitum>) {
          return 'I';
        } else if constexpr (std::is_same_v<T, Char>) {
          wire::put_u32(out, value.value);
          return 'c';
        } else if constexpr (std::is_same_v<T, Colour>) {
          wire::put_u32(out, value.rgba);
          return 'r';
        } else {
          // A new kind of argument without a branch of its own stops the build here instead of
          // being written as MIDI.
          static_assert(std::is_same_v<T, MidiMessage>);
          out.insert(out.end(), value.bytes.begin(), value.bytes.end());
          return 'm';
        }
      },
      argument);
}

}  // namespace

namespace codec {

// The tags come before the arguments on the wire but are known only after each argument was
// visited, hence the separate payload. An error drops whatever payload was already written.
ov_core::Result<Bytes, std::string> encode_message(const Message& message) {
  if (message.address.empty() || message.address.front() != '/')
    return ov_core::err("OSC address must begin with /: " + message.address);
  if (has_zero_byte(message.address)) return ov_core::err(std::string("OSC address contains a zero byte"));
  std::string tags = ",";
  Bytes payload;
  for (const Argument& argument : message.arguments) {
    auto tag = put_argument(payload, argument);
    if (!tag) return ov_core::err(tag.error());
    tags.push_back(*tag);
  }
  Bytes out;
  // The exact final size: "/a" with one int32 takes 4 for the address, 4 for ",i" and 4 for the
  // value, 12 in all.
  out.reserve(wire::padded(message.address.size() + 1) + wire::padded(tags.size() + 1) + payload.size());
  wire::put_string(out, message.address);
  wire::put_string(out, tags);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

}  // namespace codec

// An empty list gives a bundle of 16 bytes, header and time tag, with no elements. One message
// that cannot be encoded fails the whole list.
ov_core::Result<codec::Bytes, std::string> encode(const std::vector<Message>& messages) {
  if (messages.size() == 1) return codec::encode_message(messages.front());
  codec::Bytes out(kBundleHeader.begin(), kBundleHeader.end());
  wire::put_u64(out, kImmediately);
  for (const Message& message : messages) {
    auto element = codec::encode_message(message);
    if (!element) return element;
    // No padding is needed between elements, as every piece of an encoded message is already a
    // multiple of four long.
    wire::put_u32(out, static_cast<std::uint32_t>(element->size()));
    out.insert(out.end(), element->begin(), element->end());
  }
  return out;
}

}  // namespace ov_osc
