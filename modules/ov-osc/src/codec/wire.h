// Big-endian words and padded strings of the OSC wire format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace ov_osc::wire {

// Strings and blobs are padded with zero bytes to a multiple of four.
constexpr std::size_t padded(std::size_t length) { return (length + 3) & ~std::size_t{3}; }

inline std::uint32_t read_u32(const std::uint8_t* at) {
  return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) | (std::uint32_t{at[2]} << 8) | at[3];
}

inline std::uint64_t read_u64(const std::uint8_t* at) {
  return (std::uint64_t{read_u32(at)} << 32) | read_u32(at + 4);
}

inline void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

inline void put_u64(std::vector<std::uint8_t>& out, std::uint64_t value) {
  put_u32(out, static_cast<std::uint32_t>(value >> 32));
  put_u32(out, static_cast<std::uint32_t>(value));
}

// The text, its zero terminator and the padding after it.
inline void put_string(std::vector<std::uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
  out.resize(out.size() + padded(text.size() + 1) - text.size(), 0);
}

// Index of the first zero byte at or after `from`, if any.
inline std::optional<std::size_t> find_zero(std::span<const std::uint8_t> bytes, std::size_t from) {
  if (from >= bytes.size()) return std::nullopt;
  const void* zero = std::memchr(bytes.data() + from, 0, bytes.size() - from);
  if (!zero) return std::nullopt;
  return static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - bytes.data());
}

}  // namespace ov_osc::wire
