// The stored form of the binding list: one compact JSON array of binding
// objects, kept as Data under the preference midiBindings.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ov_core/json/reader.h"
#include "ov_core/result.h"
#include "ov_midi/binding.h"

namespace ov_midi::binding {

// No white space, members in the order id, control, target, encoding; an
// empty list is "[]".
std::string write_document(std::span<const Binding> bindings);

// Strict: one bad element refuses the whole list. The error carries the
// line and column where the reading stopped.
ov_core::Result<std::vector<Binding>, ov_core::json::ReadError> read_document(std::string_view text);

}  // namespace ov_midi::binding
