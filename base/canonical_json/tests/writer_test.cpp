/*
 * Pins the canonical text byte for byte, from single numbers and strings up to nested containers.
 * Tables and literal layouts fix the exact form, while two tests check meaning instead: strtod
 * must read each number back unchanged, and an outside JSON parser must accept a whole document.
 * Changing a layout rule in the writer therefore means changing the expected text here.
 */
#include "ov_canonical_json/writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>

namespace ov_canonical_json {
namespace {

// The rows sit on both sides of each layout switch: 0.0001 stays plain while 0.00001 becomes
// 1e-05, and 1e15 is written out while 1e16 gets an exponent. 0.30000000000000004 needs all 17
// significant digits to read back as itself.
TEST(CanonicalNumber, ShortestDigitsLaidOutByExponent) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {1.0, "1"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {0.30000000000000004, "0.30000000000000004"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {0.00012, "0.00012"},
      {1234567.0, "1234567"},
      {1e15, "1000000000000000"},
      {1e16, "1e+16"},
      {1.5e16, "1.5e+16"},
      {-2.5e-7, "-2.5e-07"},
      {1e100, "1e+100"},
      {5e-324, "5e-324"},
      {0.0, "0"},
      {-0.0, "-0"},
      {1234.5, "1234.5"},
      {123456789012345.6, "123456789012345.6"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {-0.00099, "-0.00099"},
  };
  for (const auto& c : cases) EXPECT_EQ(number(c.value), c.text) << c.text;
}

TEST(CanonicalNumber, ReadsBackToTheSameDouble) {
  // A fixed start makes every run test the same values. It must not be zero: the shifts and xors
  // below would then yield zero forever.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 20000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    double value;
    static_assert(sizeof value == sizeof state);
    // The state's bits are taken as a double, which reaches very large, very small and negative
    // values alike; patterns that are a NaN or an infinity are skipped, as number takes finite
    // values only.
    std::memcpy(&value, &state, sizeof value);
    if (!std::isfinite(value)) continue;
    const std::string text = number(value);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
  }
}

// The strings with control bytes are built with an explicit length where a NUL matters: a plain
// literal holding just a NUL would arrive as an empty string. 0x7f and the UTF-8 bytes of "é" must
// pass through unescaped.
TEST(CanonicalString, EscapesControlsQuotesAndSlashesOnly) {
  const struct {
    std::string text;
    const char* quoted;
  } cases[] = {
      {"a/b", R"("a\/b")"},
      {"/Users/a/b.mov", R"("\/Users\/a\/b.mov")"},
      {"say \"hi\" \\ there", R"("say \"hi\" \\ there")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("\x01\x1f\x0b", 3), R"("\u0001\u001f\u000b")"},
      {std::string(1, '\0'), R"("\u0000")"},
      {"\x7f", "\"\x7f\""},
      {"é", "\"é\""},
      {"", R"("")"},
  };
  for (const auto& c : cases) {
    std::string out;
    string(c.text, out);
    EXPECT_EQ(out, c.quoted);
  }
}

// 0 and 0.0 take different branches, signed integer and floating, yet give the same text. The two
// integer limits are each the longest text of their type, and neither would survive a detour
// through double's shortest digits.
TEST(CanonicalWrite, ScalarsAndIntegers) {
  EXPECT_EQ(to_text(Value()), "null");
  EXPECT_EQ(to_text(true), "true");
  EXPECT_EQ(to_text(false), "false");
  EXPECT_EQ(to_text(0), "0");
  EXPECT_EQ(to_text(0.0), "0");
  EXPECT_EQ(to_text(-0.0), "-0");
  EXPECT_EQ(to_text(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(to_text(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
  EXPECT_EQ(to_text(std::numeric_limits<double>::infinity()), "null");
  EXPECT_EQ(to_text(std::nan("")), "null");
}

TEST(CanonicalWrite, LayoutOfContainers) {
  EXPECT_EQ(to_text(Object{}), "{\n\n}");
  EXPECT_EQ(to_text(Array{}), "[\n\n]");
  // The literal has to reach the const char* constructor; without it the pointer would convert to
  // bool and print as true.
  EXPECT_EQ(to_text(Array{1, "a/b"}), "[\n  1,\n  \"a\\/b\"\n]");
  EXPECT_EQ(to_text(Object{{"b", Array{}}, {"a", Object{}}}),
            "{\n"
            "  \"a\" : {\n"
            "\n"
            "  },\n"
            "  \"b\" : [\n"
            "\n"
            "  ]\n"
            "}");
  EXPECT_EQ(to_text(Object{{"x", Array{Object{{"k", 1.5}}, Array{true}}}}),
            "{\n"
            "  \"x\" : [\n"
            "    {\n"
            "      \"k\" : 1.5\n"
            "    },\n"
            "    [\n"
            "      true\n"
            "    ]\n"
            "  ]\n"
            "}");
  // At depth 2 only the closing bracket is indented, by four spaces, since the opening one belongs
  // to a line the caller began.
  std::string nested;
  write(Array{}, 2, nested);
  EXPECT_EQ(nested, "[\n\n    ]");
}

TEST(CanonicalWrite, KeysInByteOrder) {
  // Order follows the raw key bytes, not the escaped text: 0x1f comes first although it is written
  // with a backslash, which would sort after "Z". "lane" precedes "lanes" as its prefix, and 0xc3
  // comes last because bytes compare as unsigned.
  const Object object{{"lanes", 1}, {"a", 2}, {"Z", 3}, {"lane", 4}, {"\xc3\xa9", 5}, {"\x1f", 6}};
  EXPECT_EQ(to_text(object),
            "{\n"
            "  \"\\u001f\" : 6,\n"
            "  \"Z\" : 3,\n"
            "  \"a\" : 2,\n"
            "  \"lane\" : 4,\n"
            "  \"lanes\" : 1,\n"
            "  \"\xc3\xa9\" : 5\n"
            "}");
}

TEST(CanonicalWrite, OutsideParserAcceptsTheOutput) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not installed";
  const Object document{{"path", "/a/b"},     {"empty", Object{}},        {"list", Array{}},
                        {"n", -2.5e-7},        {"big", 1e16},              {"ctl", std::string("\x01\t")},
                        {"nested", Array{Object{{"q", "\"\\"}}, nullptr}}};
  const char* dir = std::getenv("ORVELUNE_TEST_TMP");
  // The process id keeps test processes running side by side from sharing a file.
  const std::string path =
      std::string(dir ? dir : "/tmp") + "/canonical-writer-check-" + std::to_string(::getpid()) + ".json";
  std::system(("mkdir -p '" + std::string(dir ? dir : "/tmp") + "'").c_str());
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before python3 opens it.
  std::ofstream(path, std::ios::binary) << to_text(document);
  EXPECT_EQ(std::system(("python3 -c 'import json,sys; json.load(open(sys.argv[1]))' '" + path + "'").c_str()), 0);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace ov_canonical_json
