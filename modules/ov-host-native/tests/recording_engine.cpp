#include "recording_engine.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace ov_host_native::testing {
namespace {

RecordingEngine* g_engine = nullptr;

// Distinct addresses that stand for the engine's handles.
char g_host_object;
char g_media_object;

ov_status answer(const char* call) {
  g_engine->calls.emplace_back(call);
  const auto found = g_engine->statuses.find(call);
  return found == g_engine->statuses.end() ? OV_STATUS_OK : found->second;
}

std::size_t last_error(char* buffer, std::size_t size) {
  const std::string& message = g_engine->message;
  if (buffer != nullptr && size > 0) {
    const std::size_t n = std::min(size - 1, message.size());
    std::memcpy(buffer, message.data(), n);
    buffer[n] = '\0';
  }
  return message.size();
}

void string_free(ov_string text) {
  g_engine->calls.emplace_back("string_free");
  delete[] text.data;
}

ov_string new_text(const std::string& text) {
  char* data = new char[text.size() + 1];
  std::memcpy(data, text.c_str(), text.size() + 1);
  return {sizeof(ov_string), 0, data, text.size()};
}

ov_host_handle* host_handle() { return reinterpret_cast<ov_host_handle*>(&g_host_object); }

ov_listener* listen(const char* kind, ov_listener_fn fn, void* ctx) {
  if (answer((std::string("on_") + kind).c_str()) != OV_STATUS_OK) return nullptr;
  g_engine->callbacks.push_back({kind, fn, nullptr, ctx});
  return reinterpret_cast<ov_listener*>(&g_engine->callbacks.back());
}

ov_status request_thumbnails(const char* call, bool current_frame, std::uint64_t sets, std::uint64_t per_set,
                             std::uint32_t width, std::uint32_t height, ov_thumbnail_fn fn, void* ctx,
                             ov_thumbnail_request** out) {
  *out = nullptr;
  if (per_set != OV_PARAM_COUNT) return OV_STATUS_INVALID_ARGUMENT;
  const ov_status status = answer(call);
  if (status != OV_STATUS_OK) return status;
  RecordingEngine::Request request;
  request.current_frame = current_frame;
  request.sets = sets;
  request.width = width;
  request.height = height;
  request.fn = fn;
  request.ctx = ctx;
  g_engine->requests.push_back(request);
  *out = reinterpret_cast<ov_thumbnail_request*>(&g_engine->requests.back());
  return status;
}

}  // namespace

UseEngine::UseEngine(RecordingEngine& engine) : previous_(std::exchange(g_engine, &engine)) {}
UseEngine::~UseEngine() { g_engine = previous_; }

std::size_t RecordingEngine::count(const std::string& call) const {
  return std::size_t(std::count(calls.begin(), calls.end(), call));
}

