/*
 * These functions read parameter banks by id: one resolves rounded Target values to destination
 * keys, the other collects the settings under a key prefix with the prefix cut off.
 */
#include "ov_model/model/modulator_params.h"

#include <cmath>

namespace ov_model {

std::map<std::string, std::string> modulation_targets(const Bank& values, const Core& core) {
  const std::vector<std::string>& destinations = core.schema().modulation_destination_keys;
  std::map<std::string, std::string> targets;
  for (ParamId id : ParamId::all()) {
    const std::string_view key = id.key();
    if (key.size() <= 5 || !key.starts_with("mod") || !key.ends_with("Target")) continue;
    // Rounds to the nearest list position, so 2.6 names entry 3. NaN fails the range test below
    // and is skipped before the cast.
    const double position = std::round(values[index(id)]);
    // A value outside the list names no destination.
    if (!(position >= 0 && position < static_cast<double>(destinations.size()))) continue;
    targets.emplace(key, destinations[static_cast<std::size_t>(position)]);
  }
  return targets;
}

std::vector<std::pair<std::string, double>> slot_parameters(std::span<const ParamId> ids, std::string_view prefix,
                                                            const Bank& values) {
  std::vector<std::pair<std::string, double>> settings;
  for (ParamId id : ids) {
    const std::string_view key = id.key();
    // With the prefix "mod3", "mod3Depth" is stored as "Depth", so the setting can be put on
    // another slot.
    if (key.starts_with(prefix)) settings.emplace_back(key.substr(prefix.size()), values[index(id)]);
  }
  return settings;
}

}  // namespace ov_model
