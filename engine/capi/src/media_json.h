// The one writer of the media facade's documents: compact JSON, UTF-8, in
// no particular key order.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

#include "orvelune/ov_capi.h"

namespace orvelune::capi {

// A caller-owned text of the document, which may be a bare value; the
// failure record with status 9 when it cannot be written.
ov_string json(const nlohmann::json& document);

// The text of a document written with no options: only an object or an
// array. None, with status 9 and the writer's description as the last
// error, otherwise.
std::optional<std::string> documentText(const nlohmann::json& document);

}  // namespace orvelune::capi
