// Typed records over the strict reader: each record lists its keys with how
// each value is read. Unknown keys are skipped, a repeated key is refused
// ("duplicate field `k`"), required keys are checked in declaration order
// ("missing field `k`"), and optional keys holding null stay absent unless
// the field refuses null.
#pragma once

#include <array>
#include <bitset>
#include <string>
#include <string_view>
#include <vector>

#include "ov_core/json/reader.h"

namespace ov_core::json {

template <class R>
struct Field {
  std::string_view key;
  bool required;
  void (*read)(JsonReader&, R&);
  // An optional field that may be left out but not written as null.
  bool nullable = true;
};

// Whether a record may also be written as an array of its values in field
// order, with exactly as many elements as it has fields.
enum class Positional { refused, accepted };

template <class R, std::size_t N>
R read_record(JsonReader& in, const std::array<Field<R>, N>& fields, std::string_view what,
              Positional positional = Positional::refused) {
  R record{};
  if (positional == Positional::accepted && in.peek() == Token::array) {
    const auto wrong_length = [&](std::size_t length) {
      in.fail("invalid length " + std::to_string(length) + ", expected " + std::string(what) + " with " +
              std::to_string(N) + " elements");
    };
    in.begin_array(what);
    std::size_t count = 0;
    while (in.next_element()) {
      if (count == N) wrong_length(count + 1);
      const Field<R>& field = fields[count++];
      if (!field.required && field.nullable && in.peek() == Token::null) {
        in.read_null();
        continue;
      }
      field.read(in, record);
    }
    if (count != N) wrong_length(count);
    return record;
  }
  in.begin_object(what);
  std::bitset<N> seen;
  std::string key;
  while (in.next_member(key)) {
    std::size_t i = 0;
    while (i < N && fields[i].key != key) ++i;
    if (i == N) {
      in.skip_value();
      continue;
    }
    if (seen[i]) in.fail("duplicate field `" + key + "`");
    seen[i] = true;
    if (!fields[i].required && fields[i].nullable && in.peek() == Token::null) {
      in.read_null();
      continue;
    }
    fields[i].read(in, record);
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (fields[i].required && !seen[i]) in.fail("missing field `" + std::string(fields[i].key) + "`");
  }
  return record;
}

// Where an enumeration's value is read from: the document itself, or values
// held back while the keys around them were walked (their failures name
// what was expected differently).
enum class VariantSource { document, held };

// A unit variant: its name as a string, or an object holding only its name
// with null. Answers the variant's position in `names`.
template <std::size_t N>
std::size_t read_unit_variant(JsonReader& in, const std::array<std::string_view, N>& names,
                              VariantSource source = VariantSource::document) {
  const auto variant = [&](const std::string& name) {
    for (std::size_t i = 0; i < N; ++i) {
      if (names[i] == name) return i;
    }
    std::string expected;
    for (std::size_t i = 0; i < N; ++i) {
      if (i > 0) expected += N == 2 ? " or " : ", ";
      expected += "`" + std::string(names[i]) + "`";
    }
    in.fail("unknown variant `" + name + "`, expected " + (N > 2 ? "one of " : "") + expected);
  };
  const Token token = in.peek();
  if (token == Token::string) return variant(in.read_string());
  if (token != Token::object) {
    in.begin_object(source == VariantSource::held ? "string or map" : "variant identifier");
  }
  in.begin_object("map with a single key");
  std::string name;
  if (!in.next_member(name)) in.fail("invalid value: map, expected map with a single key");
  const std::size_t index = variant(name);
  in.read_null();
  std::string other;
  if (in.next_member(other)) in.fail("invalid value: map, expected map with a single key");
  return index;
}

template <class T, class ReadElement>
std::vector<T> read_list(JsonReader& in, ReadElement read_element) {
  std::vector<T> list;
  in.begin_array("a sequence");
  while (in.next_element()) list.push_back(read_element(in));
  return list;
}

inline std::vector<std::string> read_strings(JsonReader& in) {
  return read_list<std::string>(in, [](JsonReader& r) { return r.read_string(); });
}

}  // namespace ov_core::json
