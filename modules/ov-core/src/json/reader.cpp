/*
 * Pulls typed values out of a JSON text through one cursor, pos_, that only moves forward. Typed
 * reads first call peek, which skips white space and classifies the value by its first byte, and
 * then consume exactly that value. Containers are walked by a begin call followed by next_member
 * or next_element until it answers false, with the caller reading or skipping one value after each
 * true. The containers_ stack records for each open level whether a comma is due, and its size
 * limits nesting. Syntax and type errors leave by throwing ReadFailure with a line and column, so
 * no method returns a partial result.
 */
#include "ov_core/json/reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "ov_core/utf8.h"

namespace ov_core::json {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Expects a code point of at most 0x10FFFF that is no surrogate; read_string ensures this before
// calling. U+00E9 takes the two-byte branch: 0xC0 | 3 gives C3 and 0x80 | 0x29 gives A9.
void append_utf8(std::uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// The text is a view into the reader's input, not a copy, and is empty when lexing failed.
struct NumberToken {
  std::string_view text;
  bool integer_literal;  // no fraction, no exponent
};

// The decimal exponent of the literal's first significant digit, saturated;
// tells an overflow from an underflow when the value is out of range.
long long leading_exponent(std::string_view literal) {
  // Takes a literal lex_number has accepted, so the front character and the exponent digits are
  // there. Example: 0.0012e5 has its first significant digit at the third decimal, position -3,
  // and the exponent 5 makes it 2, matching 1.2e2.
  std::size_t i = literal.front() == '-' ? 1 : 0;
  long long position = 0;
  bool found = false;
  long long integer_digits = 0;
  for (; i < literal.size() && is_digit(literal[i]); ++i) {
    if (!found && literal[i] != '0') {
      found = true;
      position = -integer_digits;
    }
    ++integer_digits;
  }
  // The count of integer digits is known only now: 1234 started at 0 and becomes 0 + 4 - 1 = 3.
  if (found) position += integer_digits - 1;
  if (i < literal.size() && literal[i] == '.') {
    long long fraction_digits = 0;
    for (++i; i < literal.size() && is_digit(literal[i]); ++i) {
      ++fraction_digits;
      if (!found && literal[i] != '0') {
        found = true;
        position = -fraction_digits;
      }
    }
  }
  long long exponent = 0;
  if (i < literal.size() && (literal[i] == 'e' || literal[i] == 'E')) {
    ++i;
    const bool negative = literal[i] == '-';
    if (literal[i] == '-' || literal[i] == '+') ++i;
    // The cap keeps a very long exponent from overflowing; only the sign of the sum matters to the
    // caller.
    for (; i < literal.size(); ++i) exponent = std::min(exponent * 10 + (literal[i] - '0'), 1'000'000'000LL);
    if (negative) exponent = -exponent;
  }
  return position + exponent;
}

}  // namespace

std::string ReadError::text() const {
  if (line == 0) return message;
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

void JsonReader::fail(std::string message) const { fail_at(pos_, std::move(message)); }

void JsonReader::fail_at(std::size_t position, std::string message) const {
  ReadError error{std::move(message), 1, 1};
  const std::size_t end = std::min(position, input_.size());
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < end; ++i) {
    if (input_[i] == '\n') {
      ++error.line;
      line_start = i + 1;
    }
  }
  error.column = end - line_start + 1;
  throw ReadFailure{std::move(error)};
}

void JsonReader::skip_white_space() {
  while (pos_ < input_.size()) {
    const char c = input_[pos_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
    ++pos_;
  }
}

// Leaves the cursor on the value's first byte, which the typed reads rely on, and consumes nothing
// more, so peeking twice is harmless. Only that byte is judged: "nope" is classed as null here and
// refused later by expect_literal.
Token JsonReader::peek() {
  skip_white_space();
  if (pos_ >= input_.size()) fail("EOF while parsing a value");
  const char c = input_[pos_];
  switch (c) {
    case 'n': return Token::null;
    case 't':
    case 'f': return Token::boolean;
    case '"': return Token::string;
    case '[': return Token::array;
    case '{': return Token::object;
    default:
      if (c == '-' || is_digit(c)) return Token::number;
      fail("expected value");
  }
}

void JsonReader::fail_type(std::string_view expected) {
  std::string found;
  switch (peek()) {
    case Token::null: found = "null"; break;
    case Token::boolean: found = "boolean"; break;
    case Token::number: found = "number"; break;
    case Token::string: found = "string"; break;
    case Token::array: found = "sequence"; break;
    case Token::object: found = "map"; break;
  }
  fail("invalid type: " + found + ", expected " + std::string(expected));
}

void JsonReader::expect_literal(std::string_view literal) {
  // substr shortens at the end of the input, so a cut-off "nul" simply compares unequal. The byte
  // after the literal is left to the next structural check.
  if (input_.substr(pos_, literal.size()) != literal) fail("expected ident");
  pos_ += literal.size();
}

void JsonReader::read_null() {
  if (peek() != Token::null) fail_type("null");
  expect_literal("null");
}

bool JsonReader::read_bool() {
  if (peek() != Token::boolean) fail_type("a boolean");
  const bool value = input_[pos_] == 't';
  expect_literal(value ? "true" : "false");
  return value;
}

namespace {

// Works on offsets and leaves the reader's cursor alone, so callers decide when to advance. On
// failure ok stays false and end marks the offending byte: for "1.x" that is offset 2 from the
// start.
NumberToken lex_number(std::string_view input, std::size_t start, std::size_t& end, bool& ok) {
  std::size_t p = start;
  ok = false;
  const auto digit_at = [&](std::size_t i) { return i < input.size() && is_digit(input[i]); };
  if (p < input.size() && input[p] == '-') ++p;
  if (!digit_at(p)) {
    end = p;
    return {};
  }
  // A leading zero ends the integer part, so "01" lexes as 0 and the 1 is left over for the next
  // structural check to refuse.
  if (input[p] == '0') {
    ++p;
  } else {
    while (digit_at(p)) ++p;
  }
  bool integer_literal = true;
  if (p < input.size() && input[p] == '.') {
    integer_literal = false;
    ++p;
    if (!digit_at(p)) {
      end = p;
      return {};
    }
    while (digit_at(p)) ++p;
  }
  if (p < input.size() && (input[p] == 'e' || input[p] == 'E')) {
    integer_literal = false;
    ++p;
    if (p < input.size() && (input[p] == '+' || input[p] == '-')) ++p;
    if (!digit_at(p)) {
      end = p;
      return {};
    }
    while (digit_at(p)) ++p;
  }
  end = p;
  ok = true;
  return {input.substr(start, p - start), integer_literal};
}

}  // namespace

double JsonReader::read_number() {
  if (peek() != Token::number) fail_type("a number");
  const std::size_t start = pos_;
  std::size_t end = 0;
  bool ok = false;
  const NumberToken token = lex_number(input_, start, end, ok);
  if (!ok) fail_at(end, "invalid number");
  pos_ = end;
  double value = 0;
  const auto result =
      std::from_chars(token.text.data(), token.text.data() + token.text.size(), value, std::chars_format::general);
  // from_chars reports overflow and underflow with the same code, hence the look at the exponent:
  // 1e400 fails, while 1e-400 becomes 0.0 and -1e-400 becomes -0.0.
  if (result.ec == std::errc::result_out_of_range) {
    // Too small for a double reads as zero; too large has no value.
    if (leading_exponent(token.text) >= 0) fail_at(start, "number out of range");
    return token.text.front() == '-' ? -0.0 : 0.0;
  }
  if (result.ec != std::errc() || result.ptr != token.text.data() + token.text.size())
    fail_at(start, "invalid number");
  return value;
}

std::int64_t JsonReader::read_integer() {
  if (peek() != Token::number) fail_type("an integer");
  const std::size_t start = pos_;
  {
    std::size_t end = 0;
    bool ok = false;
    const NumberToken token = lex_number(input_, start, end, ok);
    // Integer literals are converted directly because a double would round large ones:
    // 9007199254740993 would come out ending in 992. The cursor moves only on success, so the
    // fallback below starts again from the same byte.
    if (ok && token.integer_literal) {
      std::int64_t value = 0;
      const auto result = std::from_chars(token.text.data(), token.text.data() + token.text.size(), value);
      if (result.ec == std::errc() && result.ptr == token.text.data() + token.text.size()) {
        pos_ = end;
        return value;
      }
    }
  }
  const double value = read_number();
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  // The fallback accepts 1e3 as 1000 and refuses 2.5. The upper bound is exclusive because 2^63
  // itself does not fit, and the range must be checked before the cast, which is undefined outside
  // it.
  if (!std::isfinite(value) || value < -kLimit || value >= kLimit || std::trunc(value) != value)
    fail_at(start, "expected an integer");
  return static_cast<std::int64_t>(value);
}

std::uint64_t JsonReader::read_unsigned(std::uint64_t max, std::string_view what) {
  if (peek() != Token::number) fail_type(what);
  const std::size_t start = pos_;
  std::size_t end = 0;
  bool ok = false;
  const NumberToken token = lex_number(input_, start, end, ok);
  if (!ok) fail_at(end, "invalid number");
  const std::string literal(token.text);
  if (!token.integer_literal) {
    fail_at(start, "invalid type: floating point `" + literal + "`, expected " + std::string(what));
  }
  // "-0" is zero; any other minus sign is out of range.
  const bool negative = token.text.front() == '-';
  const std::string_view digits = negative ? token.text.substr(1) : token.text;
  std::uint64_t value = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // On overflow from_chars leaves value at 0, which would pass both other tests, so the error code
  // has to be checked too.
  if ((negative && value != 0) || result.ec != std::errc() || value > max) {
    fail_at(start, "invalid value: integer `" + literal + "`, expected " + std::string(what));
  }
  pos_ = end;
  return value;
}

std::uint32_t JsonReader::read_hex4() {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    if (pos_ >= input_.size()) fail("EOF while parsing a string");
    const char c = input_[pos_];
    std::uint32_t digit;
    if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
    else fail("invalid escape");
    value = value * 16 + digit;
    ++pos_;
  }
  return value;
}

// The result is an owned, decoded copy. Each turn of the loop copies a run of plain ASCII, then
// handles the one byte that stopped it: closing quote, control character, multi-byte sequence or
// escape.
std::string JsonReader::read_string() {
  if (peek() != Token::string) fail_type("a string");
  ++pos_;
  std::string out;
  while (true) {
    const std::size_t run_start = pos_;
    while (pos_ < input_.size()) {
      const auto c = static_cast<unsigned char>(input_[pos_]);
      if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
      ++pos_;
    }
    out.append(input_.substr(run_start, pos_ - run_start));
    if (pos_ >= input_.size()) fail("EOF while parsing a string");
    const auto c = static_cast<unsigned char>(input_[pos_]);
    if (c == '"') {
      ++pos_;
      return out;
    }
    if (c < 0x20) fail("control character (\\u0000-\\u001F) found while parsing a string");
    if (c >= 0x80) {
      const std::size_t length = utf8::sequence_length(input_, pos_);
      if (length == 0) fail("invalid UTF-8");
      out.append(input_.substr(pos_, length));
      pos_ += length;
      continue;
    }
    // A backslash escape.
    ++pos_;
    if (pos_ >= input_.size()) fail("EOF while parsing a string");
    const char e = input_[pos_++];
    switch (e) {
      case '"': out.push_back('"'); break;
      case '\\': out.push_back('\\'); break;
      case '/': out.push_back('/'); break;
      case 'b': out.push_back('\b'); break;
      case 'f': out.push_back('\f'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 'u': {
        std::uint32_t cp = read_hex4();
        // A trailing half is refused first, so what reaches the next test is either a complete
        // code point or a leading half that needs a partner.
        if (cp >= 0xDC00 && cp <= 0xDFFF) fail("lone trailing surrogate in hex escape");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (input_.substr(pos_, 2) != "\\u") fail("lone leading surrogate in hex escape");
          pos_ += 2;
          const std::uint32_t low = read_hex4();
          if (low < 0xDC00 || low > 0xDFFF) fail("lone leading surrogate in hex escape");
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        append_utf8(cp, out);
        break;
      }
      default: fail("invalid escape");
    }
  }
}

void JsonReader::enter() {
  // Checked before the push, so level 128 opens and level 129 fails. This also bounds the
  // recursion in skip_value, which enters a container at every level.
  if (containers_.size() >= kMaxDepth) fail("recursion limit exceeded");
  ++pos_;
  containers_.push_back(false);
}

void JsonReader::begin_object(std::string_view what) {
  if (peek() != Token::object) fail_type(what);
  enter();
}

void JsonReader::begin_array(std::string_view what) {
  if (peek() != Token::array) fail_type(what);
  enter();
}

// Needs an open object, since it reads the top of containers_. On true the cursor stands just
// after the colon; on false the level is closed and key is left as it was.
bool JsonReader::next_member(std::string& key) {
  skip_white_space();
  if (pos_ >= input_.size()) fail("EOF while parsing an object");
  char c = input_[pos_];
  if (c == '}') {
    ++pos_;
    containers_.pop_back();
    return false;
  }
  if (containers_.back()) {
    if (c != ',') fail("expected `,` or `}`");
    ++pos_;
    skip_white_space();
    if (pos_ >= input_.size()) fail("EOF while parsing an object");
    c = input_[pos_];
  }
  // After a comma a closing brace is reported as a trailing comma. In "{,", where no comma was
  // due, the comma itself lands here as a bad key.
  if (c != '"') fail(c == '}' ? "trailing comma" : "key must be a string");
  containers_.back() = true;
  key = read_string();
  skip_white_space();
  if (pos_ >= input_.size()) fail("EOF while parsing an object");
  if (input_[pos_] != ':') fail("expected `:`");
  ++pos_;
  return true;
}

bool JsonReader::next_element() {
  skip_white_space();
  if (pos_ >= input_.size()) fail("EOF while parsing a list");
  const char c = input_[pos_];
  if (c == ']') {
    ++pos_;
    containers_.pop_back();
    return false;
  }
  if (containers_.back()) {
    if (c != ',') fail("expected `,` or `]`");
    ++pos_;
    skip_white_space();
    if (pos_ < input_.size() && input_[pos_] == ']') fail("trailing comma");
  }
  // Does not check that a value follows; the caller's next read does. In "[1,,2]" this answers
  // true at the second comma and peek then fails with "expected value".
  containers_.back() = true;
  return true;
}

// Skipped strings and keys still get full escape and UTF-8 checks, but a key repeated inside a
// skipped object goes unnoticed.
void JsonReader::skip_value() {
  switch (peek()) {
    case Token::null: read_null(); return;
    case Token::boolean: read_bool(); return;
    case Token::string: read_string(); return;
    case Token::number: {
      // Ignored numbers are checked for syntax only, whatever their size.
      std::size_t end = 0;
      bool ok = false;
      lex_number(input_, pos_, end, ok);
      if (!ok) fail_at(end, "invalid number");
      pos_ = end;
      return;
    }
    case Token::array:
      begin_array("a sequence");
      while (next_element()) skip_value();
      return;
    case Token::object: {
      begin_object("a map");
      std::string key;
      while (next_member(key)) skip_value();
      return;
    }
  }
}

// To be called once the outermost value is read; without it, text after the document would be
// ignored.
void JsonReader::expect_end() {
  skip_white_space();
  if (pos_ < input_.size()) fail("trailing characters");
}

}  // namespace ov_core::json
