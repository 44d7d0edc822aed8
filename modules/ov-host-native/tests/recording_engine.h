// An engine for the host's tests that records every call by name, answers
// with the statuses a test sets, and hands out fake handles.
#pragma once

#include <cstdint>
#include <deque>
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

  // Listeners, subscriptions and requests, each kept for the whole test so
  // that a handle stays a valid address; cancelling only marks it.
  struct Callback {
    std::string kind;  // "media_event", "eval_event", "frame_timed", "first_drawable", "subscription"
    ov_listener_fn fn = nullptr;
    ov_media_notification_fn notify = nullptr;
    void* ctx = nullptr;
    bool active = true;
  };
  std::deque<Callback> callbacks;
  bool subscribe_returns_no_handle = false;
  struct Request {
    bool current_frame = false;
    bool pick = false;
    std::uint64_t sets = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ov_thumbnail_fn fn = nullptr;
    ov_representative_fn picked = nullptr;
    void* ctx = nullptr;
    bool destroyed = false;
  };
  std::deque<Request> requests;

  // Calls every active listener of the kind; answers how many were called.
  std::size_t fire(const std::string& kind, const void* record);
  std::size_t notify(std::uint32_t kind, const std::string& document);
  std::size_t active(const std::string& kind) const;
  // The engine's completion of a request, unless it was destroyed.
  void complete_thumbnails(std::size_t request, ov_status status, const std::vector<ov_thumbnail_image>& images);
  void complete_pick(std::size_t request, ov_status status, bool found);

  HostApi api();
  std::size_t count(const std::string& call) const;
};

// The engine the table's functions consult; one at a time, the previous
// one again once this goes.
class UseEngine {
 public:
  explicit UseEngine(RecordingEngine& engine);
  ~UseEngine();

 private:
  RecordingEngine* previous_;
};

}  // namespace ov_host_native::testing
