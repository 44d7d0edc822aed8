// The OSC 1.0 wire format: a strict codec for single messages, the tolerant
// reader of received datagrams around it, and the encoder of replies.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ov_core/result.h"
#include "ov_osc/message.h"

namespace ov_osc::codec {

using Bytes = std::vector<std::uint8_t>;

// Bundles nested deeper than this are dropped.
inline constexpr unsigned kMaxBundleDepth = 7;

// The message in `bytes`, read exactly as its type tags say: none when a
// string lacks its terminator or padding, a string is not UTF-8, a tag is
// unknown or an argument runs past the end. Bytes after the last argument
// are ignored.
std::optional<Message> decode_message(std::span<const std::uint8_t> bytes);

// Fails for an address that does not begin with "/", text with a zero byte
// and blobs too long for their size field.
ov_core::Result<Bytes, std::string> encode_message(const Message& message);

// Appends the messages of one datagram (depth 0) or bundle element, in the
// order they occur. Bundles are flattened and their time tags ignored; what
// cannot be read is skipped, and a message whose arguments are partly broken
// keeps the leading arguments that could be read. Never fails.
void packet(std::span<const std::uint8_t> bytes, unsigned depth, std::vector<Message>& messages);

// Time tags become int64 (seconds × 2^32 + fraction), symbols strings, and
// infinitum, char, colour and MIDI become nil.
void normalize(std::vector<Argument>& arguments);

}  // namespace ov_osc::codec

namespace ov_osc {

// One message alone as a message packet; none or several as one bundle
// whose time tag is "immediately", its elements in list order.
ov_core::Result<codec::Bytes, std::string> encode(const std::vector<Message>& messages);

}  // namespace ov_osc
