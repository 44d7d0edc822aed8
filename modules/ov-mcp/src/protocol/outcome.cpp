/*
 * Builds tool outcomes holding one text item, flagged as error or not, and reads the front item
 * back as text.
 */
#include "ov_mcp/outcome.h"

#include "ov_canonical_json/writer.h"

namespace ov_mcp {

Outcome Outcome::text(std::string text) { return {{TextContent{std::move(text)}}, false}; }

Outcome Outcome::error(std::string text) { return {{TextContent{std::move(text)}}, true}; }

Outcome Outcome::json(const ov_canonical_json::Value& value) { return text(ov_canonical_json::to_text(value)); }

std::string first_text(const Outcome& outcome) {
  if (outcome.content.empty()) return {};
  // An image in front gives an empty string, even when text follows.
  const auto* text = std::get_if<TextContent>(&outcome.content.front());
  return text ? text->text : std::string();
}

}  // namespace ov_mcp
