// A typed preference value and the store's error.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "ov_prefs/key.h"

namespace ov_prefs {

using Bytes = std::vector<std::uint8_t>;
using StringArray = std::vector<std::string>;
// Sorted by the keys' bytes, each key once.
using IntegerMap = std::map<std::string, std::int64_t>;

class PrefValue {
 public:
  // In PrefType order.
  using Variant = std::variant<bool, std::int64_t, double, std::string, Bytes, StringArray, IntegerMap>;

  static PrefValue of_bool(bool value) { return PrefValue(std::in_place_index<0>, value); }
  static PrefValue of_integer(std::int64_t value) { return PrefValue(std::in_place_index<1>, value); }
  static PrefValue of_double(double value) { return PrefValue(std::in_place_index<2>, value); }
  static PrefValue of_string(std::string value) { return PrefValue(std::in_place_index<3>, std::move(value)); }
  static PrefValue of_data(Bytes value) { return PrefValue(std::in_place_index<4>, std::move(value)); }
  static PrefValue of_string_array(StringArray value) {
    return PrefValue(std::in_place_index<5>, std::move(value));
  }
  static PrefValue of_integer_map(IntegerMap value) {
    return PrefValue(std::in_place_index<6>, std::move(value));
  }

  PrefType type() const { return static_cast<PrefType>(value_.index()); }
  const Variant& variant() const { return value_; }
  // The payload when the value is of type T, else null.
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&value_);
  }

  // Same variant and equal payloads; a NaN equals nothing.
  bool operator==(const PrefValue&) const = default;

 private:
  template <std::size_t I, class A>
  PrefValue(std::in_place_index_t<I> index, A&& payload) : value_(index, std::forward<A>(payload)) {}
  Variant value_;
};

class PrefError {
 public:
  PrefError() = default;
  // The stored value (or the value given) is not of `key`'s type.
  static PrefError wrong_type(Key key);
  // A caller's own failure, shown unchanged; the store never makes one.
  static PrefError message(std::string text);

  bool is_wrong_type() const { return wrong_type_; }
  Key key() const { return key_; }
  PrefType expected() const { return pref_type(key_); }
  // "oscPort is not a Integer", or the message.
  std::string text() const;

  bool operator==(const PrefError&) const = default;

 private:
  bool wrong_type_ = false;
  Key key_ = Key::AppleInterfaceStyle;
  std::string message_;
};

inline std::string to_string(const PrefError& error) { return error.text(); }

}  // namespace ov_prefs
