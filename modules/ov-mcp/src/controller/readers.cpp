/*
 * Turns the JSON arguments of tools into typed values, and model values back into JSON and text
 * for replies. An argument that is missing or of the wrong type reads as empty, so callers choose
 * their own default or error. Text is trimmed and lowercased by Unicode rules, with a small UTF-8
 * decoder that tolerates broken bytes. Setting values pass through parse on the way in and
 * value_json on the way out, which share the number helpers. The lookups find looks and live
 * sources by name, and equal live names are first made distinct.
 */
#include "ov_mcp/controller/readers.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>

#include "ov_mcp/controller/setting_names.h"
#include "ov_model/model/model.h"

namespace ov_mcp::controller {

// ---- Arguments ----

std::optional<std::string> string(const Json& arguments, std::string_view name) {
  const auto found = arguments.find(name);
  // A member that is present but not a string is treated like a missing one.
  if (found == arguments.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// Booleans count as 1 and 0, so a client may send true where a number is expected. Numeric strings
// are not converted, and a number that is not finite is dropped.
std::optional<double> number(const Json& arguments, std::string_view name) {
  const auto found = arguments.find(name);
  if (found == arguments.end()) return std::nullopt;
  if (found->is_boolean()) return found->get<bool>() ? 1.0 : 0.0;
  if (!found->is_number()) return std::nullopt;
  const double x = found->get<double>();
  if (!std::isfinite(x)) return std::nullopt;
  return x;
}

// Elements that are not strings are left out one by one. An empty result can therefore mean a
// missing member, a wrong type or an empty array.
std::vector<std::string> strings(const Json& arguments, std::string_view name) {
  std::vector<std::string> found;
  const auto member = arguments.find(name);
  if (member == arguments.end() || !member->is_array()) return found;
  for (const Json& element : *member)
    if (element.is_string()) found.push_back(element.get<std::string>());
  return found;
}

std::string lowercase(const Json& arguments, std::string_view name) {
  return lower(string(arguments, name).value_or(""));
}

// Strict on purpose of three outcomes: true, false, or nothing for a missing member and for values
// such as 1 or "true". Callers that compare with == true treat nothing as false.
std::optional<bool> flag(const Json& arguments, std::string_view name) {
  const auto found = arguments.find(name);
  if (found == arguments.end() || !found->is_boolean()) return std::nullopt;
  return found->get<bool>();
}

// ---- Texts ----

bool is_space(char32_t c) {
  switch (c) {
    case 0x09:
    case 0x0B:
    case 0x0C:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    // The range ends at U+200A, so the zero-width space U+200B is not a space and trimming keeps
    // it.
    default: return c >= 0x2000 && c <= 0x200A;
  }
}

namespace {

// The code point starting at `at` and its length; ill-formed bytes count as
// one character that is no space.
std::pair<char32_t, std::size_t> decode_at(std::string_view text, std::size_t at) {
  // Needs at < text.size(). Each result has a length of at least 1, which is what lets the loops
  // that call this move forward over broken input.
  const auto byte = static_cast<unsigned char>(text[at]);
  // The top bits of the first byte give the length: 110 means two bytes, 1110 three and 11110
  // four. A stray continuation byte gets 0 and is reported as ill-formed.
  const std::size_t length = byte < 0x80 ? 1 : (byte >> 5) == 6 ? 2 : (byte >> 4) == 14 ? 3 : (byte >> 3) == 30 ? 4 : 0;
  if (length == 0 || at + length > text.size()) return {0xFFFD, 1};
  // The mask keeps the payload bits of the first byte. For C3 A9 the length is 2 and the mask 1F,
  // leaving 3; shifted by six and joined with 29 this gives E9, the letter é.
  char32_t c = length == 1 ? byte : byte & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return {0xFFFD, 1};
    c = (c << 6) | (next & 0x3F);
  }
  return {c, length};
}

// Where the last character before `end` starts.
std::size_t previous_start(std::string_view text, std::size_t end) {
  // Needs end > 0. It steps back over at most three continuation bytes and accepts that start only
  // if the character decoded there ends exactly at end. In "a" followed by a lone 80 byte, the a
  // has length 1 and not 2, so the stray byte stands alone.
  std::size_t at = end - 1;
  while (at > 0 && end - at < 4 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return decode_at(text, at).second == end - at ? at : end - 1;
}

// The result is a view into the caller's text and must not outlive it. For a text of spaces alone
// the first loop reaches the end, the second never runs, and the view is empty.
std::string_view trim_view(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const auto [c, length] = decode_at(text, start);
    if (!is_space(c)) break;
    start += length;
  }
  std::size_t end = text.size();
  while (end > start) {
    const std::size_t at = previous_start(text, end);
    if (!is_space(decode_at(text, at).first)) break;
    end = at;
  }
  return text.substr(start, end - start);
}

}  // namespace

std::string trim(std::string_view text) { return std::string(trim_view(text)); }

std::string shown(std::string_view text) {
  // A name or value megabytes long would otherwise come back whole.
  constexpr std::size_t kShownBytes = 80;
  if (text.size() <= kShownBytes) return std::string(text);
  // The cut moves back to the start of a character so that none is split. If a two-byte character
  // fills bytes 79 and 80, byte 80 is a continuation and 79 bytes are kept. Reading text[80] is
  // valid because the size is above 80 here.
  std::size_t end = kShownBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + "…";
}

// The root locale keeps the result the same on every machine; under Turkish rules "I" would become
// a dotless i and names would stop matching. The byte length can change, so offsets in the result
// do not apply to the original.
std::string lower(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

std::string raw_text(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  // Without the replace handler, dump throws on a string with invalid UTF-8 inside an array or
  // object.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// ---- Paths ----

std::optional<std::filesystem::path> file_path(const Json& arguments) {
  const auto given = string(arguments, "path");
  if (!given) return std::nullopt;
  const std::string text = trim(*given);
  if (text.empty()) return std::nullopt;
  // Only a lone ~ or a leading ~/ stands for the home directory. A text such as ~name falls
  // through and is taken as a relative path.
  if (text == "~" || text.starts_with("~/")) {
    const char* home = std::getenv("HOME");
    if (home == nullptr) return std::nullopt;
    if (text == "~") return std::filesystem::path(home);
    return std::filesystem::path(home) / text.substr(2);
  }
  if (!text.starts_with('/')) {
    // With the error code, a working directory that cannot be read gives no path instead of an
    // exception.
    std::error_code ec;
    const auto here = std::filesystem::current_path(ec);
    if (ec) return std::nullopt;
    return here / text;
  }
  return std::filesystem::path(text);
}

// Takes the last real component, so "/a/b/" and "/a/b/." both give "b", where the library's own
// filename would give an empty text and ".". A path that ends in ".." names no file and gives an
// empty text.
std::string filename(const std::filesystem::path& path) {
  std::string last;
  for (const auto& component : path) {
    const std::string part = component.string();
    if (part.empty() || part == "." || part == "/") continue;
    last = part;
  }
  if (last == "..") return {};
  // Invalid UTF-8 becomes U+FFFD.
  std::string out;
  for (std::size_t at = 0; at < last.size();) {
    const auto [c, length] = decode_at(last, at);
    // A genuine U+FFFD in the name decodes with length 3, so length 1 marks a byte that failed to
    // decode.
    if (c == 0xFFFD && length == 1 && static_cast<unsigned char>(last[at]) >= 0x80) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(last, at, length);
    }
    at += length;
  }
  return out;
}

// ---- Numbers ----

Value tidy(double x) {
  // Rounds to six significant digits. For 0.123456789 the exponent is -1 and the scale 10^6, so
  // 123456.789 becomes 123457 and the result is 0.123457. Values that are not finite become null,
  // as JSON has no form for them.
  if (!std::isfinite(x)) return nullptr;
  // Zero must leave before the logarithm, which would be minus infinity. Negative zero also comes
  // out as plain 0.
  if (x == 0) return std::int64_t{0};
  const int e = static_cast<int>(std::floor(std::log10(std::abs(x))));
  // Scaling by an exact power of ten keeps 1234567.8 from becoming
  // 1234570.0000000002.
  double result;
  if (e <= 5) {
    const double scale = std::pow(10.0, 5 - e);
    // Below about 1e-303 the scale is past the largest double: six digits
    // written out and read back are the same rounding.
    if (!std::isfinite(scale)) {
      char text[32];
      // Precision 5 in scientific form is one digit before the point and five after it, six in
      // all.
      const auto written = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific, 5);
      std::from_chars(text, written.ptr, result);
      return result;
    }
    result = std::round(x * scale) / scale;
  } else {
    const double scale = std::pow(10.0, e - 5);
    result = std::round(x / scale) * scale;
  }
  if (!std::isfinite(result)) return nullptr;
  return result;
}

Value rounded(double x, int decimals) {
  if (!std::isfinite(x)) return nullptr;
  const double scale = std::pow(10.0, decimals);
  const double result = std::round(x * scale) / scale;
  // A finite x can still overflow when scaled: 1e308 with one decimal becomes infinite and is
  // reported as null.
  if (!std::isfinite(result)) return nullptr;
  return result;
}

// Casting a double outside the integer's range is undefined in C++, so the limits are tested
// first. The cast cuts toward zero; callers that need another rounding do it beforehand.
std::int64_t saturating_int64(double x) {
  if (std::isnan(x)) return 0;
  // 2^63 is exact in a double; anything at or past it saturates.
  if (x >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (x <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}

std::uint64_t saturating_uint64(double x) {
  if (std::isnan(x) || x <= 0) return 0;
  if (x >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(x);
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
std::int64_t rounded_int64(double x) { return saturating_int64(std::round(x)); }

// ---- Setting values ----

namespace {

// A decimal number as written: sign, digits, fraction, exponent, or the
// words inf, infinity and nan (which are then refused as not finite).
std::optional<double> decimal(std::string_view text) {
  if (text.starts_with('+')) {
    // from_chars takes no leading plus, so one is removed. A second sign is refused, or "+-1"
    // would be read as -1.
    text.remove_prefix(1);
    if (text.starts_with('-') || text.starts_with('+')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  double x = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), x);
  // The number must fill the whole text, so "12px" is refused and not read as 12.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return x;
}

}  // namespace

// Gives the number a setting stores: 1 or 0 for a toggle word, an index for an option, otherwise
// the number itself. Nothing here limits it to the setting's range or to the number of options.
std::optional<double> parse(const ParamDesc& desc, const Json& value) {
  std::optional<double> x;
  if (value.is_boolean()) {
    x = value.get<bool>() ? 1.0 : 0.0;
  } else if (value.is_number()) {
    x = value.get<double>();
  } else if (value.is_string()) {
    const std::string text = trim(value.get_ref<const std::string&>());
    if (desc.kind == ov_host::core::ParamKind::Toggle) {
      const std::string word = lower(text);
      if (word == "true" || word == "yes" || word == "on") return 1.0;
      if (word == "false" || word == "no" || word == "off") return 0.0;
    }
    // An option by its name, or else the first whose name contains the text;
    // an empty text is contained in every name and so picks none.
    if (desc.kind == ov_host::core::ParamKind::Choice) {
      // Exact names are tried over the whole list before partial ones. With the options "Dark red"
      // and "Red", the text "red" gives 1, while a search by content alone would stop at 0.
      for (std::size_t i = 0; i < desc.options.size(); ++i)
        if (equal_ignoring_ascii_case(desc.options[i], text)) return static_cast<double>(i);
      if (!text.empty()) {
        const std::string wanted = lower(text);
        for (std::size_t i = 0; i < desc.options.size(); ++i)
          if (lower(desc.options[i]).find(wanted) != std::string::npos) return static_cast<double>(i);
      }
    }
    // Reached only when no word or option matched, so option names win over indexes: with "1/2",
    // "1/4" and "1/8", the text "2" picks index 0 because "1/2" contains it.
    x = decimal(text);
  }
  // A value that is not a number never reaches the look.
  if (!x || !std::isfinite(*x)) return std::nullopt;
  return x;
}

Value value_json(const ParamDesc& desc, double x) {
  using ov_host::core::ParamKind;
  switch (desc.kind) {
    case ParamKind::Toggle: return x != 0;
    case ParamKind::Choice: {
      // The stored index is rounded, so 1.6 shows option 2. An index without an option is returned
      // as a number, which keeps it visible to the client.
      const std::int64_t i = rounded_int64(x);
      if (i >= 0 && static_cast<std::uint64_t>(i) < desc.options.size())
        return desc.options[static_cast<std::size_t>(i)];
      return i;
    }
    case ParamKind::TriggerTime:
      if (x < 0) return nullptr;
      return tidy(x);
    case ParamKind::Number: break;
  }
  return tidy(x);
}

// ---- Lookups ----

std::optional<ParamId> resolve(const ov_host::core::Core& core, std::string_view text) {
  return setting_names(core)->resolve(text);
}

std::string suggest(const ov_host::core::Core& core, std::string_view text) {
  return setting_names(core)->suggest(text);
}

// The pointer refers into model.looks and is valid only while that list is unchanged. Each look is
// tested by name and then by aliases before the next one, so an alias of an earlier look wins over
// the name of a later one.
const ov_model::looks::Look* find_look(const ov_model::model::Model& model, std::string_view name) {
  const std::string wanted = trim(name);
  if (wanted.empty()) return nullptr;
  for (const auto& look : model.looks) {
    if (equal_ignoring_ascii_case(look.name, wanted)) return &look;
    for (const std::string& alias : look.aliases)
      if (equal_ignoring_ascii_case(alias, wanted)) return &look;
  }
  return nullptr;
}

std::string unknown_look(const ov_model::model::Model& model, const Json& arguments) {
  const std::string name = string(arguments, "name").value_or("");
  std::vector<std::string> names;
  for (const auto& look : model.looks) {
    // Stops at five suggestions, in the order of the model's looks.
    if (names.size() == 5) break;
    if (look.matches(name)) names.push_back(look.name);
  }
  std::string message = "No look called \"" + name + "\".";
  if (names.empty()) return message + " Use list_looks to see them.";
  message += " Did you mean: ";
  for (std::size_t i = 0; i < names.size(); ++i) message += (i ? ", " : "") + names[i];
  return message + "?";
}

const char* agent_kind_name(ov_host::LiveKind kind) {
  switch (kind) {
    case ov_host::LiveKind::Display: return "screen";
    case ov_host::LiveKind::Window: return "window";
    case ov_host::LiveKind::FrameShare: return "syphon";
    case ov_host::LiveKind::Camera: break;
  }
  return "camera";
}

// Gives every source a name a client can use to pick it. Names that differ only in letter case
// count as equal. Two windows "Notes" and a screen "notes" become "Notes (window 1)", "Notes
// (window 2)" and "notes (screen)"; a name that occurs once stays as it is.
ov_core::Result<std::vector<ListedLive>, std::string> listed_live_sources(const ov_model::model::Model& model) {
  auto sources = model.live_sources();
  if (!sources) return ov_core::err(error_text(sources.error()));
  std::vector<ListedLive> listed;
  std::map<std::string, int> named;  // by lower-cased name
  std::map<std::pair<std::string, ov_host::LiveKind>, int> named_of_kind;
  for (const auto& source : *sources) {
    ++named[lower(source.name)];
    ++named_of_kind[{lower(source.name), source.kind}];
  }
  std::set<std::string> taken;
  // All original names are reserved before any new one is made, so a made name cannot collide with
  // a source that comes later in the list.
  for (const auto& source : *sources) taken.insert(lower(source.name));
  std::map<std::pair<std::string, ov_host::LiveKind>, int> counted;
  for (const auto& source : *sources) {
    const std::string key = lower(source.name);
    std::string name = source.name;
    if (named[key] > 1) {
      const int of_kind = named_of_kind[{key, source.kind}];
      const int nth = ++counted[{key, source.kind}];
      const auto with = [&](int number) {
        return source.name + " (" + agent_kind_name(source.kind) + (number > 0 ? " " + std::to_string(number) : "") +
               ")";
      };
      name = with(of_kind > 1 ? nth : 0);
      // Another source may itself be called what the addition makes.
      for (int number = std::max(of_kind, 1) + 1; taken.contains(lower(name)); ++number) name = with(number);
      taken.insert(lower(name));
    }
    listed.push_back({source, std::move(name)});
  }
  return listed;
}

ov_core::Result<ListedLive, std::string> find_live(const ov_model::model::Model& model, std::string_view name) {
  auto listed = listed_live_sources(model);
  if (!listed) return ov_core::err(listed.error());
  // The distinct listed names go first, so "Notes (window 2)" finds exactly that one. The plain
  // "Notes" then finds the first source with that name, and a part of a name is tried last.
  for (const auto& entry : *listed)
    if (equal_ignoring_ascii_case(entry.name, name)) return entry;
  for (const auto& entry : *listed)
    if (equal_ignoring_ascii_case(entry.source.name, name)) return entry;
  const std::string wanted = lower(name);
  for (const auto& entry : *listed)
    if (lower(entry.source.name).find(wanted) != std::string::npos) return entry;
  return ov_core::err(std::string("No live source like that. Use list_live_sources."));
}

std::string error_text(const ov_host::HostError& error) { return error.message; }

}  // namespace ov_mcp::controller
