// Typed records over the strict reader: each record lists its keys with how
// each value is read. Unknown keys are skipped, a repeated key is refused
// ("duplicate field `k`"), required keys are checked in declaration order
// ("missing field `k`"), and optional keys holding null stay absent.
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
      if (!field.required && in.peek() == Token::null) {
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
    if (!fields[i].required && in.peek() == Token::null) {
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
