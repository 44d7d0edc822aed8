// What session validation reads of the engine's parameter table. The engine
// is reached only through its C interface; the application's adapter over it
// implements this, and tests give a small table of their own.
#pragma once

#include <cstddef>
#include <string_view>

namespace ov_model::session {

// Parameters of a look, in parameter-table order.
inline constexpr std::size_t kParameterCount = 709;

struct ParameterInfo {
  std::string_view key;
  std::string_view group;  // "Modulation" for the modulator settings
  double minimum = 0;
  double maximum = 0;
};

class ParameterCatalog {
 public:
  virtual ~ParameterCatalog() = default;
  // `index` is below kParameterCount; the views live as long as the catalog.
  virtual ParameterInfo descriptor(std::size_t index) const = 0;
  virtual std::size_t modulator_count() const = 0;
};

}  // namespace ov_model::session
