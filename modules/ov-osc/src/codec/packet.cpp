/*
 * Unpacks a received packet into a flat list of messages and keeps as much of a damaged one as can
 * be read. packet tells bundles from messages; bundle calls packet again for each element, one
 * level deeper. message tries the strict decoder first and, if that does not serve, reads the
 * longest readable run of arguments through TolerantReader. Both ways leave only plain kinds of
 * argument, with time tags as int64 and the rarer kinds as nil.
 */
#include <string_view>

#include "ov_core/utf8.h"
#include "ov_osc/codec.h"
#include "wire.h"

namespace ov_osc::codec {
namespace {

constexpr std::string_view kBundleTag{"#bundle\0", 8};
constexpr std::string_view kKnownTags = "ifdhtsSTFNIbcrm";
// Header, time tag and one element size.
constexpr std::size_t kSmallestBundle = 20;

bool is_known(char tag) { return kKnownTags.find(tag) != std::string_view::npos; }
bool becomes_nil(char tag) { return tag == 'I' || tag == 'c' || tag == 'm' || tag == 'r'; }

// The tag as the tolerant reader asks the strict codec for it: kinds that
// end up as nil are read as four-byte integers, time tags as int64.
char tolerant_tag(char tag) {
  switch (tag) {
    case 'S':
      return 's';
    case 'c':
    case 'm':
    case 'r':
      return 'i';
    case 't':
      return 'h';
    default:
      return tag;
  }
}

// Reads the first `count` tags' arguments from the received argument bytes
// by building a clean message in front of them.
class TolerantReader {
 public:
  // Keeps a reference and views, so the address and the packet bytes must outlive the reader.
  TolerantReader(const std::string& address, std::string_view tags, std::span<const std::uint8_t> arguments)
      : address_(address), tags_(tags), arguments_(arguments) {}

  // count must not exceed the number of tags. The argument bytes are always copied whole; those
  // beyond the first count arguments are trailing bytes that decode_message ignores.
  std::optional<Message> read(std::size_t count) const {
    std::string tags = ",";
    for (std::size_t i = 0; i < count; ++i) tags.push_back(tolerant_tag(tags_[i]));
    Bytes image;
    image.reserve(wire::padded(address_.size() + 1) + wire::padded(tags.size() + 1) + arguments_.size());
    wire::put_string(image, address_);
    wire::put_string(image, tags);
    image.insert(image.end(), arguments_.begin(), arguments_.end());
    return decode_message(image);
  }

 private:
  const std::string& address_;
  std::string_view tags_;
  std::span<const std::uint8_t> arguments_;
};

// Elements are added in the order they arrive. A size that is zero or runs past the end stops the
// bundle, but messages already taken from it stay in the list.
void bundle(std::span<const std::uint8_t> bytes, unsigned depth, std::vector<Message>& messages) {
  if (bytes.size() < kSmallestBundle) return;
  std::size_t at = 16;  // the time tag is not read: everything is handled on arrival
  // at never passes the end, so the difference cannot wrap. Fewer than four bytes cannot hold
  // another size.
  while (bytes.size() - at > 3) {
    const std::uint32_t size = wire::read_u32(bytes.data() + at);
    at += 4;
    if (size == 0 || size > bytes.size() - at) return;
    packet(bytes.subspan(at, size), depth + 1, messages);
    at += size;
  }
}

// Expects at least one byte, which packet ensures. Without a leading slash nothing is added; with
// a readable address but no usable tags the message is kept without arguments.
void message(std::span<const std::uint8_t> bytes, std::vector<Message>& messages) {
  if (bytes.front() != '/') return;
  const auto address_end = wire::find_zero(bytes, 1);
  if (!address_end) return;
  std::string address = ov_core::utf8::lossy(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), *address_end));

