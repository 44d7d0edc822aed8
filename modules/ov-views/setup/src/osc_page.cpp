#include "ov_views/shell/setup/osc_page.h"

#include <charconv>

namespace ov_views::shell::setup::osc_page {

std::optional<std::int64_t> valid_port(std::string_view text, std::int64_t lowest) {
  // from_chars takes a "-" but not a "+".
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  if (value < lowest || value > 65535) return std::nullopt;
  return value;
}

}  // namespace ov_views::shell::setup::osc_page
