// How hot the machine runs, in the four states long renders pace themselves
// by. On Linux the kernel's thermal zones are read against their own trip
// points; a machine without them always reads nominal.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

namespace ov_thermal {

enum class ThermalState : std::uint8_t { Nominal = 0, Fair = 1, Serious = 2, Critical = 3 };

// Work that can wait should wait from here on.
inline bool elevated(ThermalState state) { return state >= ThermalState::Serious; }

class ThermalSource {
 public:
  virtual ~ThermalSource() = default;
  // Read afresh at every call; never fails.
  virtual ThermalState state() = 0;
};

// Over the thermal zones below `root`: the hottest zone decides. A zone at
// or above its critical trip is critical; at or above a hot or passive trip
// (where the kernel starts to throttle) serious; at or above an active trip
// (a fan) fair. Unreadable zones and disabled trips count for nothing.
std::unique_ptr<ThermalSource> sysfs_thermal(std::filesystem::path root = "/sys/class/thermal");

}  // namespace ov_thermal
