/*
 * Converts preference values to and from the JSON values kept in the file. Writing picks a form by
 * the type the value holds; reading goes by the type the key requires, so a number, boolean or
 * text can serve any Bool, Integer or Double key. Those conversions never fail: out-of-range
 * integers are clamped and unparsable text becomes false or 0. Strings, bytes, lists and maps must
 * have their own form, or the read gives the key's wrong-type error. The functions keep no state.
 */
#include "stored_form.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace ov_prefs::detail {
namespace {

using ov_canonical_json::Array;
using ov_canonical_json::Object;
using ov_canonical_json::Value;
using Kind = Value::Kind;

// Shared by writer and reader; with another name, bytes already saved would no longer be readable.
constexpr std::string_view kDataMember = "base64";

// Covers the space and the five control characters from tab to carriage return, whatever the
// locale.
std::string_view skip_space(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || (text.front() >= '\t' && text.front() <= '\r')))
    text.remove_prefix(1);
  return text;
}

// Casting a double outside the integer's range is undefined, so the limits are tested first. 2^63
// is exact as a double while the largest int64 is not, hence >= above; -2^63 itself fits, hence <
// below. So 1e300 gives the maximum, and -12.9 is cut to -12.
std::int64_t saturated(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (d < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(d);
}

// Booleans count as numbers, so true reads as 1 for an Integer key. Null does not. The three
// conversions below rely on this check having passed.
bool is_number(const Value& v) {
  return v.kind() == Kind::boolean || v.kind() == Kind::signed_integer || v.kind() == Kind::unsigned_integer ||
         v.kind() == Kind::floating;
}

std::int64_t number_integer(const Value& v) {
  switch (v.kind()) {
    case Kind::boolean: return v.as_bool() ? 1 : 0;
    case Kind::signed_integer: return v.as_signed();
    case Kind::unsigned_integer:
      // Compared as unsigned, because casting first would turn a value above the int64 maximum
      // negative.
      return v.as_unsigned() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                 ? std::numeric_limits<std::int64_t>::max()
                 : static_cast<std::int64_t>(v.as_unsigned());
    default: return saturated(v.as_double());
  }
}

// Integers beyond 2^53 are rounded to the nearest double: 9007199254740993 becomes
// 9007199254740992.
double number_double(const Value& v) {
  switch (v.kind()) {
    case Kind::boolean: return v.as_bool() ? 1.0 : 0.0;
    case Kind::signed_integer: return static_cast<double>(v.as_signed());
    case Kind::unsigned_integer: return static_cast<double>(v.as_unsigned());
    default: return v.as_double();
  }
}

// Tests the number itself, not its integer part: 0.25 is true although it reads as 0 for an
// Integer key.
bool number_bool(const Value& v) {
  switch (v.kind()) {
    case Kind::boolean: return v.as_bool();
    case Kind::signed_integer: return v.as_signed() != 0;
    case Kind::unsigned_integer: return v.as_unsigned() != 0;
    default: return v.as_double() != 0;
  }
}

// The position of a character is its six-bit value; sextet is the inverse and must agree with it.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The padding sign also gives -1, which is how the decoder refuses it in the wrong place.
int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

// Signs and zeros in front are skipped, then one character decides: " 007" comes down to "7" and
// is true, "no" and "000" are false.
bool text_bool(std::string_view text) {
  text = skip_space(text);
  while (!text.empty() && (text.front() == '+' || text.front() == '-' || text.front() == '0')) text.remove_prefix(1);
  if (text.empty()) return false;
  const char c = text.front();
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::int64_t text_integer(std::string_view text) {
  text = skip_space(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  // Also covers a lone sign and empty text.
  if (digits == 0) return 0;
  // The sign is parsed together with the digits because the magnitude of the smallest int64 does
  // not fit as a positive number. A plus is left out, as from_chars does not accept it.
  std::string number = negative ? "-" : "";
  number.append(text.substr(0, digits));
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range)
    return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  return value;
}

// from_chars ignores the locale and also reads "nan", "inf" and "-inf", the texts stored_form
// writes. Parsing stops at the first character that does not belong to the number.
double text_double(std::string_view text) {
  text = skip_space(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::invalid_argument) return 0;
  if (error == std::errc::result_out_of_range) {
    // Too large gives an infinity, too small a zero, each with its sign.
    const std::string_view number = text.substr(0, static_cast<std::size_t>(end - text.data()));
    const bool tiny = number.find("e-") != std::string_view::npos || number.find("E-") != std::string_view::npos;
    const double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    return number.starts_with('-') ? -magnitude : magnitude;
  }
  return value;
}

// Three bytes make 24 bits, cut into four characters. The bytes of "[]", 5B 5D, give the values
// 22, 53 and 52 and one padding sign: "W10=". Missing bytes count as zero bits, which the decoder
// insists on.
std::string base64_encode(const Bytes& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t chunk = static_cast<std::uint32_t>(bytes[i]) << 16;
    if (n > 1) chunk |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
    if (n > 2) chunk |= bytes[i + 2];
    out.push_back(kAlphabet[(chunk >> 18) & 63]);
    out.push_back(kAlphabet[(chunk >> 12) & 63]);
    out.push_back(n > 1 ? kAlphabet[(chunk >> 6) & 63] : '=');
    out.push_back(n > 2 ? kAlphabet[chunk & 63] : '=');
  }
  return out;
}

// Empty text gives empty bytes, while "W10" fails on its length and "W11=" on a bit left over
// after its second byte.
std::optional<Bytes> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  Bytes out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Padding is recognised only at the end of the last group, so a sign elsewhere reaches sextet
    // and is refused.
    const int padding = last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
    std::uint32_t chunk = 0;
    for (int k = 0; k < 4 - padding; ++k) {
      const int value = sextet(text[i + static_cast<std::size_t>(k)]);
      if (value < 0) return std::nullopt;
      chunk |= static_cast<std::uint32_t>(value) << (18 - 6 * k);
    }
    // Bits past the last byte must be zero, so each byte string has one text.
    if ((padding == 1 && (chunk & 0xFF) != 0) || (padding == 2 && (chunk & 0xFFFF) != 0)) return std::nullopt;
    // The casts keep the low eight bits, so each shift picks out one byte.
    out.push_back(static_cast<std::uint8_t>(chunk >> 16));
    if (padding < 2) out.push_back(static_cast<std::uint8_t>(chunk >> 8));
    if (padding < 1) out.push_back(static_cast<std::uint8_t>(chunk));
  }
  return out;
}

