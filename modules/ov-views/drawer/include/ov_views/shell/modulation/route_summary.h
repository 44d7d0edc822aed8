// One modulator slot seen as a route: source, amount and destination, with
// every text the drawer shows of it. Read afresh on every render.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ov_model::model {
class Model;
}

namespace ov_views::shell::modulation {

struct RouteSummary {
  std::uint32_t slot = 0;
  bool global = false;
  std::int64_t shape = 0;
  std::int64_t listen = 0;
  std::string_view source_name;
  std::string source;
  std::string amount;
  std::optional<std::string> target;
  std::optional<std::string> value;
  std::optional<std::string> sweep;
  bool enabled = false;
  bool active = false;

  static RouteSummary read(const ov_model::model::Model& model, std::uint32_t slot, bool global);

  bool sound() const { return shape == 6; }
};

// Names of the wave shapes and of what a sound route listens to; out-of-range
// indices are clamped.
std::string_view wave_name(std::int64_t shape);
std::string_view listen_name(std::int64_t listen);

// Decimals of a destination's numbers by the width of its range.
int destination_decimals(double width);
// The drawer's number format of a destination: decimals by the width of its
// range, then the key's unit.
std::string destination_number(double value, double width, std::string_view key);

}  // namespace ov_views::shell::modulation
