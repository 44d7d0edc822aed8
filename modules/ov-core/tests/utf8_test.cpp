// UTF-8 checks and the replacement of ill-formed parts.
#include <gtest/gtest.h>

#include "ov_core/utf8.h"

namespace ov_core::utf8 {
namespace {

TEST(Utf8, ValidityAndReplacement) {
  const std::string r = "\xEF\xBF\xBD";
  const struct {
    std::string_view text;
    bool valid;
    std::string lossy;
  } cases[] = {
      {"plain", true, "plain"},
      {"caf\xc3\xa9 \xf0\x9f\x8e\xac", true, "caf\xc3\xa9 \xf0\x9f\x8e\xac"},
      {"a\xff" "b", false, "a" + r + "b"},
      {"\xc0\xaf", false, r + r},                   // overlong lead
      {"\xe2\x82", false, r},                       // truncated: one maximal subpart
      {"\xe2\x82z", false, r + "z"},
      {"\xed\xa0\x80", false, r + r + r},           // a surrogate
      {"\xf4\x90\x80\x80", false, r + r + r + r},   // above U+10FFFF
      {"\xf0\x9f\x8e", false, r},
      {"", true, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_valid(c.text), c.valid) << c.text;
    EXPECT_EQ(lossy(c.text), c.lossy) << c.text;
  }
}

}  // namespace
}  // namespace ov_core::utf8
