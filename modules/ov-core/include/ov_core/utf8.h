// UTF-8 checks shared by the readers and the engine binding.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ov_core::utf8 {

// Length of the well-formed sequence at `at` (no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0 when it is ill-formed.
std::size_t sequence_length(std::string_view text, std::size_t at);

bool is_valid(std::string_view text);

// The text with every ill-formed part (each maximal subpart of a sequence,
// or a stray byte) replaced by U+FFFD.
std::string lossy(std::string_view text);

}  // namespace ov_core::utf8
