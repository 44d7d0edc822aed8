/*
 * Rates the machine by reading the kernel's thermal attribute files as text. Each state() call
 * walks the root folder, passes every entry named thermal_zone* to zone_state, and keeps the
 * highest state any of them returns. Nothing is cached, and a value that can't be read simply adds
 * nothing.
 */
#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "ov_thermal/thermal.h"

namespace ov_thermal {
namespace {

namespace fs = std::filesystem;

// One line of a kernel attribute; the files are tiny.
std::optional<std::string> first_line(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return std::nullopt;
  return line;
}

// Takes the leading integer and ignores what follows; text that doesn't start with a number, or a
// number out of range, gives nothing.
std::optional<long long> millidegrees(const fs::path& path) {
  const auto line = first_line(path);
  if (!line) return std::nullopt;
  long long value = 0;
  const char* end = line->data() + line->size();
  const auto [at, error] = std::from_chars(line->data(), end, value);
  if (error != std::errc() || at == line->data()) return std::nullopt;
  return value;
}

ThermalState state_at_trip(const std::string& type) {
  if (type == "critical") return ThermalState::Critical;
  if (type == "hot" || type == "passive") return ThermalState::Serious;
  if (type == "active") return ThermalState::Fair;
  return ThermalState::Nominal;
}

ThermalState zone_state(const fs::path& zone) {
  const auto temperature = millidegrees(zone / "temp");
  if (!temperature) return ThermalState::Nominal;
  ThermalState state = ThermalState::Nominal;
  for (int trip = 0;; ++trip) {
    const std::string prefix = "trip_point_" + std::to_string(trip) + "_";
    const auto type = first_line(zone / (prefix + "type"));
    // The first index without a readable type file ends the scan, whereas an unusable trip
    // temperature skips only that trip.
    if (!type) break;
    const auto at = millidegrees(zone / (prefix + "temp"));
    // Firmware marks unused trips with zero or a negative temperature.
    if (!at || *at <= 0 || *temperature < *at) continue;
    // Relies on the enumerators rising from Nominal to Critical, so the order of the trips doesn't
    // matter.
    state = std::max(state, state_at_trip(*type));
  }
  return state;
}

class SysfsThermal final : public ThermalSource {
 public:
  explicit SysfsThermal(fs::path root) : root_(std::move(root)) {}

  ThermalState state() override {
    ThermalState hottest = ThermalState::Nominal;
    std::error_code ec;
    // With the error code, a missing root or a failed step ends the walk instead of throwing.
    for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->path().filename().string().starts_with("thermal_zone"))
        hottest = std::max(hottest, zone_state(it->path()));
    }
    return hottest;
  }

 private:
  fs::path root_;
};

}  // namespace

std::unique_ptr<ThermalSource> sysfs_thermal(std::filesystem::path root) {
  return std::make_unique<SysfsThermal>(std::move(root));
}

}  // namespace ov_thermal
