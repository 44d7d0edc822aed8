// The application's parameter and macro names.
#include <gtest/gtest.h>

#include <string>

#include "ov_schema/macro_id.h"
#include "ov_schema/param_id.h"

namespace ov_schema {
namespace {

TEST(ParamId, KeysFindTheirIdentifiers) {
  // An empty id marks a key that must not be found: wrong case, a trailing space, a prefix, an
  // extension, the empty key. The last case has an explicit length of 4, so its NUL counts and it
  // differs from "hue".
  const struct {
    std::string_view key;
    std::optional<std::uint32_t> id;
  } cases[] = {
      {"enabled", 0},   {"lookAmount", 2},        {"bandPosition", 708},
      {"hue", 143},     {"colorizerGradient1Saturation", 648},
      {"Enabled", {}},  {"enabled ", {}},         {"bandPos", {}},
      {"", {}},         {"bandPositionX", {}},    {std::string_view("hue\0", 4), {}},
  };
  for (const auto& c : cases) {
    const auto found = ParamId::from_key(c.key);
    // Stopping here on a mismatch also makes the dereference of c.id below valid, since both then
    // hold a value or neither does.
    ASSERT_EQ(found.has_value(), c.id.has_value()) << c.key;
    if (found) {
      EXPECT_EQ(found->value(), *c.id) << c.key;
    }
  }
  static_assert(ParamId::lookAmount.value() == 2);
  static_assert(ParamId::bandPosition.key() == "bandPosition");
  EXPECT_EQ(ParamId::from_key("tapeWear"), ParamId::tapeWear);
}

TEST(ParamId, EveryIdentifierRoundTrips) {
  const auto all = ParamId::all();
  ASSERT_EQ(all.size(), 709u);
  for (std::uint32_t i = 0; i < all.size(); ++i) {
    ASSERT_EQ(all[i].value(), i);
    const std::string_view key = all[i].key();
    // The bounds are met exactly by "hue" with 3 characters and "colorizerGradient1Saturation"
    // with 28, so a shorter or longer key in the table needs them changed.
    EXPECT_GE(key.size(), 3u);
    EXPECT_LE(key.size(), 28u);
    EXPECT_TRUE(key[0] >= 'a' && key[0] <= 'z') << key;
    EXPECT_EQ(ParamId::from_key(key), all[i]) << key;
    EXPECT_EQ(ParamId::from_index(i), all[i]);
  }
  // 709 is the count, one past the last identifier, 708.
  EXPECT_FALSE(ParamId::from_index(709));
}

TEST(MacroId, IndicesAndKeys) {
  // Pins the index order of these two, which the engine's macro list reverses.
  EXPECT_EQ(MacroId::from_index(9)->key(), "tape");
  EXPECT_EQ(MacroId::from_index(10)->key(), "footage");
  EXPECT_EQ(MacroId::from_index(0), MacroId::age);
  EXPECT_EQ(MacroId::from_index(28), MacroId::glitchShape);
  EXPECT_FALSE(MacroId::from_index(29));
  const auto all = MacroId::all();
  ASSERT_EQ(all.size(), 29u);
  for (std::uint32_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].index(), i);
}

}  // namespace
}  // namespace ov_schema
