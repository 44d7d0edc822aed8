// The result of one tool call: what the tool says, in order, and whether the
// call failed. Agents read it as {"content": […], "isError": …}.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "ov_canonical_json/value.h"

namespace ov_mcp {

struct TextContent {
  std::string text;

  bool operator==(const TextContent&) const = default;
};

struct ImageContent {
  std::string data;  // base64 of the picture's bytes
  std::string mime_type;

  bool operator==(const ImageContent&) const = default;
};

using Content = std::variant<TextContent, ImageContent>;

struct Outcome {
  std::vector<Content> content;
  bool is_error = false;

  static Outcome text(std::string text);
  static Outcome error(std::string text);
  // One text item: the value as the canonical writer lays it out.
  static Outcome json(const ov_canonical_json::Value& value);

  bool operator==(const Outcome&) const = default;
};

// The text of the first item, or the empty text; for tests and logs.
std::string first_text(const Outcome& outcome);

}  // namespace ov_mcp
