/*
 * Checks the ordering of release ids on a table of pairs, each compared in both directions. Number
 * components are compared first, and the pre-release part decides only between equal numbers.
 */
#include "ov_host/release_id.h"

#include <gtest/gtest.h>

namespace ov_host::release_id {
namespace {

TEST(ReleaseId, OrdersReleasesAndPreReleases) {
  using std::strong_ordering;
  struct Case {
    const char* a;
    const char* b;
    strong_ordering order;
  };
  // Numbers compare by value, so 10 is above 9 and "rc.01" equals "rc.1". An unreadable component
  // counts as 0. A release ranks above its own pre-releases, and a pre-release that runs out of
  // identifiers first ranks lower. In the mixed pair "9" and "10a", text order puts "9" higher.
  const Case cases[] = {
      {"1.10.0", "1.9.9", strong_ordering::greater},
      {"beta", "0.0.1", strong_ordering::less},  // "beta" reads as 0.0.0
      {"1.0.0-alpha", "1.0.0-alpha.1", strong_ordering::less},
      {"2.0-", "2.0", strong_ordering::equal},  // a trailing dash is no pre-release
      {"1.2.3", "1.2.3-rc.1", strong_ordering::greater},
      {"1.2.3-beta.2", "1.2.3-beta.10", strong_ordering::less},
      {"1.2", "1.2.0", strong_ordering::equal},
      {"1.2.3-x.9", "1.2.3-x.10a", strong_ordering::greater},  // a mixed pair compares as text
      {"1.2.3.9", "1.2.3.1", strong_ordering::equal},          // a fourth component is ignored
      {"+1.+2.3", "1.2.3", strong_ordering::equal},
      {"1.x.3", "1.0.3", strong_ordering::equal},
      {"18446744073709551616.0.0", "0.0.0", strong_ordering::equal},  // overflow reads as 0
      {"18446744073709551615.0.0", "1.0.0", strong_ordering::greater},
      {"1.0.0-rc.01", "1.0.0-rc.1", strong_ordering::equal},
      {"1.0.0-rc", "1.0.0-rc.0", strong_ordering::less},
      {"1.0.0-b", "1.0.0-a.5", strong_ordering::greater},
      {"1.0.0-+", "1.0.0-0", strong_ordering::less},  // "+" alone is text
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compare(c.a, c.b), c.order) << c.a << " vs " << c.b;
    // The expected result of swapping the arguments, which catches a comparison that treats its
    // two sides differently.
    const strong_ordering reverse = c.order == strong_ordering::less      ? strong_ordering::greater
                                    : c.order == strong_ordering::greater ? strong_ordering::less
                                                                          : strong_ordering::equal;
    EXPECT_EQ(compare(c.b, c.a), reverse) << c.b << " vs " << c.a;
  }
}

}  // namespace
}  // namespace ov_host::release_id
