#include "look_file.h"

#include <cfloat>
#include <charconv>
#include <cmath>

#include "ov_core/utf8.h"
#include "ov_fs/read_file.h"

namespace ov_model::model {

ov_core::Result<std::string, std::string> read_look_file(const std::filesystem::path& path) {
  auto bytes = ov_fs::read_regular_file(path, kMaxLookFileBytes);
  if (!bytes) {
    if (bytes.error().kind == ov_fs::ReadError::Kind::TooLarge)
      return ov_core::err(std::string("the file is larger than 4 MB, too large for a look"));
    return ov_core::err(bytes.error().error.text);
  }
  if (!ov_core::utf8::is_valid(*bytes)) return ov_core::err(std::string("the file is not UTF-8 text"));
  return std::move(bytes).value();
}

namespace {

bool is_number_byte(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// Whether a run of number bytes is a number below the normal range of a
// double: subnormal, or so small that it has no double at all.
bool below_normal_range(std::string_view run) {
  std::string_view digits = run;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.size() < run.size() && !digits.empty() && (digits.front() == '+' || digits.front() == '-')) return false;
  double value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (end != digits.data() + digits.size() || digits.empty()) return false;
  if (error == std::errc()) return value != 0 && std::fabs(value) < DBL_MIN;
  if (error != std::errc::result_out_of_range) return false;
  // Out of range one way or the other: too small when its exponent is
  // negative, or when it has none and no digit before the point but zeros.
  const std::size_t exponent = digits.find_first_of("eE");
  if (exponent != std::string_view::npos)
    return exponent + 1 < digits.size() && digits[exponent + 1] == '-';
  const std::string_view whole = digits.substr(0, digits.find('.'));
  return whole.find_first_not_of("+-0") == std::string_view::npos;
}

// The text with every number too small for a normal double written as a
// zero of its sign, as a session reads such numbers; the rest as it stands.
std::string tiny_numbers_as_zero(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  bool in_key = false;  // keys have no escapes: the next quote ends one
  for (std::size_t at = 0; at < json.size();) {
    const char c = json[at];
    if (c == '"') in_key = !in_key;
    if (in_key || !is_number_byte(c)) {
      out.push_back(c);
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < json.size() && is_number_byte(json[end])) ++end;
    const std::string_view run = json.substr(at, end - at);
    if (below_normal_range(run)) out += run.front() == '-' ? "-0" : "0";
    else out += run;
    at = end;
  }
  return out;
}

}  // namespace

ov_core::Result<ov_host::core::Values, ov_host::core::CoreError> look_values(const ov_host::core::Core& core,
                                                                            std::string_view json) {
  auto values = core.look_values(json);
  if (values) return values;
  const std::string as_session_reads = tiny_numbers_as_zero(json);
  if (as_session_reads == json) return values;
  auto again = core.look_values(as_session_reads);
  if (again) return again;
  return values;
}

}  // namespace ov_model::model
