// What agents read and choose of the MIDI clock, through the MIDI bridge.
// Used on the UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ov_mcp::midi {

struct Source {
  std::string name;
  std::int32_t id = 0;  // never 0
};

struct Snapshot {
  std::vector<Source> sources;  // in the bridge's order
  double tempo = 0;             // beats per minute, as measured
  std::int32_t selected = 0;    // the source followed; 0 for any
  bool receiving = false;       // running, with a tick less than a second ago
};

class Control {
 public:
  virtual ~Control() = default;
  virtual Snapshot snapshot() const = 0;
  // 0 follows any source; the error text when the choice was refused.
  virtual std::optional<std::string> select_source(std::int32_t id) = 0;
};

}  // namespace ov_mcp::midi
