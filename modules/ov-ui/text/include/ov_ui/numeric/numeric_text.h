// What a user types into a numeric field, read as a number, and the texts
// such a field shows. Pure functions: no state, no locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ov_ui::numeric {

// A field's inclusive range of model values.
struct Range {
  double lower = 0;
  double upper = 1;
};

// Reads typed text with an optional unit after the number ("12", "12ms",
// "12 MS" with the unit "ms"): a comma is the decimal separator, U+2212 a
// minus, "0x" starts a hexadecimal number with an optional binary exponent.
// Nothing for text that breaks the grammar or reads as a non-finite value.
std::optional<double> number(std::string_view text, std::string_view unit);

// `decimals` digits after a point, whatever the process's locale (the
// application takes it from the environment, and printf would then write a
// decimal comma); a value that rounds to zero has no minus.
std::string fixed(double value, int decimals);

// Two decimals, rounded from the exact value with ties to even; "-0.00"
// becomes "0.00"; "NaN", "inf", "-inf".
std::string string(double value);

// The field's one-line guidance and the message that rejects typed text;
// `scale` turns model values into displayed ones.
std::string help_text(Range range, std::string_view unit, double scale);
std::string invalid_message(Range range, std::string_view unit, double scale);

// The starting point of one edit.
struct Draft {
  std::string text;  // string() of scale × the value clamped into the range
  std::string unit;
  double scale = 1.0;

  static Draft start(double value, Range range, std::string_view unit, double scale);
};

}  // namespace ov_ui::numeric
