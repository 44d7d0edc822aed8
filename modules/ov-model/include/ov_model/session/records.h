// The small records of a session document: session looks with their OSC
// triggers, and the modulation kept across looks.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ov_model/session/catalog.h"
#include "ov_model/session/id.h"

namespace ov_model::session {

using NumberMap = std::map<std::string, double>;
using TextMap = std::map<std::string, std::string>;

// Which OSC messages fire a trigger.
enum class Signal { press, pulse };
// When a launch by a trigger takes effect.
enum class Timing { now, beat, bar };

struct OscLookTrigger {
  Signal signal = Signal::press;
  Id id;
  std::string address;
  std::string host;
  Timing timing = Timing::now;

  // Host and address syntax: no white space, length in grapheme clusters,
  // no reserved address root.
  bool is_valid() const;

  bool operator==(const OscLookTrigger&) const = default;
};

// A session look, shown as a pad.
struct Cue {
  Id id;
  std::string name;
  std::string look_id;
  NumberMap parameters;
  NumberMap macros;
  TextMap modulation_targets;
  std::optional<bool> look_only;
  std::optional<std::vector<OscLookTrigger>> osc_triggers;
  std::optional<bool> cycles;

  // The look id and the values; names and triggers are checked with the session.
  ov_core::Result<void, Problem> validate(const ParameterCatalog& catalog) const;

  bool operator==(const Cue&) const = default;
};

struct GlobalModulation {
  NumberMap parameters;
  TextMap targets;

  bool operator==(const GlobalModulation&) const = default;
};

}  // namespace ov_model::session