// The last branch takes whatever the earlier ones do not, at present the integer map; a new
// alternative in the variant needs a branch before it.
Value stored_form(const PrefValue& value) {
  return std::visit(
      [](const auto& v) -> Value {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::string>) {
          return Value(v);
        } else if constexpr (std::is_same_v<T, double>) {
          // JSON has no form for these; the double conversion of text reads them back.
          if (std::isnan(v)) return Value("nan");
          if (std::isinf(v)) return Value(v > 0 ? "inf" : "-inf");
          return Value(v);
        } else if constexpr (std::is_same_v<T, Bytes>) {
          return Value(Object{{std::string(kDataMember), Value(base64_encode(v))}});
        } else if constexpr (std::is_same_v<T, StringArray>) {
          Array array;
          for (const auto& s : v) array.emplace_back(s);
          return Value(std::move(array));
        } else {
          Object object;
          for (const auto& [key, number] : v) object.emplace(key, Value(number));
          return Value(std::move(object));
        }
      },
      value.variant());
}

// The key's type picks the case, and the stored kind is then tested against it. Null passes none
// of the tests, so it is an error and not an absent value.
ov_core::Result<PrefValue, PrefError> read_as(Key key, const Value& stored) {
  const auto wrong = ov_core::err(PrefError::wrong_type(key));
  const bool text = stored.kind() == Kind::string;
  switch (pref_type(key)) {
    case PrefType::Bool:
      if (is_number(stored)) return PrefValue::of_bool(number_bool(stored));
      if (text) return PrefValue::of_bool(text_bool(stored.as_string()));
      return wrong;
    case PrefType::Integer:
      if (is_number(stored)) return PrefValue::of_integer(number_integer(stored));
      if (text) return PrefValue::of_integer(text_integer(stored.as_string()));
      return wrong;
    case PrefType::Double:
      if (is_number(stored)) return PrefValue::of_double(number_double(stored));
      if (text) return PrefValue::of_double(text_double(stored.as_string()));
      return wrong;
    case PrefType::String:
      if (text) return PrefValue::of_string(stored.as_string());
      return wrong;
    case PrefType::Data: {
      // An extra member beside the bytes makes the whole value unreadable.
      if (stored.kind() != Kind::object || stored.as_object().size() != 1) return wrong;
      const auto member = stored.as_object().find(kDataMember);
      if (member == stored.as_object().end() || member->second.kind() != Kind::string) return wrong;
      auto bytes = base64_decode(member->second.as_string());
      if (!bytes) return wrong;
      return PrefValue::of_data(std::move(*bytes));
    }
    case PrefType::StringArray: {
      if (stored.kind() != Kind::array) return wrong;
      StringArray list;
      for (const Value& element : stored.as_array()) {
        // One element of another kind refuses the whole list, so a caller never gets a shortened
        // one.
        if (element.kind() != Kind::string) return wrong;
        list.push_back(element.as_string());
      }
      return PrefValue::of_string_array(std::move(list));
    }
    case PrefType::IntegerMap: {
      if (stored.kind() != Kind::object) return wrong;
      IntegerMap map;
      for (const auto& [name, number] : stored.as_object()) {
        // Members convert as numbers do, 2.7 to 2 and false to 0, but text is refused, unlike for
        // an Integer key.
        if (!is_number(number)) return wrong;
        map[name] = number_integer(number);
      }
      return PrefValue::of_integer_map(std::move(map));
    }
  }
  return wrong;
}

}  // namespace ov_prefs::detail
