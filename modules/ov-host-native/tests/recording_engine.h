// An engine for the host's tests that records every call by name, answers
// with the statuses a test sets, and hands out fake handles.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ov_host_native/host_api.h"

namespace ov_host_native::testing {

struct RecordingEngine {
  std::uint32_t version = OV_CAPI_VERSION;
  std::vector<std::string> calls;
  // A status for the named call; OK when absent. The message is what
  // ov_last_error says after any failure.
  std::map<std::string, ov_status> statuses;
  std::string message = "the engine says no";
  bool create_returns_no_host = false;
  bool create_returns_no_media = false;

  // What the calls received.
  const double* compare_values = reinterpret_cast<const double*>(1);
  std::uint64_t compare_count = 1;
  ov_native_view superview{};
  ov_native_view sibling{};
  ov_toolkit_view superview_view{};
  ov_toolkit_view sibling_view{};
  ov_evaluator evaluator{};
  ov_zoom_state zoom{sizeof(ov_zoom_state), 0, 2, 0.25, 0.75};
  std::string stats = "{}";

  HostApi api();
  std::size_t count(const std::string& call) const;
};

// The engine the table's functions consult; one at a time.
class UseEngine {
 public:
  explicit UseEngine(RecordingEngine& engine);
  ~UseEngine();
};

}  // namespace ov_host_native::testing
