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

  // Media, the transport, stills, the idle card, feedback and exports: what
  // the calls received and what they answer.
  std::string path;  // the last path, name or export destination
  bool flag = false;  // the last switch
  double seconds = 0;
  std::int32_t frames = 0;
  ov_media_info media{sizeof(ov_media_info), OV_MEDIA_MOVIE, 64, 48, 1, {}, 2.5, 25, 9};
  ov_transport_state transport{sizeof(ov_transport_state), 1, 0, {}, 1.25, 2.5, 25};
  ov_idle_card_state idle_card{};
  std::vector<std::uint8_t> png;
  std::vector<float> samples;
  double sample_rate = 0;
  std::uint32_t pattern = 0;
  std::uint32_t channel = 0;
  std::uint32_t raster_width = 2;
  std::uint32_t raster_height = 1;
  std::string raster = "RGBAergb";  // what the raster call hands out; its data is NULL when absent
  bool raster_without_data = false;
  ov_export_config export_config{};
  std::vector<std::string> protected_inputs;
  std::vector<double> source_values;
  ov_export_evaluator export_evaluator{};  // the one the made export holds
  bool had_export_evaluator = false;
  ov_export_event_fn export_fn = nullptr;
  void* export_ctx = nullptr;
  bool create_returns_no_export = false;
  ov_export_state export_state{sizeof(ov_export_state), 1, 0, 1, 0, 0.5, 12, 3};

  // Source B, the song, the media facade and the camera installer: the text
  // each document call hands out (none after a failure status), and the
  // arguments of the latest call.
  std::map<std::string, std::string> documents;
  std::vector<double> numbers;
  const char* text_data = nullptr;
  std::string text;
  ov_audio_analysis_config analysis{};
  ov_output_config output{};
  std::string output_screen;
  std::string output_name;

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
