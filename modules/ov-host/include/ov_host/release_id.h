// Ordering of release identifiers ("1.4.2", "2.0.0-beta.3"): three numeric
// components, then a pre-release, which comes before the release itself.
#pragma once

#include <compare>
#include <string_view>

namespace ov_host::release_id {

std::strong_ordering compare(std::string_view a, std::string_view b);

}  // namespace ov_host::release_id
