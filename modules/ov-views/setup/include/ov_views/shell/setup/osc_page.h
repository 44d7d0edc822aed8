// The OSC page's checks, shared with the agents page.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ov_views::shell::setup::osc_page {

// The port a field's text names: a decimal integer with an optional sign
// and no blanks, from `lowest` to 65535; none for anything else.
std::optional<std::int64_t> valid_port(std::string_view text, std::int64_t lowest);

}  // namespace ov_views::shell::setup::osc_page
