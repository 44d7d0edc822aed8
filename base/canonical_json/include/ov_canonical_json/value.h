// A JSON value tree: what the canonical writer turns into text.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ov_canonical_json {

class Value;

using Array = std::vector<Value>;
// Keys are unique; std::string compares bytes as unsigned char, which is the
// order the writer needs anyway.
using Object = std::map<std::string, Value, std::less<>>;

class Value {
 public:
  enum class Kind { null, boolean, unsigned_integer, signed_integer, floating, string, array, object };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : data_(b) {}
  template <std::signed_integral I>
    requires(!std::same_as<I, bool>)
  Value(I i) : data_(static_cast<std::int64_t>(i)) {}
  template <std::unsigned_integral U>
    requires(!std::same_as<U, bool>)
  Value(U u) : data_(static_cast<std::uint64_t>(u)) {}
  // A NaN or an infinity has no JSON form and becomes null.
  Value(double d);
  Value(std::string s) : data_(std::move(s)) {}
  Value(std::string_view s) : data_(std::string(s)) {}
  Value(const char* s) : data_(std::string(s)) {}
  Value(Array a) : data_(std::move(a)) {}
  Value(Object o) : data_(std::move(o)) {}

  Kind kind() const { return static_cast<Kind>(data_.index()); }

  bool as_bool() const { return std::get<bool>(data_); }
  std::uint64_t as_unsigned() const { return std::get<std::uint64_t>(data_); }
  std::int64_t as_signed() const { return std::get<std::int64_t>(data_); }
  double as_double() const { return std::get<double>(data_); }
  const std::string& as_string() const { return std::get<std::string>(data_); }
  const Array& as_array() const { return std::get<Array>(data_); }
  Array& as_array() { return std::get<Array>(data_); }
  const Object& as_object() const { return std::get<Object>(data_); }
  Object& as_object() { return std::get<Object>(data_); }

 private:
  std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string, Array, Object>
      data_;
};

}  // namespace ov_canonical_json
