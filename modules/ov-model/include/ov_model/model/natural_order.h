// The order in which people expect names to sort: case and accents folded,
// and runs of digits compared as numbers ("file2" before "file10").
#pragma once

#include <compare>
#include <string_view>

namespace ov_model::model::extensions {

std::strong_ordering natural_compare(std::string_view a, std::string_view b);

}  // namespace ov_model::model::extensions
