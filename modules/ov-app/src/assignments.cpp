/*
 * Turns the KEY=VALUE pairs of --set into parameter ids with numbers, and finds built-in looks by
 * name, both against what the engine core describes. Words, numbers and option titles all end as
 * one double, which is then held against the parameter's range. The first pair that cannot be used
 * ends the work with an error text, so the caller gets the whole list in command-line order or
 * none of it.
 */
#include "ov_app/assignments.h"

#include <charconv>
#include <cmath>

#include "numbers.h"
#include "ov_app/launch_options.h"

namespace ov_app {

namespace {

// Plain decimal with the fewest digits that read back exactly: 1, 0.5, -12.
std::string plain(double value) {
  // The largest double needs 309 digits before the point and the smallest well over 300 after it,
  // so 400 characters hold any finite value.
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  return std::string(text, result.ptr);
}

std::optional<double> value_of(const std::string& text, const ov_host::core::ParamDesc& desc) {
  const std::string word = numbers::lower(text);
  // These words win over option titles: for an option titled "Off" the result is 0.0, not the
  // minimum plus its index.
  if (word == "on" || word == "yes" || word == "true") return 1.0;
  if (word == "no" || word == "off" || word == "false") return 0.0;
  if (const auto number = numbers::decimal(text)) {
    // numbers::decimal also reads "inf", "nan" and overflowing text such as 1e999.
    if (!std::isfinite(*number)) return std::nullopt;
    return *number;
  }
  // Titles count up from the minimum: with a minimum of 1 the third title gives 3.
  for (std::size_t i = 0; i < desc.options.size(); ++i)
    if (numbers::equal_ignoring_case(desc.options[i], text)) return desc.minimum + static_cast<double>(i);
  return std::nullopt;
}

}  // namespace

ov_core::Result<std::vector<Assignment>, std::string> resolve_assignments(
    const std::vector<std::pair<std::string, std::string>>& assignments, const ov_host::core::Core& core) {
  std::vector<Assignment> resolved;
  for (const auto& [key, text] : assignments) {
    const ov_host::core::ParamDesc* desc = nullptr;
    for (const auto id : ov_host::core::ParamId::all()) {
      if (const auto& candidate = core.descriptor(id); candidate.key == key) {
        desc = &candidate;
        break;
      }
    }
    if (!desc) return ov_core::err("--set: unknown parameter " + launch_options::quoted(key));
    const auto value = value_of(text, *desc);
    if (!value) return ov_core::err("--set: cannot apply " + key + "=" + text);
    if (!(*value >= desc->minimum && *value <= desc->maximum))
      return ov_core::err("--set: " + key + "=" + text + " is outside " + plain(desc->minimum) + ".." +
                          plain(desc->maximum));
    // A key given twice stays twice, in order.
    resolved.emplace_back(desc->id, *value);
  }
  return resolved;
}

const ov_host::core::Preset* find_preset(const std::string& name, const ov_host::core::Core& core) {
  for (const auto& preset : core.presets()) {
    if (numbers::equal_ignoring_case(preset.name, name)) return &preset;
    for (const auto& alias : preset.aliases)
      if (numbers::equal_ignoring_case(alias, name)) return &preset;
  }
  return nullptr;
}

ov_core::Result<void, std::string> check_preset(const std::string& name, const ov_host::core::Core& core) {
  if (find_preset(name, core)) return {};
  return ov_core::err("--preset: unknown built-in look " + launch_options::quoted(name));
}

}  // namespace ov_app
