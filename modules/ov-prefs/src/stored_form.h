// How a preference value looks in the preference file, and the store's
// conversions when a stored value is read as a key's type.
//
// Bool, Integer, Double: a JSON boolean or number (a non-finite double as
// "nan", "inf" or "-inf"); String: a string; Data: {"base64": "<bytes>"};
// StringArray: an array of strings; IntegerMap: an object of integers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ov_canonical_json/value.h"
#include "ov_core/result.h"
#include "ov_prefs/value.h"

namespace ov_prefs::detail {

ov_canonical_json::Value stored_form(const PrefValue& value);

// Numbers and texts convert among Bool, Integer and Double keys as stored
// text does (a launch override is such a text); anything else must have the
// key's own form.
ov_core::Result<PrefValue, PrefError> read_as(Key key, const ov_canonical_json::Value& stored);

// The text conversions: "YES", "true", "1" are true; leading digits give an
// integer; a decimal number gives a double; what does not parse gives
// false or 0.
bool text_bool(std::string_view text);
std::int64_t text_integer(std::string_view text);
double text_double(std::string_view text);

std::string base64_encode(const Bytes& bytes);
// Padded standard alphabet; anything else is not base64.
std::optional<Bytes> base64_decode(std::string_view text);

}  // namespace ov_prefs::detail
