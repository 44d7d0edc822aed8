/*
 * Covers the text side of a numeric field: number reads what was typed, string writes a value with
 * two decimals, and the help text, the error message and a new draft are built from a range, a
 * unit and a scale. Ranges are given unscaled, and the scale is applied for display. Results are
 * compared exactly, so the rounding of parsed values is fixed to the last bit.
 */
#include "ov_ui/numeric/numeric_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ov_ui::numeric {
namespace {

TEST(NumericText, ReadsTypedText) {
  struct Case {
    std::string text;
    std::string unit;
    std::optional<double> expected;
  };
  // A comma is read as the decimal point, so "1,5" is 1.5 while "1,000.5" has two points and is
  // refused. A value too large for a double is refused too, but one too small becomes 0.
  // Hexadecimal needs a lower-case "0x", though its exponent may be "p" or "P": "0x1.8p3" is 1.5 *
  // 8 = 12.
  const std::vector<Case> cases = {
      {" 42 ", "", 42},
      {"42 ms", "ms", 42},
      {"42ms", "ms", 42},
      {"42 MS", "ms", 42},
      {"42", "ms", 42},
      {"ms", "ms", std::nullopt},
      {" ms", "ms", std::nullopt},
      {"1,5", "", 1.5},
      {"1,000.5", "", std::nullopt},
      {"\u22123", "", -3},
      {"+.5", "", 0.5},
      {".", "", std::nullopt},
      {"1e", "", std::nullopt},
      {"1 000", "", std::nullopt},
      {"", "", std::nullopt},
      {"inf", "", std::nullopt},
      {"NaN", "", std::nullopt},
      {"1e400", "", std::nullopt},
      {"0x10", "", 16},
      {"-0x1p-2", "", -0.25},
      {"0x1P+3", "", 8},
      {"0X10", "", std::nullopt},
      {"0x1p99999", "", std::nullopt},
      {"0x1p-99999", "", 0},
      // Beyond the table: the rest of the grammar.
      {"5.", "", 5},
      {"1E-2", "", 0.01},
      {"1e-400", "", 0},
      {"0x1.8p3", "", 12},
      {"-0xA", "", -10},
      {"0x.8", "", 0.5},
      {"0x", "", std::nullopt},
      {"0x1p", "", std::nullopt},
      {"0x1g", "", std::nullopt},
      {"0x1p+", "", std::nullopt},
      {"0x.", "", std::nullopt},
      {"0x1_0", "", std::nullopt},
      {"0x1p99999999999999999999999", "", std::nullopt},  // an over-long exponent saturates
      {"0x123456789abcdef123", "", 0x123456789abcdef123p0},  // dropped digits scale the value
      {"0x10000000000000008p0", "", 0x10000000000000008p0},  // a dropped non-zero digit rounds up
      {"--1", "", std::nullopt},
      {"1_000", "", std::nullopt},
      {"12\u00a0%", "%", 12},
      {"\u200312 ms\u3000", "ms", 12},
      {"12\nms", "ms", std::nullopt},  // a line break does not separate a unit
      {"3 \u00b5s", "\u00b5S", 3},     // lowered on both sides
      {"7 e\u0301", "\u00e9", 7},      // compared decomposed
      {"7 \u00e9", "e", std::nullopt},  // the acute is part of the last cluster
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\" unit \"" + c.unit + "\"");
    const auto read = number(c.text, c.unit);
    // Stops the test on a mismatch, so that expected holds a value whenever read does in the
    // comparison below.
    ASSERT_EQ(read.has_value(), c.expected.has_value());
    if (read) {
      EXPECT_EQ(*read, *c.expected);
    }
  }
}

TEST(NumericText, NegativeZeroStaysNegative) {
  for (const char* text : {"-0", "\u22120,0", "-0x0"}) {
    SCOPED_TRACE(text);
    const auto read = number(text, "");
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, 0.0);
    // The comparison above cannot tell -0.0 from 0.0; only the sign bit can.
    EXPECT_TRUE(std::signbit(*read));
  }
}

TEST(NumericText, FormatsTwoDecimals) {
  struct Case {
    double value;
    const char* text;
  };
  // 0.125 and 0.375 are exact in binary and lie halfway, so they show ties going to the even
  // digit: 0.12 and 0.38. A negative value that rounds to zero loses its sign, while -0.006 keeps
  // it as -0.01.
  for (const auto& [value, text] : std::vector<Case>{{-0.001, "0.00"},
                                                    {-0.006, "-0.01"},
                                                    {0.125, "0.12"},
                                                    {2.5, "2.50"},
                                                    {-0.0, "0.00"},
                                                    {0.375, "0.38"},
                                                    {1e21, "1000000000000000000000.00"},
                                                    {NAN, "NaN"},
                                                    {-INFINITY, "-inf"},
                                                    {INFINITY, "inf"}}) {
    // This string is the function of ov_ui::numeric, not the standard class.
    EXPECT_EQ(string(value), text) << value;
  }
}

TEST(NumericText, HelpAndInvalidTexts) {
  // Both bounds are multiplied by the scale, so 0 to 1 at 100 reads 0.00 to 100.00.
  EXPECT_EQ(help_text({0, 1}, "%", 100),
            "Click to type % \u00b7 Enter or Tab to apply \u00b7 Escape to cancel \u00b7 Range 0.00 to 100.00 %");
  EXPECT_EQ(invalid_message({0, 1}, "%", 100),
            "Enter a number between 0.00 and 100.00 %. Your previous value is unchanged.");
  // The spaces around the unit stay when it is empty, so the expected texts contain them as well.
  EXPECT_EQ(invalid_message({0, 1}, "", 1), "Enter a number between 0.00 and 1.00 . Your previous value is unchanged.");
  EXPECT_EQ(help_text({-1, 1}, "", 1),
            "Click to type  \u00b7 Enter or Tab to apply \u00b7 Escape to cancel \u00b7 Range -1.00 to 1.00 ");
}

TEST(NumericText, DraftStartsFromTheClampedScaledValue) {
  // The clamp comes before the scale: 1.5 becomes 1, then 100.00. Scaling first would compare 150
  // with a range that ends at 1.
  const auto draft = Draft::start(1.5, {0, 1}, "%", 100);
  EXPECT_EQ(draft.text, "100.00");
  EXPECT_EQ(draft.unit, "%");
  EXPECT_EQ(draft.scale, 100);
  EXPECT_EQ(Draft::start(0.25, {0, 1}, "%", 100).text, "25.00");
}

}  // namespace
}  // namespace ov_ui::numeric