  // Rounds up past the address, its zero and the padding: a zero at 4 or at 7 both put the tags at
  // 8.
  const std::size_t tags_at = (*address_end & ~std::size_t{3}) + 4;
  if (tags_at >= bytes.size() || bytes[tags_at] != ',') {
    messages.push_back({std::move(address), {}});
    return;
  }
  const auto tags_end = wire::find_zero(bytes, tags_at + 1);
  if (!tags_end) {
    messages.push_back({std::move(address), {}});
    return;
  }
  const std::string_view tags(reinterpret_cast<const char*>(bytes.data()) + tags_at + 1, *tags_end - tags_at - 1);
  // An unknown tag ends the usable part, because the bytes of the arguments after it can no longer
  // be located.
  std::size_t known = 0;
  while (known < tags.size() && is_known(tags[known])) ++known;

  if (known == tags.size() && tags.find('S') == std::string_view::npos) {
    if (auto decoded = decode_message(bytes)) {
      normalize(decoded->arguments);
      // Uses the address made above, not the decoded one. An address that is not valid UTF-8 fails
      // the strict decoder and reaches the tolerant path instead.
      messages.push_back({std::move(address), std::move(decoded->arguments)});
      return;
    }
  }

  // The padding after the tags may be cut off at the end of the packet; the limit then gives an
  // empty range, which still serves tags without a payload.
  const std::size_t arguments_at = std::min(bytes.size(), (*tags_end & ~std::size_t{3}) + 4);
  const TolerantReader reader(address, tags, bytes.subspan(arguments_at));
  std::optional<Message> decoded = reader.read(known);
  if (!decoded) {
    // A failure can only come from an argument that cannot be read, so the
    // readable arguments are a leading run: find its longest length.
    long lo = 0;
    long hi = static_cast<long>(known);
    for (;;) {
      // Rounds up so that the search moves on when lo and hi are neighbours. With three tags and a
      // broken third, 2 succeeds, 3 fails, hi becomes 2 and the search ends with two arguments.
      const long mid = (lo + hi + 1) / 2;
      if (auto attempt = mid >= 0 ? reader.read(static_cast<std::size_t>(mid)) : std::nullopt) {
        lo = mid;
        decoded = std::move(attempt);
        if (mid >= hi) break;
      } else {
        hi = mid - 1;
        if (lo >= hi) break;
      }
    }
    // When no attempt succeeded, lo is still 0 and this reads the message without arguments.
    if (!decoded || decoded->arguments.size() != static_cast<std::size_t>(lo)) decoded = reader.read(lo);
  }
  if (!decoded) {
    messages.push_back({std::move(address), {}});
    return;
  }
  // Each tag gives exactly one argument, so the original tag at k still tells which integers stood
  // in for another kind.
  for (std::size_t k = 0; k < tags.size() && k < decoded->arguments.size(); ++k)
    if (becomes_nil(tags[k])) decoded->arguments[k] = Nil{};
  messages.push_back({std::move(address), std::move(decoded->arguments)});
}

}  // namespace

// The depth limit bounds the recursion that nested bundles cause; anything deeper is dropped
// without a word.
void packet(std::span<const std::uint8_t> bytes, unsigned depth, std::vector<Message>& messages) {
  if (depth > kMaxBundleDepth || bytes.empty()) return;
  if (bytes.size() >= kBundleTag.size() && std::equal(kBundleTag.begin(), kBundleTag.end(), bytes.begin())) {
    bundle(bytes, depth, messages);
    return;
  }
  message(bytes, messages);
}

// Each new value is complete before it is assigned, since the assignment destroys the alternative
// that tag or symbol points into. A time tag with its top bit set becomes a negative int64.
void normalize(std::vector<Argument>& arguments) {
  for (Argument& argument : arguments) {
    if (const auto* tag = std::get_if<TimeTag>(&argument)) {
      argument = static_cast<std::int64_t>((std::uint64_t{tag->seconds} << 32) | tag->fraction);
    } else if (auto* symbol = std::get_if<Symbol>(&argument)) {
      argument = std::string(std::move(symbol->text));
    } else if (std::holds_alternative<Infinitum>(argument) || std::holds_alternative<Char>(argument) ||
               std::holds_alternative<Colour>(argument) || std::holds_alternative<MidiMessage>(argument)) {
      argument = Nil{};
    }
  }
}

}  // namespace ov_osc::codec