HostApi RecordingEngine::api() {
  HostApi api{};
  api.core = ov_core::EngineApi::native();
  api.core.capi_version = [] { return g_engine->version; };
  api.core.last_error = last_error;
  api.core.string_free = string_free;
  api.host_create = [](const ov_host_config* config, ov_host_handle** out) {
    *out = nullptr;
    const ov_status status = answer("host_create");
    if (status == OV_STATUS_OK && !g_engine->create_returns_no_host) {
      if (config->size != 32 || config->gpu.size != 16 || config->gpu.backend != 0 || config->gpu.device) {
        return OV_STATUS_INVALID_ARGUMENT;
      }
      *out = host_handle();
    }
    return status;
  };
  api.host_destroy = [](ov_host_handle*) { answer("host_destroy"); };
  api.media_create = [](ov_host_handle*, ov_media** out) {
    *out = nullptr;
    const ov_status status = answer("media_create");
    if (status == OV_STATUS_OK && !g_engine->create_returns_no_media) {
      *out = reinterpret_cast<ov_media*>(&g_media_object);
    }
    return status;
  };
  api.media_destroy = [](ov_media*) { answer("media_destroy"); };
  api.media_cancel = [](ov_media_subscription* subscription) {
    const ov_status status = answer("media_cancel");
    if (subscription != nullptr && status == OV_STATUS_OK) {
      reinterpret_cast<RecordingEngine::Callback*>(subscription)->active = false;
    }
    return status;
  };
  api.listener_cancel = [](ov_listener* listener) {
    answer("listener_cancel");
    if (listener != nullptr) reinterpret_cast<RecordingEngine::Callback*>(listener)->active = false;
  };
  api.set_evaluator = [](ov_host_handle*, const ov_evaluator* evaluator) {
    const ov_status status = answer(evaluator == nullptr ? "clear_evaluator" : "set_evaluator");
    // The engine releases the evaluator it replaces, and keeps the new one
    // only when it accepts it.
    if (g_engine->evaluator.release != nullptr && status == OV_STATUS_OK) {
      g_engine->evaluator.release(g_engine->evaluator.ctx);
      g_engine->evaluator = {};
    }
    if (evaluator != nullptr && status == OV_STATUS_OK) g_engine->evaluator = *evaluator;
    return status;
  };
  api.set_parameter_values = [](ov_host_handle*, const double*, std::uint64_t count) {
    return count == OV_PARAM_COUNT ? answer("set_parameter_values") : OV_STATUS_INVALID_ARGUMENT;
  };
  api.set_program_parameter_values = [](ov_host_handle*, const double*, std::uint64_t) {
    return answer("set_program_parameter_values");
  };
  api.set_compare_parameter_values = [](ov_host_handle*, const double* values, std::uint64_t count) {
    g_engine->compare_values = values;
    g_engine->compare_count = count;
    return answer("set_compare_parameter_values");
  };
  api.set_global_modulation_values = [](ov_host_handle*, const double*, std::uint64_t) {
    return answer("set_global_modulation_values");
  };
  api.set_wipe_position = [](ov_host_handle*, double) { return answer("set_wipe_position"); };
  api.reset_feedback = [](ov_host_handle*) { return answer("reset_feedback"); };
  api.clock_seconds = [](ov_host_handle*, double* out) {
    *out = 12.5;
    return answer("clock_seconds");
  };
  api.set_zoom = [](ov_host_handle*, double, double, double) { return answer("set_zoom"); };
  api.zoom_by = [](ov_host_handle*, double, double, double) { return answer("zoom_by"); };
  api.pan_by = [](ov_host_handle*, double, double) { return answer("pan_by"); };
  api.zoom_state = [](ov_host_handle*, ov_zoom_state* out) {
    if (out->size != 32 || out->zoom != 0 || out->center_x != 0 || out->center_y != 0)
      return OV_STATUS_INVALID_ARGUMENT;
    *out = g_engine->zoom;
    return answer("zoom_state");
  };
  api.invalidate_preview = [](ov_host_handle*) { return answer("invalidate_preview"); };
  api.attach = [](ov_host_handle*, ov_native_view superview, ov_native_view sibling) {
    g_engine->superview = superview;
    g_engine->sibling = sibling;
    g_engine->superview_view = *static_cast<const ov_toolkit_view*>(superview.view);
    g_engine->sibling_view = *static_cast<const ov_toolkit_view*>(sibling.view);
    return answer("attach");
  };
  api.move_to_window = [](ov_host_handle*, ov_native_view, ov_native_view) { return answer("move_to_window"); };
  api.detach = [](ov_host_handle*) { return answer("detach"); };
  api.set_preview_frame = [](ov_host_handle*, double, double, double, double, double) {
    return answer("set_preview_frame");
  };
  api.set_preview_visible = [](ov_host_handle*, bool) { return answer("set_preview_visible"); };
  api.set_surround_color = [](ov_host_handle*, double, double, double) { return answer("set_surround_color"); };
  api.begin_layout_drag = [](ov_host_handle*) { return answer("begin_layout_drag"); };
  api.end_layout_drag = [](ov_host_handle*) { return answer("end_layout_drag"); };
  api.set_preview_size = [](ov_host_handle*, double, double) { return answer("set_preview_size"); };
  api.set_freezes_clock = [](ov_host_handle*, bool) { return answer("set_freezes_clock"); };
  api.capture_presented_frame = [](ov_host_handle*, ov_string* out) {
    const ov_status status = answer("capture_presented_frame");
    if (status == OV_STATUS_OK) *out = new_text("PNG!");
    return status;
  };
  api.stats_json = [](ov_host_handle*) {
    if (answer("stats_json") != OV_STATUS_OK) return ov_string{sizeof(ov_string), 0, nullptr, 0};
    return new_text(g_engine->stats);
  };
  api.stats_start = [](ov_host_handle*, std::uint64_t* out) {
    *out = 7;
    return answer("stats_start");
  };
  api.on_media_event = [](ov_host_handle*, ov_listener_fn fn, void* ctx) { return listen("media_event", fn, ctx); };
  api.on_eval_event = [](ov_host_handle*, ov_listener_fn fn, void* ctx) { return listen("eval_event", fn, ctx); };
  api.on_frame_timed = [](ov_host_handle*, ov_listener_fn fn, void* ctx) { return listen("frame_timed", fn, ctx); };
  api.on_first_drawable = [](ov_host_handle*, ov_listener_fn fn, void* ctx) {
    return listen("first_drawable", fn, ctx);
  };
  api.media_subscribe = [](ov_media*, ov_media_notification_fn fn, void* ctx, ov_media_subscription** out) {
    *out = nullptr;
    const ov_status status = answer("media_subscribe");
    if (status != OV_STATUS_OK || g_engine->subscribe_returns_no_handle) return status;
    g_engine->callbacks.push_back({"subscription", nullptr, fn, ctx});
    *out = reinterpret_cast<ov_media_subscription*>(&g_engine->callbacks.back());
    return status;
  };
  api.render_thumbnails = [](ov_host_handle*, const double*, std::uint64_t sets, std::uint64_t per_set,
                             std::uint32_t width, std::uint32_t height, ov_thumbnail_fn fn, void* ctx,
                             ov_thumbnail_request** out) {
    return request_thumbnails("render_thumbnails", false, sets, per_set, width, height, fn, ctx, out);
  };
  api.render_current_frame = [](ov_host_handle*, const double*, std::uint64_t sets, std::uint64_t per_set,
                                std::uint32_t width, std::uint32_t height, ov_thumbnail_fn fn, void* ctx,
                                ov_thumbnail_request** out) {
    return request_thumbnails("render_current_frame", true, sets, per_set, width, height, fn, ctx, out);
  };
  api.thumbnail_request_destroy = [](ov_thumbnail_request* request) {
    answer("thumbnail_request_destroy");
    if (request != nullptr) reinterpret_cast<RecordingEngine::Request*>(request)->destroyed = true;
  };
  api.pick_thumbnail_source = [](ov_host_handle*, ov_representative_fn fn, void* ctx,
                                 ov_representative_request** out) {
    *out = nullptr;
    const ov_status status = answer("pick_thumbnail_source");
    if (status != OV_STATUS_OK) return status;
    RecordingEngine::Request request;
    request.pick = true;
    request.picked = fn;
    request.ctx = ctx;
    g_engine->requests.push_back(request);
    *out = reinterpret_cast<ov_representative_request*>(&g_engine->requests.back());
    return status;
  };
  api.representative_request_destroy = [](ov_representative_request* request) {
    answer("representative_request_destroy");
    if (request != nullptr) reinterpret_cast<RecordingEngine::Request*>(request)->destroyed = true;
  };
  return api;
}

