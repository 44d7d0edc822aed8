/*
 * Writes a look as one flat JSON object and reads it back. Reading goes through a single-use
 * Reader that walks the text once and stores each value as soon as it is parsed, so the callers
 * give it a scratch look and copy that over only on success. Values pass through setValue, which
 * brings them into range.
 */
#include "orvelune/look_json.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <optional>

namespace orvelune {
namespace {

void appendNumber(std::string& out, double value) {
  // General notation with nine significant digits: enough to give every float
  // back exactly, and the same bytes as "%.9g" in the classic locale.
  char buffer[32];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 9);
  // to_chars writes no terminating zero, so the end comes from the returned pointer.
  out.append(buffer, result.ptr);
}

template <typename Integer>
void appendInteger(std::string& out, Integer value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Only finds where a number ends; text such as "1-2" is taken whole and then refused by
// parseNumber.
bool isNumberByte(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// A decimal number as the C library reads it in the classic locale, covering
// exactly [first, last): a leading "+" is allowed, a range error (overflow or
// a result below the normal range) is not.
std::optional<double> parseNumber(const char* first, const char* last) {
  if (first == last) return std::nullopt;
  // from_chars accepts no leading "+", so it is skipped here, and a second sign as in "+-1" is
  // refused.
  if (*first == '+') {
    ++first;
    if (first == last || *first == '+' || *first == '-') return std::nullopt;
  }
  double value = 0.0;
  const auto result = std::from_chars(first, last, value, std::chars_format::general);
  // Leftover bytes, as in "1.5e", make the whole number invalid.
  if (result.ec != std::errc{} || result.ptr != last) return std::nullopt;
  if (!std::isfinite(value)) return std::nullopt;
  if (value != 0.0 && std::fabs(value) < DBL_MIN) return std::nullopt;
  return value;
}

class Reader {
 public:
  Reader(std::string_view text, CRTParameters& look, std::vector<std::string>* warnings)
      : text_(text), look_(look), warnings_(warnings) {}

  // Accepts a flat object of numbers and booleans; strings, null, arrays and nested objects fail
  // as values. If a key repeats, the last one wins.
  Status read() {
    skipSpace();
    if (atEnd() || peek() != '{') return fail("expected '{'");
    ++pos_;
    skipSpace();
    if (!atEnd() && peek() == '}') {
      ++pos_;
      return finish();
    }
    for (;;) {
      skipSpace();
      if (atEnd() || peek() != '"') return fail("expected string key");
      ++pos_;
      const std::size_t keyStart = pos_;
      for (;;) {
        if (atEnd()) return fail("unterminated key");
        if (peek() == '\\') return fail("escaped keys are not supported");
        if (peek() == '"') break;
        ++pos_;
      }
      const std::string_view key = text_.substr(keyStart, pos_ - keyStart);
      ++pos_;

      skipSpace();
      if (atEnd() || peek() != ':') return fail("expected ':'");
      ++pos_;
      skipSpace();

      const std::optional<double> value = readValue();
      if (!value) return fail("expected number or boolean");
      apply(key, *value);

      skipSpace();
      if (atEnd()) return fail("expected ',' or '}'");
      if (peek() == ',') {
        ++pos_;
        // The loop then demands another key, so a comma right before the closing brace is an
        // error.
        continue;
      }
      if (peek() != '}') return fail("expected ',' or '}'");
      ++pos_;
      return finish();
    }
  }

 private:
  bool atEnd() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }

  void skipSpace() {
    while (!atEnd() && isSpace(peek())) ++pos_;
  }

  Status fail(std::string_view reason) const {
    Status status;
    status.failed = true;
    status.message = "invalid parameter JSON at offset ";
    appendInteger(status.message, pos_);
    status.message += ": ";
    status.message += reason;
    return status;
  }

  // Leaves pos_ at the value's first byte when it fails.
  std::optional<double> readValue() {
    const std::string_view rest = text_.substr(pos_);
    if (rest.size() >= 4 && rest.substr(0, 4) == "true") {
      pos_ += 4;
      // Booleans become 1 and 0, so a toggle may also be written as a number.
      return 1.0;
    }
    if (rest.size() > 4 && rest.substr(0, 5) == "false") {
      pos_ += 5;
      return 0.0;
    }
    std::size_t end = pos_;
    while (end < text_.size() && isNumberByte(text_[end])) ++end;
    const std::optional<double> value = parseNumber(text_.data() + pos_, text_.data() + end);
    if (value) pos_ = end;
    return value;
  }

  void apply(std::string_view key, double value) {
    if (key == "schema") {
      // Clamping comes before the cast because a huge double would not fit an int. A schema of 1.7
      // is read as 1, and 5 as 2.
      version_ = static_cast<int>(std::trunc(std::clamp(value, -1.0, 2.0)));
    } else if (const std::optional<ParamId> id = findParam(key)) {
      setValue(look_, *id, value);
    } else if (warnings_ != nullptr) {
      // An unknown key is reported but does not fail the read.
      warnings_->emplace_back(key);
    }
  }

  // After the closing brace: only whitespace may follow.
  Status finish() {
    skipSpace();
    if (!atEnd()) return fail("trailing characters");
    // Tested at the end because "schema" may stand anywhere in the object.
    if (version_ > kLookJsonVersion) {
      Status status;
      status.failed = true;
      status.message = "parameter JSON schema ";
      appendInteger(status.message, version_);
      status.message += " is newer than supported (";
      appendInteger(status.message, kLookJsonVersion);
      status.message += ')';
      return status;
    }
    return {};
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  CRTParameters& look_;
  std::vector<std::string>* warnings_;
  // Stays 0 when the text has no "schema" key.
  int version_ = 0;
};

}  // namespace

std::string toJson(const CRTParameters& look) {
  std::string out;
  out.reserve(16 * 1024);
  out += "{\"schema\":";
  appendInteger(out, kLookJsonVersion);
  for (const ParamDescriptor& row : parameterDescriptors()) {
    out += ",\"";
    out += row.key;
    out += "\":";
    const double value = getValue(look, row.id);
    if (row.type == ParamType::Toggle) {
      out += value == 0.0 ? "false" : "true";
    } else {
      // Narrowed to float first so that nine digits are enough: 0.1 is written as 0.100000001.
      appendNumber(out, static_cast<float>(value));
    }
  }
  out += '}';
  return out;
}

Status overlayJson(std::string_view text, CRTParameters& look,
                   std::vector<std::string>* warnings) {
  // Work on a copy so that a failure never leaves a half-applied look.
  CRTParameters working = look;
  // Warnings go straight to the caller's list, so those found before an error stay there.
  Status status = Reader(text, working, warnings).read();
  if (!status.failed) look = working;
  return status;
}

Status fromJson(std::string_view text, CRTParameters& look,
                std::vector<std::string>* warnings) {
  // Starts from a default look, so missing keys get defaults, where overlayJson keeps the caller's
  // values.
  CRTParameters working;
  Status status = Reader(text, working, warnings).read();
  if (!status.failed) look = working;
  return status;
}

}  // namespace orvelune
