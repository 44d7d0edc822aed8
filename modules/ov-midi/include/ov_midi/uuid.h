// Binding identities: 128-bit UUIDs, written in the upper-case hyphenated
// form and read in any textual form the UUID standard allows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ov_midi::binding {

using Uuid = std::array<std::uint8_t, 16>;

// A random version-4 UUID.
Uuid random_uuid();

// "0E6F1C2A-5B3D-4C8E-9A71-2F4B6D8E0A13".
std::string uppercase_uuid(const Uuid& id);

// Hyphenated (8-4-4-4-12), 32 digits without hyphens, hyphenated in braces,
// or hyphenated after "urn:uuid:"; digits of either case.
std::optional<Uuid> parse_uuid(std::string_view text);

}  // namespace ov_midi::binding
