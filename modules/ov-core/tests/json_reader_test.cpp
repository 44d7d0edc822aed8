// What the strict reader adds for the engine documents: unsigned integers,
// records written as arrays, and positions in messages. The rest of its
// grammar is covered by the session reader's tests.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <optional>

#include "ov_core/json/reader.h"
#include "ov_core/json/record.h"

namespace ov_core::json {
namespace {

// Runs `read` on a fresh reader and returns the text of the ReadFailure it throws, or "" when
// nothing was thrown. expect_end is inside the try, so text left over after a good value counts as
// a failure too.
std::string failure(std::string_view text, auto read) {
  try {
    JsonReader in(text);
    read(in);
    in.expect_end();
  } catch (const ReadFailure& f) {
    return f.error.text();
  }
  return "";
}

// The limit is inclusive: with a maximum of 10, `10` is read and `11` refused. The type name only
// fills in the message, which is why "u8" appears even beside 64-bit limits. `1e2` is refused
// although 100 is under its limit, because an exponent makes it a floating point.
TEST(JsonReader, UnsignedIntegers) {
  const struct {
    std::string_view text;
    std::uint64_t max;
    std::optional<std::uint64_t> value;
    std::string message;
  } cases[] = {
      {"0", 10, 0, ""},
      {"-0", 10, 0, ""},
      {"10", 10, 10, ""},
      {"4294967295", 4294967295u, 4294967295u, ""},
      {"18446744073709551615", std::numeric_limits<std::uint64_t>::max(), std::numeric_limits<std::uint64_t>::max(), ""},
      {"11", 10, {}, "invalid value: integer `11`, expected u8 at line 1 column 1"},
      {"-1", 10, {}, "invalid value: integer `-1`, expected u8 at line 1 column 1"},
      {"18446744073709551616", std::numeric_limits<std::uint64_t>::max(), {},
       "invalid value: integer `18446744073709551616`, expected u8 at line 1 column 1"},
      {"1.0", 10, {}, "invalid type: floating point `1.0`, expected u8 at line 1 column 1"},
      {"1e2", 1000, {}, "invalid type: floating point `1e2`, expected u8 at line 1 column 1"},
      {" \"1\"", 10, {}, "invalid type: string, expected u8 at line 1 column 2"},
  };
  for (const auto& c : cases) {
    std::optional<std::uint64_t> value;
    const std::string message = failure(c.text, [&](JsonReader& in) { value = in.read_unsigned(c.max, "u8"); });
    EXPECT_EQ(message, c.message) << c.text;
    if (c.value) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

struct Pair {
  std::string name;
  double size = 0;
  std::optional<bool> flag;
};

// The order of kFields is the order of the elements in the array form. The bool says whether an
// object must have the key; an array needs all three elements even though `flag` is optional.
Pair read_pair(JsonReader& in) {
  static constexpr std::array<Field<Pair>, 3> kFields{{
      {"name", true, [](JsonReader& in, Pair& r) { r.name = in.read_string(); }},
      {"size", true, [](JsonReader& in, Pair& r) { r.size = in.read_number(); }},
      {"flag", false, [](JsonReader& in, Pair& r) { r.flag = in.read_bool(); }},
  }};
  return read_record(in, kFields, "struct Pair", Positional::accepted);
}

TEST(JsonReader, RecordsAsObjectsOrArrays) {
  Pair pair;
  EXPECT_EQ(failure(R"(["a", 2, true])", [&](JsonReader& in) { pair = read_pair(in); }), "");
  EXPECT_EQ(pair.name, "a");
  EXPECT_EQ(pair.size, 2);
  EXPECT_EQ(pair.flag, true);
  // A null element leaves the optional empty. The whole pair is replaced, so the `true` read
  // before cannot linger.
  EXPECT_EQ(failure(R"(["a", 2, null])", [&](JsonReader& in) { pair = read_pair(in); }), "");
  EXPECT_FALSE(pair.flag);
  EXPECT_EQ(failure(R"({"size":1,"extra":[{}],"name":"b"})", [&](JsonReader& in) { pair = read_pair(in); }), "");
  EXPECT_EQ(pair.name, "b");

  // Columns count from 1. A wrong length or missing field is placed just past the closing bracket:
  // `["a", 2]` has 8 characters and reports column 9. An element too many, a wrong type and a
  // repeated key's value are placed where they start.
  const struct {
    std::string_view text;
    std::string message;
  } cases[] = {
      {R"(["a", 2])", "invalid length 2, expected struct Pair with 3 elements at line 1 column 9"},
      {R"(["a", 2, true, 4])", "invalid length 4, expected struct Pair with 3 elements at line 1 column 16"},
      {"{\n  \"size\": 1\n}", "missing field `name` at line 3 column 2"},
      {R"({"name":"a","name":"b"})", "duplicate field `name` at line 1 column 20"},
      {R"(["a", "2", true])", "invalid type: string, expected a number at line 1 column 7"},
      {"7", "invalid type: number, expected struct Pair at line 1 column 1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure(c.text, [](JsonReader& in) { read_pair(in); }), c.message) << c.text;
  }
}

// `["a"]` has exactly the one element the record needs, so the refusal comes from leaving out
// Positional::accepted.
TEST(JsonReader, ArraysAreRefusedWhereOnlyObjectsAre) {
  static constexpr std::array<Field<Pair>, 1> kFields{{
      {"name", true, [](JsonReader& in, Pair& r) { r.name = in.read_string(); }},
  }};
  EXPECT_EQ(failure(R"(["a"])", [](JsonReader& in) { read_record(in, kFields, "struct Pair"); }),
            "invalid type: sequence, expected struct Pair at line 1 column 1");
}

}  // namespace
}  // namespace ov_core::json
