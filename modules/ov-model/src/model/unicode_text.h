// Unicode building blocks of the look identity, search and ordering rules:
// code points of UTF-8 text (ill-formed bytes become U+FFFD), canonical
// decomposition and per-character case mappings.
#pragma once

#include <string>
#include <string_view>

namespace ov_model::unicode {

std::u32string decode(std::string_view utf8);
std::string encode(std::u32string_view text);

// Canonical decomposition (NFD).
std::u32string nfd(std::u32string_view text);

// General category Mn, Mc or Me.
bool is_mark(char32_t c);
// Alphabetic, or general category Nd, Nl or No.
bool is_alphanumeric(char32_t c);
bool is_white_space(char32_t c);

// Without the characters `trimmed` selects at both ends.
std::u32string_view trim(std::u32string_view text, bool (*trimmed)(char32_t));

// Full case mappings of each character on its own; one character may become
// several. No context rules apply: a capital sigma always lowers to σ.
std::u32string lower_each(std::u32string_view text);
std::u32string upper_each(std::u32string_view text);

// Canonical decomposition with the combining marks dropped, then lower case.
std::u32string folded(std::string_view utf8);

}  // namespace ov_model::unicode