std::size_t RecordingEngine::fire(const std::string& kind, const void* record) {
  std::size_t called = 0;
  for (std::size_t i = 0; i < callbacks.size(); ++i) {
    if (callbacks[i].kind != kind || !callbacks[i].active) continue;
    callbacks[i].fn(callbacks[i].ctx, record);
    ++called;
  }
  return called;
}

std::size_t RecordingEngine::notify(std::uint32_t kind, const std::string& document) {
  const ov_media_notification notification{sizeof(ov_media_notification), kind,
                                           {sizeof(ov_string), 0, document.data(), document.size()}};
  std::size_t called = 0;
  for (std::size_t i = 0; i < callbacks.size(); ++i) {
    if (callbacks[i].kind != "subscription" || !callbacks[i].active) continue;
    callbacks[i].notify(callbacks[i].ctx, &notification);
    ++called;
  }
  return called;
}

std::size_t RecordingEngine::active(const std::string& kind) const {
  return std::size_t(
      std::count_if(callbacks.begin(), callbacks.end(), [&](const Callback& c) { return c.kind == kind && c.active; }));
}

void RecordingEngine::complete_thumbnails(std::size_t index, ov_status status,
                                          const std::vector<ov_thumbnail_image>& images) {
  Request& request = requests.at(index);
  if (request.destroyed) return;
  request.fn(request.ctx, status, images.data(), images.size());
}

void RecordingEngine::complete_pick(std::size_t index, ov_status status, bool found) {
  Request& request = requests.at(index);
  if (request.destroyed) return;
  request.picked(request.ctx, status, found);
}

}  // namespace ov_host_native::testing
