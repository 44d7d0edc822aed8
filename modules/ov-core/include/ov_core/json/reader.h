// A strict pull reader of JSON text: the typed record readers ask it for the
// value they expect, so a document goes from bytes to records in one pass.
// Strict means: RFC 8259 syntax only, well-formed UTF-8 everywhere, no lone
// surrogate escapes, nesting at most kMaxDepth deep, numbers that fit a double.
// Failures read like the messages of the application's other readers
// ("missing field `k`", "invalid type: string, expected a sequence" …) and
// carry the line and column where they were found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ov_core::json {

inline constexpr std::size_t kMaxDepth = 128;

// A failure of the reader, with where it was found (line 0 when unknown).
struct ReadError {
  std::string message;
  std::size_t line = 0;
  std::size_t column = 0;

  // The message, then " at line L column C" when the position is known.
  std::string text() const;
};

// Thrown by the reader and the record readers; caught where a whole document
// is read and turned into a ReadError.
struct ReadFailure {
  ReadError error;
};

enum class Token { null, boolean, number, string, array, object };

class JsonReader {
 public:
  explicit JsonReader(std::string_view input) : input_(input) {}

  // Skips white space and tells what the next value is.
  Token peek();

  void read_null();
  bool read_bool();
  double read_number();
  // The integer rule: an integer literal in range as written, otherwise a
  // finite whole number in [-2^63, 2^63); else "expected an integer".
  std::int64_t read_integer();
  // An integer literal from 0 to `max`, as written (no fraction, no
  // exponent); `what` names the type in a failure ("u32").
  std::uint64_t read_unsigned(std::uint64_t max, std::string_view what);
  std::string read_string();

  // `what` names the expected value in a wrong-type failure ("struct Cue").
  void begin_object(std::string_view what);
  // The next member's key, or false at the end of the object.
  bool next_member(std::string& key);
  void begin_array(std::string_view what);
  bool next_element();

  // Reads and discards one well-formed value.
  void skip_value();

  // Only white space may follow the document.
  void expect_end();

  // Where the next byte is read; the text between two positions is what was
  // read in between.
  std::size_t position() const { return pos_; }
  std::string_view text() const { return input_; }

  [[noreturn]] void fail(std::string message) const;
  [[noreturn]] void fail_at(std::size_t position, std::string message) const;

 private:
  void skip_white_space();
  [[noreturn]] void fail_type(std::string_view expected);
  void expect_literal(std::string_view literal);
  void enter();
  std::uint32_t read_hex4();

  std::string_view input_;
  std::size_t pos_ = 0;
  // Per open container: whether a value has been read, so a comma is due.
  std::vector<bool> containers_;
};

}  // namespace ov_core::json
