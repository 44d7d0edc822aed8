// The canonical JSON text form: members sorted by key bytes, two-space
// indentation, " : " between key and value, "/" escaped, shortest round-trip
// numbers. Equal trees always give byte-identical text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "ov_canonical_json/value.h"

namespace ov_canonical_json {

// Appends the text of `value` laid out as if it stood at nesting `depth`
// (0 for a whole document). Never fails.
void write(const Value& value, std::size_t depth, std::string& out);

// The whole document: `write` at depth 0 into a fresh buffer.
std::string to_text(const Value& value);

// The text of a finite float.
std::string number(double value);

// Appends `text` as a quoted, escaped JSON string.
void string(std::string_view text, std::string& out);

}  // namespace ov_canonical_json
