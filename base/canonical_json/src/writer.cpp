/*
 * Turns a Value tree into text by recursion: write picks a branch by kind, hands scalars to the
 * number, integer and string routines, and calls itself one level deeper for elements and members.
 * They append to a buffer the caller passes in, which to_text supplies for a whole document;
 * number returns its text instead. No locale is consulted, and object members come out in the
 * order the map holds them.
 */
#include "ov_canonical_json/writer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace ov_canonical_json {

// For a NaN or an infinity data_ keeps its default first alternative, so kind() reports null and
// write never hands number a non-finite value.
Value::Value(double d) {
  if (std::isfinite(d)) data_ = d;
}

namespace {

void indent(std::size_t depth, std::string& out) { out.append(2 * depth, ' '); }

template <class Int>
void append_integer(Int i, std::string& out) {
  // The longest results, the smallest int64 and the largest uint64, take 20 characters, so the
  // conversion cannot run out of room. to_chars adds no terminator, hence the explicit end
  // pointer.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, i);
  out.append(buffer, result.ptr);
}

}  // namespace

std::string number(double value) {
  // -0.0 compares equal to 0, so only the sign bit tells them apart.
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  // Shortest round-trip digits, in scientific form: [-]d[.ddd]e(+|-)xx.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));

  const bool negative = text.front() == '-';
  const std::size_t e_at = text.find('e');
  std::string digits;
  for (char c : text.substr(negative ? 1 : 0, e_at - (negative ? 1 : 0)))
    if (c != '.') digits.push_back(c);
  int exponent = 0;
  const std::string_view exponent_text = text.substr(e_at + 1);
  // from_chars takes a minus but not a plus: "+03" must be passed on as "03", or exponent would
  // stay 0.
  std::from_chars(exponent_text.data() + (exponent_text.front() == '+' ? 1 : 0),
                  exponent_text.data() + exponent_text.size(), exponent);

  std::string out;
  if (negative) out.push_back('-');
  const auto n = static_cast<int>(digits.size());
  // 1234.5 arrives as "1.2345e+03", so digits is "12345" and exponent 3: four digits, the point,
  // then "5". 0.00012 has exponent -4 and gets three zeros after "0.". 1e16 is outside the range
  // and keeps its exponent.
  if (exponent >= -4 && exponent <= 15) {
    if (exponent < 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    } else if (n <= exponent + 1) {
      out += digits;
      out.append(static_cast<std::size_t>(exponent + 1 - n), '0');
    } else {
      out.append(digits, 0, static_cast<std::size_t>(exponent + 1));
      out.push_back('.');
      out.append(digits, static_cast<std::size_t>(exponent + 1));
    }
    return out;
  }
  out.push_back(digits.front());
  if (n > 1) {
    out.push_back('.');
    out.append(digits, 1);
  }
  out.push_back('e');
  out.push_back(exponent < 0 ? '-' : '+');
  const int magnitude = std::abs(exponent);
  // The exponent has at least two digits: 1e-05, but 1e+100.
  if (magnitude < 10) out.push_back('0');
  append_integer(magnitude, out);
  return out;
}

void string(std::string_view text, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t run = 0;  // start of the bytes copied unchanged
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 sequences, do not compare as negative and
    // get escaped.
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte != '"' && byte != '\\' && byte != '/') continue;
    // In "a/b" the slash flushes "a" and moves run to 2; the append after the loop adds "b".
    out.append(text, run, i - run);
    run = i + 1;
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '/': out += "\\/"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        out += "\\u00";
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 0xF]);
    }
  }
  out.append(text, run, text.size() - run);
  out.push_back('"');
}

void write(const Value& value, std::size_t depth, std::string& out) {
  // kind() is the variant's index, so the getters below fit their cases only while Kind keeps the
  // order of the variant's alternatives.
  switch (value.kind()) {
    case Value::Kind::null: out += "null"; return;
    case Value::Kind::boolean: out += value.as_bool() ? "true" : "false"; return;
    case Value::Kind::unsigned_integer: append_integer(value.as_unsigned(), out); return;
    case Value::Kind::signed_integer: append_integer(value.as_signed(), out); return;
    case Value::Kind::floating: out += number(value.as_double()); return;
    case Value::Kind::string: string(value.as_string(), out); return;
    case Value::Kind::array: {
      // The caller has already indented this line, so only later lines are indented here. An empty
      // array still gets both line breaks, which leaves a blank line inside.
      out += "[\n";
      bool first = true;
      for (const Value& element : value.as_array()) {
        if (!first) out += ",\n";
        first = false;
        indent(depth + 1, out);
        write(element, depth + 1, out);
      }
      out.push_back('\n');
      indent(depth, out);
      out.push_back(']');
      return;
    }
    case Value::Kind::object: {
      out += "{\n";
      bool first = true;
      for (const auto& [key, member] : value.as_object()) {
        if (!first) out += ",\n";
        first = false;
        indent(depth + 1, out);
        string(key, out);
        out += " : ";
        write(member, depth + 1, out);
      }
      out.push_back('\n');
      indent(depth, out);
      out.push_back('}');
      return;
    }
  }
}

std::string to_text(const Value& value) {
  std::string out;
  write(value, 0, out);
  return out;
}

}  // namespace ov_canonical_json
