// Replies to OSC clients: the current values of every address a control
// surface can send to (the snapshot), and per client what it was last sent,
// so that only changes go out. An address a client has just written is held
// back for half a second, so that a fader is not pulled back by its echo.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ov_host/records.h"
#include "ov_osc/ip_address.h"
#include "ov_osc/message.h"

namespace ov_model::model {
class Model;
}

namespace ov_osc::feedback {

// Address → float32, int32 or string, ordered by the addresses' bytes.
using Snapshot = std::map<std::string, Argument>;

// How long a received address is not echoed.
inline constexpr double kHoldBackSeconds = 0.5;
// The least time between two full snapshots to clients new to the replies.
inline constexpr double kFullSnapshotSpacing = 1.0;

Snapshot snapshot(const ov_model::model::Model& model, const ov_host::OutputState& outputs, bool live_recording);

class Feedback {
 public:
  void received(const std::string& address, double now);
  // The messages for `client`, in ascending address order, each an address
  // and one value. A client with nothing sent gets the whole snapshot, but
  // only when no other full snapshot went out in the last second, and only
  // loopback, private and link-local clients get anything: a forged sender
  // address must not turn replies into a flood aimed elsewhere.
  std::vector<Message> changes(const IpAddress& client, const Snapshot& snapshot, double now);
  void reset();
  void forget_client(const IpAddress& client);

 private:
  std::map<IpAddress, std::map<std::string, Argument>> sent_;
  std::map<std::string, double> recently_received_;
  std::optional<double> last_full_at_;
};

}  // namespace ov_osc::feedback
