// Pieces of the compact JSON documents the interface writes by hand.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvelune::capi {

// A JSON string literal: tab, line feed, carriage return, quote and backslash
// escaped by letter, other bytes below 0x20 as \u00xx, every other byte
// (0x7F and UTF-8 sequences included) unchanged; "/" stays as it is.
void appendJsonString(std::string& out, std::string_view text);

// A "|"-separated list as a JSON array of strings; empty pieces are skipped.
void appendTags(std::string& out, std::string_view text);

// The shortest of 15, 16 and 17 significant digits ("%.*g" in the classic
// locale) that reads back to the same double; never depends on the process
// locale.
void appendNumber(std::string& out, double value);

void appendInteger(std::string& out, std::int64_t value);
void appendUnsigned(std::string& out, std::uint64_t value);

}  // namespace orvelune::capi
