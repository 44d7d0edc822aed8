/*
 * Makes, parses, prints and hashes 16-byte identifiers. A fresh one comes from the system's random
 * source with its version and variant bits set, while a parsed one keeps its bits as given.
 * Parsing takes hex digits in either case and printing writes upper case, so a round trip
 * normalises the text.
 */
#include "ov_model/session/id.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace ov_model::session {
namespace {

// 16 bytes give 32 hex digits, and the four hyphens make 36.
constexpr std::size_t kTextLength = 36;

bool is_hyphen_position(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// getrandom may return fewer bytes than asked for, so the loop goes on from `filled` until the
// span is full. An empty span makes no call.
void fill_random(std::span<std::uint8_t> bytes) {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n < 0) {
      // A signal interrupted the call before any byte was delivered, so the same request is
      // repeated.
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("could not retrieve random bytes for uuid: ") + std::strerror(errno));
    }
    filled += static_cast<std::size_t>(n);
  }
}

Id Id::fresh() {
  Bytes bytes;
  fill_random(bytes);
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return Id(bytes);
}

ov_core::Result<Id, Problem> Id::parse(std::string_view text) {
  if (text.size() != kTextLength) return ov_core::err(Problem::wrong_format());
  Bytes bytes{};
  std::size_t nibble = 0;
  for (std::size_t i = 0; i < kTextLength; ++i) {
    if (is_hyphen_position(i)) {
      if (text[i] != '-') return ov_core::err(Problem::wrong_format());
      continue;
    }
    const int value = hex_value(text[i]);
    if (value < 0) return ov_core::err(Problem::wrong_format());
    // The first digit of a pair fills the high half and the second is or-ed into the low half:
    // "A7" gives 0xA0, then 0xA7. This relies on the bytes starting at zero.
    bytes[nibble / 2] = static_cast<std::uint8_t>(bytes[nibble / 2] | (nibble % 2 ? value : value << 4));
    ++nibble;
  }
  return Id(bytes);
}

std::string Id::text() const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(kTextLength);
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 land at text positions 8, 13, 18 and 23, the ones parse
    // demands.
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(kHex[bytes_[i] >> 4]);
    out.push_back(kHex[bytes_[i] & 0xF]);
  }
  return out;
}

// Multiplying one half before the xor keeps equal halves from cancelling to zero. The halves are
// read in the machine's byte order, so the hash isn't a value to store.
std::size_t IdHash::operator()(const Id& id) const {
  std::uint64_t a;
  std::uint64_t b;
  std::memcpy(&a, id.bytes().data(), 8);
  std::memcpy(&b, id.bytes().data() + 8, 8);
  return static_cast<std::size_t>(a ^ (b * 0x9E3779B97F4A7C15ull));
}

}  // namespace ov_model::session
