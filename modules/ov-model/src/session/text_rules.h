// The Unicode rules of names, hosts and addresses.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ov_model::session::text {

// Extended grapheme clusters of UTF-8 text.
std::size_t grapheme_count(std::string_view utf8);

// The first `count` extended grapheme clusters of UTF-8 text; shorter text
// whole.
std::string_view grapheme_prefix(std::string_view utf8, std::size_t count);

// Any character with the Unicode White_Space property.
bool contains_white_space(std::string_view utf8);

// Without White_Space characters at both ends.
std::string_view trim_white_space(std::string_view utf8);

// Full Unicode lower and upper case (root locale).
std::string lower_case(std::string_view utf8);
std::string upper_case(std::string_view utf8);

}  // namespace ov_model::session::text
