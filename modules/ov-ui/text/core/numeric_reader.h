// The steps of the number reader, apart for the Unicode work.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ov_ui::numeric {

// Without Unicode White_Space at either end.
std::string_view trim_white_space(std::string_view text);
// The text before `unit` when it ends with it (compared lower-cased and
// decomposed, cluster by cluster), else the text; an empty unit changes
// nothing.
std::string strip_unit(std::string_view text, std::string_view unit);
// U+2212 MINUS SIGN becomes a hyphen-minus.
std::string replace_minus_signs(std::string_view text);
// The digits after "0x", with an optional binary exponent; unsigned.
std::optional<double> read_hex(std::string_view text);
// Roughly the decimal exponent of a well-formed unsigned decimal text's
// leading digit: positive for large values, not positive for small ones.
std::int64_t decimal_magnitude(std::string_view text);

}  // namespace ov_ui::numeric
