/*
 * Turns JSON documents into text through one shared writer, either as a string the C caller owns
 * or as a plain string for notifications, and records the last error when that fails.
 */
#include "media_json.h"

#include <nlohmann/json.hpp>

#include "boundary.h"

namespace orvelune::capi {

namespace {

// Invalid UTF-8 in a text is the one thing the writer refuses.
std::optional<std::string> written(const nlohmann::json& document) {
  try {
    return document.dump();
  } catch (const nlohmann::json::exception& e) {
    internalError(e.what());
    return std::nullopt;
  }
}

}  // namespace

ov_string json(const nlohmann::json& document) {
  const std::optional<std::string> text = written(document);
  if (!text) return kFailedString;
  return ownedString(*text);
}

std::optional<std::string> documentText(const nlohmann::json& document) {
  // A null or bare value stops here, before writing, while json lets it through.
  if (!document.is_object() && !document.is_array()) {
    internalError("a document must be a JSON object or array at its top level");
    return std::nullopt;
  }
  return written(document);
}

}  // namespace orvelune::capi
