/*
 * Pins down the JSON form of a look record: the exact text toJson writes, and how overlayJson and
 * fromJson read text back, down to the byte offset in an error message. Written values are picked
 * out with member() or handed to a separate JSON parser, while failure checks compare the whole
 * record afterwards so that a partly applied document shows. One check switches the locale that
 * snprintf sees and has to restore it before later number checks run. Random inputs come from
 * fixed seeds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "orvelune/look_json.h"
#include "orvelune/testing/comma_locale.h"

namespace orvelune {
namespace {

// Returns the raw text after the first match of the quoted key, up to the next comma or closing
// brace, so it suits flat documents whose values hold neither. The opening quote is part of the
// search and keeps noise from matching inside a longer key. In {"noise":0.5} the value starts at
// offset 9.
std::string member(const std::string& document, std::string_view key) {
  const std::string quoted = "\"" + std::string(key) + "\":";
  const std::size_t at = document.find(quoted);
  if (at == std::string::npos) return "<missing>";
  const std::size_t start = at + quoted.size();
  return document.substr(start, document.find_first_of(",}", start) - start);
}

TEST(LookJson, DefaultDocument) {
  const std::string json = toJson(CRTParameters{});
  EXPECT_EQ(json.size(), 13316u);
  EXPECT_EQ(json.rfind("{\"schema\":1,\"enabled\":true,\"intensity\":1,\"lookAmount\":1,", 0), 0u);
  EXPECT_TRUE(json.ends_with(",\"bandPosition\":0}"));
  EXPECT_EQ(json.find_first_of(" \t\r\n"), std::string::npos);

  // An independent JSON reader sees the schema and every key in table order.
  const nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(json);
  // One member more than the table has rows, for the leading schema. ASSERT is used because the
  // loop below steps the iterator once per row without testing for the end.
  ASSERT_EQ(parsed.size(), kParamCount + 1);
  auto it = parsed.begin();
  EXPECT_EQ(it.key(), "schema");
  EXPECT_EQ(it.value(), 1);
  for (const ParamDescriptor& row : parameterDescriptors()) {
    ++it;
    EXPECT_EQ(it.key(), row.key);
    EXPECT_EQ(it.value().is_boolean(), row.type == ParamType::Toggle) << row.key;
  }
}

TEST(LookJson, ValuesAreWrittenAsNineDigitGeneralNotation) {
  CRTParameters look;
  look.footageCamera = 3;
  look.degaussAt = -1.0f;
  look.intensity = 1.0f;
  look.footageResolution = 2160.0f;
  look.tapeWear = 0.3f;
  look.noise = 0.005f;
  look.jitter = 0.00001f;
  look.exposure = -0.0f;
  look.enabled = false;
  look.footagePixelate = true;
  const std::string json = toJson(look);
  const struct {
    std::string_view key;
    std::string_view text;
  } cases[] = {
      {"footageCamera", "3"},         {"degaussAt", "-1"},          {"intensity", "1"},
      {"footageResolution", "2160"},  {"tapeWear", "0.300000012"},  {"noise", "0.00499999989"},
      {"jitter", "9.99999975e-06"},   {"exposure", "-0"},           {"enabled", "false"},
      {"footagePixelate", "true"},
  };
  for (const auto& c : cases) EXPECT_EQ(member(json, c.key), c.text) << c.key;
}

// The writer must give the bytes of "%.9g" in the classic locale for any
// float a field can hold, including magnitudes far outside every range.
TEST(LookJson, NumbersMatchClassicPrintf) {
  std::vector<float> values = {0.0f,     1.0f,   -1.0f,   0.1f,     1.0f / 3.0f, 123456789.0f,
                               1e9f,     1e10f,  1e-4f,   1e-5f,    3.4028235e38f, 1.17549435e-38f,
                               1e-45f,   2160.0f, 0.65f,  -273.15f, 100000.0f,   999999999.0f};
  std::mt19937 random(7);
  for (int i = 0; i < 2000; ++i) {
    const std::uint32_t bits = random();
    float value;
    // Random bit patterns spread over the exponents, where a uniform distribution would cluster at
    // large magnitudes. Patterns for infinity and NaN are skipped, as only finite values are
    // compared.
    std::memcpy(&value, &bits, sizeof value);
    if (std::isfinite(value)) values.push_back(value);
  }
  CRTParameters look;
  for (float value : values) {
    look.noise = value;
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.9g", static_cast<double>(value));
    ASSERT_EQ(member(toJson(look), "noise"), expected);
  }
}

TEST(LookJson, OutputDoesNotDependOnTheLocale) {
  CRTParameters look;
  look.tapeWear = 0.3f;
  look.footageResolution = 1234.5f;
  const std::string classic = toJson(look);

  if (test_support::useCommaLocale() == test_support::CommaLocale::none) {
    GTEST_SKIP() << "no locale with a decimal comma is installed or can be generated";
  }
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 0.5);
  const std::string underLocale = toJson(look);
  CRTParameters read;
  const Status status = fromJson(underLocale, read);
  // Restored before the first assertion, since a failing ASSERT returns at once and would leave
  // the comma locale active for later tests, where snprintf would print 0,5 for 0.5.
  test_support::restoreClassicLocale();

  ASSERT_STREQ(probe, "0,5") << "the locale did not take effect";
  const auto differ = std::mismatch(underLocale.begin(), underLocale.end(), classic.begin(),
                                   classic.end());
  EXPECT_TRUE(underLocale == classic)
      << "differs at offset " << (differ.first - underLocale.begin()) << ": "
      << underLocale.substr(differ.first - underLocale.begin(), 40);
  EXPECT_FALSE(status.failed) << status.message;
  EXPECT_TRUE(read == look);
}

struct ErrorCase {
  // An owned string, so that a case can hold a zero byte: the last row passes a length of 3 to
  // keep the one after {}.
  std::string text;
  std::size_t offset;
  std::string_view reason;
};

TEST(LookJson, ParseErrorsNameTheOffsetAndReason) {
  // Offsets are zero-based bytes, taken after skipped white space; at the end of input they equal
  // the text's length. A number is judged as a whole run, so 1.2.3 and 1-2 fail at their start, 5,
  // while 0x10 reads 0 and fails at x, 6. Words match by prefix: truex reads true and fails at 9.
  // Values outside double range fail in both directions, 1e999 and 1e-400.
  const ErrorCase cases[] = {
      {"", 0, "expected '{'"},
      {"   ", 3, "expected '{'"},
      {"  [1]", 2, "expected '{'"},
      {"\xff{}", 0, "expected '{'"},
      {"{", 1, "expected string key"},
      {"{ 1:2}", 2, "expected string key"},
      {"{\"a\":1,}", 7, "expected string key"},
      {"{\"a\":1,", 7, "expected string key"},
      {"{\"a\\\"b\":1}", 3, "escaped keys are not supported"},
      {"{\"abc", 5, "unterminated key"},
      {"{\"x\" 1}", 5, "expected ':'"},
      {"{\"x\"", 4, "expected ':'"},
      {"{\"x\":1e999}", 5, "expected number or boolean"},
      {"{\"x\":-1e999}", 5, "expected number or boolean"},
      {"{\"x\":1e-400}", 5, "expected number or boolean"},
      {"{\"x\":\"1\"}", 5, "expected number or boolean"},
      {"{\"x\":null}", 5, "expected number or boolean"},
      {"{\"x\":1.2.3}", 5, "expected number or boolean"},
      {"{\"x\": [1]}", 6, "expected number or boolean"},
      {"{\"x\":{}}", 5, "expected number or boolean"},
      {"{\"x\":fals}", 5, "expected number or boolean"},
      {"{\"x\":tru}", 5, "expected number or boolean"},
      {"{\"x\":nan}", 5, "expected number or boolean"},
      {"{\"x\":-}", 5, "expected number or boolean"},
      {"{\"x\":+-1}", 5, "expected number or boolean"},
      {"{\"x\":1e}", 5, "expected number or boolean"},
      {"{\"x\":1-2}", 5, "expected number or boolean"},
      {"{\"x\":", 5, "expected number or boolean"},
      {"{\"x\":  ", 7, "expected number or boolean"},
      {"{\"x\":1 2}", 7, "expected ',' or '}'"},
      {"{\"x\":1", 6, "expected ',' or '}'"},
      {"{\"x\":true", 9, "expected ',' or '}'"},
      {"{\"x\":false", 10, "expected ',' or '}'"},
      {"{\"x\":truex}", 9, "expected ',' or '}'"},
      {"{\"x\":0x10}", 6, "expected ',' or '}'"},
      {"{\"x\":1\xff}", 6, "expected ',' or '}'"},
      {"{} x", 3, "trailing characters"},
      {"{ }\n}", 4, "trailing characters"},
      {"{\"x\":1} {}", 8, "trailing characters"},
      {std::string("{}\0", 3), 2, "trailing characters"},
  };
  for (const ErrorCase& c : cases) {
    CRTParameters look;
    look.noise = 0.5f;
    const CRTParameters before = look;
    const Status status = overlayJson(c.text, look);
    EXPECT_TRUE(status.failed) << c.text;
    EXPECT_EQ(status.message, "invalid parameter JSON at offset " + std::to_string(c.offset) +
                                  ": " + std::string(c.reason))
        << c.text;
    EXPECT_TRUE(look == before) << c.text;
  }
}

TEST(LookJson, SchemaVersion) {
  // The last schema member decides, so 2 followed by 1 passes and 1 followed by 2.5 fails.
  // Fractions below 2 pass, and the message names schema 2 for 2.5 and 7 alike. The failing row
  // that also sets noise must leave the defaults in place, so the version is settled before the
  // caller's record changes. An empty message stands for success.
  const struct {
    std::string_view text;
    std::string_view message;
  } cases[] = {
      {R"({"schema":1.9})", ""},
      {R"({"schema":-5})", ""},
      {R"({"schema":0})", ""},
      {R"({"schema":true})", ""},
      {R"({"schema":2,"schema":1})", ""},
      {R"({"schema":2})", "parameter JSON schema 2 is newer than supported (1)"},
      {R"({"schema":7})", "parameter JSON schema 2 is newer than supported (1)"},
      {R"({"noise":2,"schema":1,"schema":2.5})",
       "parameter JSON schema 2 is newer than supported (1)"},
  };
  for (const auto& c : cases) {
    CRTParameters look;
    const Status status = overlayJson(c.text, look);
    EXPECT_EQ(status.failed, !c.message.empty()) << c.text;
    EXPECT_EQ(status.message, c.message) << c.text;
    EXPECT_TRUE(look == CRTParameters{}) << c.text;
  }
}

TEST(LookJson, MembersGoThroughSetValue) {
  // Expected values are those left after range and kind are applied: 0.6 turns a toggle on, 2.5
  // rounds to 3, and 5. and 007 both end at 4, the top of the noise range. A repeated key takes
  // the last value. The reader accepts more than strict JSON: a leading plus, a bare leading or
  // trailing point, leading zeros, and vertical tab and form feed as white space.
  const struct {
    std::string_view text;
    ParamId id;
    double stored;
  } cases[] = {
      {R"({"enabled":0.6})", ParamId::enabled, 1},
      {R"({"enabled":false})", ParamId::enabled, 0},
      {R"({"footageCamera":2.5})", ParamId::footageCamera, 3},
      {R"({"footageCamera":true})", ParamId::footageCamera, 1},
      {R"({"intensity":true})", ParamId::intensity, 1},
      {R"({"intensity":7})", ParamId::intensity, 1},
      {R"({"intensity":0.25,"intensity":0.5})", ParamId::intensity, 0.5},
      {R"({"noise":+1})", ParamId::noise, 1},
      {R"({"noise":.5})", ParamId::noise, 0.5},
      {R"({"noise":5.})", ParamId::noise, 4},
      {R"({"noise":007})", ParamId::noise, 4},
      {R"({"noise":-0})", ParamId::noise, 0},
      {R"({"noise":1E-1})", ParamId::noise, static_cast<double>(0.1f)},
      {" \t\v\f\r\n{ \n\"scanlines\" :\t600 , \"noise\":\f2\r}\n ", ParamId::scanlines, 600},
  };
  for (const auto& c : cases) {
    CRTParameters look;
    const Status status = overlayJson(c.text, look);
    EXPECT_FALSE(status.failed) << c.text << ": " << status.message;
    EXPECT_EQ(getValue(look, c.id), c.stored) << c.text;
  }
}

TEST(LookJson, OverlayKeepsValuesAndFromJsonStartsFromDefaults) {
  CRTParameters look;
  look.noise = 2.0f;
  look.scanlines = 600.0f;
  look.carriesGlobalModulation = true;
  look.globalModulation[0][0] = 3.0f;

  // An empty object separates the two readers: overlayJson leaves the record as it was, while
  // fromJson resets it to the defaults, global modulation included.
  for (std::string_view empty : {"{}", " { \n } "}) {
    CRTParameters overlaid = look;
    EXPECT_FALSE(overlayJson(empty, overlaid).failed);
    EXPECT_TRUE(overlaid == look);
    CRTParameters read = look;
    EXPECT_FALSE(fromJson(empty, read).failed);
    EXPECT_TRUE(read == CRTParameters{});
  }

  CRTParameters overlaid = look;
  ASSERT_FALSE(overlayJson(R"({"noise":1})", overlaid).failed);
  EXPECT_EQ(overlaid.noise, 1.0f);
  EXPECT_EQ(overlaid.scanlines, 600.0f);
  EXPECT_TRUE(overlaid.carriesGlobalModulation);

  CRTParameters read = look;
  ASSERT_FALSE(fromJson(R"({"noise":1})", read).failed);
  CRTParameters expected;
  expected.noise = 1.0f;
  EXPECT_TRUE(read == expected);

  // A failure after members were read leaves the caller's record alone.
  CRTParameters failed = look;
  EXPECT_TRUE(fromJson(R"({"noise":1,"scanlines":300,)", failed).failed);
  EXPECT_TRUE(failed == look);
}

TEST(LookJson, UnknownKeysBecomeWarnings) {
  std::vector<std::string> warnings = {"earlier"};
  CRTParameters look;
  // Names match by case, so Noise is unknown while noise is set. Each unknown member adds its raw
  // key bytes after what the list already holds; repeats, the empty key and bytes that are not
  // UTF-8 are kept as they are.
  const std::string text =
      "{\"Noise\":1,\"noise\":2,\"\":0,\"caf\xc3\xa9\":1,\"\xff\xfe\":true,\"Noise\":3}";
  const Status status = overlayJson(text, look, &warnings);
  EXPECT_FALSE(status.failed) << status.message;
  EXPECT_EQ(look.noise, 2.0f);
  const std::vector<std::string> expected = {"earlier", "Noise", "", "caf\xc3\xa9", "\xff\xfe",
                                             "Noise"};
  EXPECT_EQ(warnings, expected);

  // Keys read before a failure stay in the list; no list is fine too.
  warnings.clear();
  // a and b are listed because their values were read; c is not, since its missing value is the
  // error.
  EXPECT_TRUE(fromJson(R"({"a":1,"b":2,"c":})", look, &warnings).failed);
  EXPECT_EQ(warnings, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(overlayJson(R"({"a":1})", look).failed);
}

TEST(LookJson, RandomRecordsRoundTrip) {
  std::mt19937_64 random(42);
  for (int round = 0; round < 100; ++round) {
    CRTParameters look;
    for (const ParamDescriptor& row : parameterDescriptors()) {
      const double span = row.maximum - row.minimum;
      // The draw goes a tenth of the span past each end, so about one value in six has to be
      // clamped by setValue. The stored result is what must survive the trip.
      std::uniform_real_distribution<double> value(row.minimum - 0.1 * span,
                                                   row.maximum + 0.1 * span);
      setValue(look, row.id, value(random));
    }
    CRTParameters carrying = look;
    carrying.carriesGlobalModulation = true;
    carrying.globalModulation[3][5] = 0.75f;

    CRTParameters read;
    read.noise = 3.0f;
    // The global block is set on the copy being written, yet the result is compared with look,
    // which lacks it: toJson leaves it out and the reader returns it cleared.
    const Status status = fromJson(toJson(carrying), read);
    ASSERT_FALSE(status.failed) << status.message;
    ASSERT_TRUE(read == look) << "round " << round;
    EXPECT_FALSE(read.carriesGlobalModulation);
  }
}

// Damaged documents fail with a message; none may crash or half-apply.
TEST(LookJson, DamagedDocumentsFailCleanly) {
  CRTParameters source;
  source.noise = 0.5f;
  const std::string document = toJson(source);
  const auto check = [](std::string_view text) {
    CRTParameters look;
    look.scanlines = 700.0f;
    const CRTParameters before = look;
    std::vector<std::string> warnings;
    const Status status = overlayJson(text, look, &warnings);
    if (status.failed) {
      EXPECT_TRUE(status.message.starts_with("invalid parameter JSON at offset ") ||
                  status.message.starts_with("parameter JSON schema "))
          << status.message;
      EXPECT_TRUE(look == before);
    }
    return status.failed;
  };

  // A prefix lacks the closing brace, so each one must fail. Lengths up to 64 are tried one by
  // one, then in steps of 97 to limit the number of parses.
  for (std::size_t length = 0; length < document.size(); length += length < 64 ? 1 : 97) {
    EXPECT_TRUE(check(std::string_view(document).substr(0, length))) << length;
  }

  std::mt19937 random(3);
  for (int i = 0; i < 300; ++i) {
    std::string damaged = document;
    for (int j = 0; j < 3; ++j) {
      damaged[random() % damaged.size()] = static_cast<char>(random() % 256);
    }
    // The result is ignored because three random bytes can leave the document valid; the checks
    // inside the lambda still apply.
    check(damaged);
  }

  // Long inputs follow the same rules: 8 MiB of blanks alone is no object, but blanks around {}
  // are fine. A million nines overflow a double and fail, while a million decimals after 0. only
  // add precision.
  const std::string huge(8 << 20, ' ');
  EXPECT_TRUE(check(huge));
  EXPECT_FALSE(check(huge + "{}" + huge));
  EXPECT_TRUE(check("{\"noise\":" + std::string(1 << 20, '9') + "}"));
  EXPECT_FALSE(check("{\"noise\":0." + std::string(1 << 20, '1') + "}"));
  EXPECT_TRUE(check("{\"" + std::string(1 << 20, 'k')));

  std::string manyMembers = "{";
  for (int i = 0; i < 50000; ++i) manyMembers += "\"unknownKey\":1,";
  manyMembers += "\"noise\":1}";
  EXPECT_FALSE(check(manyMembers));
}

}  // namespace
}  // namespace orvelune
