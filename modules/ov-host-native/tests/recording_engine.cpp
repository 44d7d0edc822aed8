/*
 * Supplies a HostApi whose functions note their names, keep arguments and answer with the
 * statuses, records and documents a test has set. Those functions are lambdas without captures, so
 * they reach the test's RecordingEngine through one global, which a UseEngine installs and later
 * restores; it must be in place whenever one of them runs. Handles are addresses of placeholder
 * objects or of entries in the engine's callback and request lists. `fire`, `notify` and the
 * `complete_` methods then play the engine's part by calling the functions stored there.
 */
#include "recording_engine.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace ov_host_native::testing {
namespace {

// Shared by every thread and used without a lock, so calls into the table must not overlap.
RecordingEngine* g_engine = nullptr;

// Distinct addresses that stand for the engine's handles.
char g_host_object;
char g_media_object;

// Notes the call before looking up its status, so refused calls appear in `calls` too. A name with
// no entry in `statuses` succeeds. The key is the string passed here: setting
// `statuses["media_create"]` to OV_STATUS_BUSY makes only that call fail.
ov_status answer(const char* call) {
  g_engine->calls.emplace_back(call);
  const auto found = g_engine->statuses.find(call);
  return found == g_engine->statuses.end() ? OV_STATUS_OK : found->second;
}

// Returns the full length whatever was copied, so a caller can ask with a null buffer and then
// allocate. With the message "refused" and a size of 4, the buffer gets "ref" and a terminator,
// and the result is 7.
std::size_t last_error(char* buffer, std::size_t size) {
  const std::string& message = g_engine->message;
  if (buffer != nullptr && size > 0) {
    // One byte is kept for the terminator. The check that size is above 0 comes first because
    // `size - 1` would wrap around for 0.
    const std::size_t n = std::min(size - 1, message.size());
    std::memcpy(buffer, message.data(), n);
    buffer[n] = '\0';
  }
  return message.size();
}

// Pairs with the `new[]` in `new_text`. A null text is fine, since deleting null does nothing, but
// the call is still recorded, so tests can count releases.
void string_free(ov_string text) {
  g_engine->calls.emplace_back("string_free");
  delete[] text.data;
}

// The receiver owns the result and must hand it to `string_free`. The length leaves out the
// terminator: "{}" takes three bytes and reports two.
ov_string new_text(const std::string& text) {
  char* data = new char[text.size() + 1];
  std::memcpy(data, text.c_str(), text.size() + 1);
  return {sizeof(ov_string), 0, data, text.size()};
}

ov_host_handle* host_handle() { return reinterpret_cast<ov_host_handle*>(&g_host_object); }

// The name to script is the kind with "on_" in front, so `statuses["on_media_event"]` refuses the
// "media_event" listener. A refusal returns null and stores no callback.
ov_listener* listen(const char* kind, ov_listener_fn fn, void* ctx) {
  if (answer((std::string("on_") + kind).c_str()) != OV_STATUS_OK) return nullptr;
  g_engine->callbacks.push_back({kind, fn, nullptr, ctx});
  // The address of the list entry is the handle, so entries must stay where they are while later
  // ones are added.
  return reinterpret_cast<ov_listener*>(&g_engine->callbacks.back());
}

// Shared by both rendering calls. Nothing is rendered: the request is stored with its callback and
// stays open until a test completes it by index.
ov_status request_thumbnails(const char* call, bool current_frame, std::uint64_t sets, std::uint64_t per_set,
                             std::uint32_t width, std::uint32_t height, ov_thumbnail_fn fn, void* ctx,
                             ov_thumbnail_request** out) {
  *out = nullptr;
  // A bank of the wrong width is turned away before `answer`, so such a call leaves no trace in
  // `calls`.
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
  // The list keeps a copy, and the handle must be the address of that copy, because the local
  // request ends with this function.
  g_engine->requests.push_back(request);
  *out = reinterpret_cast<ov_thumbnail_request*>(&g_engine->requests.back());
  return status;
}

// A single address for every export: the engine's fields describe one export at a time, the
// latest.
char g_export_object;

// A record the caller sized for this interface version, filled on success.
template <class Record>
ov_status answer_into(const char* call, Record* out, const Record& answer_record) {
  // The caller must set the size field beforehand. A mismatch is refused without being recorded.
  if (out->size != sizeof(Record)) return OV_STATUS_INVALID_ARGUMENT;
  const ov_status status = answer(call);
  // The entire record is replaced, its size field included, and a refused call leaves the caller's
  // record as it was.
  if (status == OV_STATUS_OK) *out = answer_record;
  return status;
}

// Keeps what an export creation received; the evaluator only when accepted,
// as the engine does.
ov_status made_export(const char* call, const ov_export_config* config, const ov_export_evaluator* evaluator,
                      ov_export_event_fn fn, void* ctx, ov_export** out) {
  *out = nullptr;
  // A shallow copy: pointers inside it still lead to the caller's memory. The destination and the
  // protected inputs are therefore copied into strings of their own below.
  g_engine->export_config = *config;
  g_engine->path.assign(config->destination.data, config->destination.length);
  g_engine->protected_inputs.clear();
  // Each input is taken by pointer and length, so it need not end in a terminator.
  for (std::uint64_t i = 0; i < config->protected_input_count; ++i) {
    g_engine->protected_inputs.emplace_back(config->protected_inputs[i].data, config->protected_inputs[i].length);
  }
  // Noted before the status is decided, so a test can tell that an evaluator was offered even when
  // the export is refused.
  g_engine->had_export_evaluator = evaluator != nullptr;
  g_engine->export_fn = fn;
  g_engine->export_ctx = ctx;
  const ov_status status = answer(call);
  if (status != OV_STATUS_OK) return status;
  // From here on the engine owes the evaluator one release, which `export_destroy` pays. After a
  // refusal that duty stays with the caller.
  if (evaluator != nullptr) g_engine->export_evaluator = *evaluator;
  // With the flag set, the call reports success but leaves the handle null, a case the caller must
  // handle apart from an error status.
  if (!g_engine->create_returns_no_export) *out = reinterpret_cast<ov_export*>(&g_export_object);
  return status;
}

// The facade's calls: a status with the arguments kept, or a document.
ov_status took(const char* call, std::vector<double> numbers, const char* data = nullptr, std::uint64_t length = 0) {
  // Each call replaces the numbers and the text of the one before, so a test has to look at them
  // before making another such call.
  g_engine->numbers = std::move(numbers);
  // The raw pointer tells a null argument from an empty string, as both give an empty `text`. It
  // is the caller's memory, so it serves for comparison after the call and not for reading.
  g_engine->text_data = data;
  g_engine->text = data != nullptr ? std::string(data, length) : std::string();
  return answer(call);
}

// A refusal is a text with null data. On success, a document that was never set becomes an entry
// with an empty string, so the caller gets a text of length 0 whose data is not null.
ov_string document(const char* call) {
  if (answer(call) != OV_STATUS_OK) return ov_string{sizeof(ov_string), 0, nullptr, 0};
  return new_text(g_engine->documents[call]);
}

}  // namespace

// Remembers the engine that was active before, so uses can be nested. They must end in reverse
// order: destroying an outer one first would bring back the wrong engine.
UseEngine::UseEngine(RecordingEngine& engine) : previous_(std::exchange(g_engine, &engine)) {}
UseEngine::~UseEngine() { g_engine = previous_; }

std::size_t RecordingEngine::count(const std::string& call) const {
  return std::size_t(std::count(calls.begin(), calls.end(), call));
}

HostApi RecordingEngine::api() {
  HostApi api{};
  // Starts from the real core functions and replaces only three: the version, the last error and
  // the release of texts. The rest of `core` keeps its native functions.
  api.core = ov_core::EngineApi::native();
  // Does not go through `answer`, so a version check leaves `calls` empty.
  api.core.capi_version = [] { return g_engine->version; };
  api.core.last_error = last_error;
  api.core.string_free = string_free;
  api.host_create = [](const ov_host_config* config, ov_host_handle** out) {
    *out = nullptr;
    const ov_status status = answer("host_create");
    if (status == OV_STATUS_OK && !g_engine->create_returns_no_host) {
      // Checks that the host filled in the configuration: both sizes, backend 0 and no device. The
      // call has already been recorded by then, so a bad configuration shows as a noted call that
      // failed.
      if (config->size != 32 || config->gpu.size != 16 || config->gpu.backend != 0 || config->gpu.device) {
        return OV_STATUS_INVALID_ARGUMENT;
      }
      *out = host_handle();
    }
    return status;
  };
  // Nothing is returned, so a status set for this name has no effect; the record exists to show
  // the order of release.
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
  // The subscription is really the address of its Callback entry. The entry is marked inactive and
  // not erased, which keeps the other handles valid. A refused cancel leaves it active, so
  // notifications still arrive.
  api.media_cancel = [](ov_media_subscription* subscription) {
    const ov_status status = answer("media_cancel");
    if (subscription != nullptr && status == OV_STATUS_OK) {
      reinterpret_cast<RecordingEngine::Callback*>(subscription)->active = false;
    }
    return status;
  };
  // Has no status to return, so unlike `media_cancel` it deactivates the listener whatever
  // `statuses` says.
  api.listener_cancel = [](ov_listener* listener) {
    answer("listener_cancel");
    if (listener != nullptr) reinterpret_cast<RecordingEngine::Callback*>(listener)->active = false;
  };
  api.set_evaluator = [](ov_host_handle*, const ov_evaluator* evaluator) {
    // Installing and clearing go by different names, so a test can refuse a new evaluator while
    // clearing still works.
    const ov_status status = answer(evaluator == nullptr ? "clear_evaluator" : "set_evaluator");
    // The engine releases the evaluator it replaces, and keeps the new one
    // only when it accepts it.
    if (g_engine->evaluator.release != nullptr && status == OV_STATUS_OK) {
      // Replacing A by B releases A once and then stores B. On a refusal neither step runs and A
      // stays installed.
      g_engine->evaluator.release(g_engine->evaluator.ctx);
      g_engine->evaluator = {};
    }
    if (evaluator != nullptr && status == OV_STATUS_OK) g_engine->evaluator = *evaluator;
    return status;
  };
  // A wrong count is refused and not recorded. The program, compare and modulation calls below
  // take any count.
  api.set_parameter_values = [](ov_host_handle*, const double*, std::uint64_t count) {
    return count == OV_PARAM_COUNT ? answer("set_parameter_values") : OV_STATUS_INVALID_ARGUMENT;
  };
  api.set_program_parameter_values = [](ov_host_handle*, const double*, std::uint64_t) {
    return answer("set_program_parameter_values");
  };
  api.set_compare_parameter_values = [](ov_host_handle*, const double* values, std::uint64_t count) {
    // Keeps the pointer and not the values, so a test can check that the caller's own array, or
    // null, arrived.
    g_engine->compare_values = values;
    g_engine->compare_count = count;
    return answer("set_compare_parameter_values");
  };
  api.set_global_modulation_values = [](ov_host_handle*, const double*, std::uint64_t) {
    return answer("set_global_modulation_values");
  };
  api.set_wipe_position = [](ov_host_handle*, double) { return answer("set_wipe_position"); };
  api.reset_feedback = [](ov_host_handle*) { return answer("reset_feedback"); };
  // The number is written even when the call is refused, so a caller must go by the status and not
  // by the output.
  api.clock_seconds = [](ov_host_handle*, double* out) {
    *out = 12.5;
    return answer("clock_seconds");
  };
  // Fixed answers of two different numbers, so swapping the outputs would be noticed.
  api.kernel_builds = [](ov_host_handle*, std::uint64_t* made, std::uint64_t* building) {
    *made = 9;
    *building = 2;
    return answer("kernel_builds");
  };
  api.set_zoom = [](ov_host_handle*, double, double, double) { return answer("set_zoom"); };
  api.zoom_by = [](ov_host_handle*, double, double, double) { return answer("zoom_by"); };
  api.pan_by = [](ov_host_handle*, double, double) { return answer("pan_by"); };
  api.zoom_state = [](ov_host_handle*, ov_zoom_state* out) {
    // Demands a record that is sized and otherwise zero, which proves that the caller initialised
    // it. A record that fails this is refused without being recorded.
    if (out->size != 32 || out->zoom != 0 || out->center_x != 0 || out->center_y != 0)
      return OV_STATUS_INVALID_ARGUMENT;
    *out = g_engine->zoom;
    return answer("zoom_state");
  };
  api.invalidate_preview = [](ov_host_handle*) { return answer("invalidate_preview"); };
  api.attach = [](ov_host_handle*, ov_native_view superview, ov_native_view sibling) {
    g_engine->superview = superview;
    g_engine->sibling = sibling;
    // Both views must point to an `ov_toolkit_view`, since they are dereferenced without a check.
    // Copying them lets a test read them after the caller's records have gone.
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
    // A new text for each success, owned by the caller; on a refusal the output is left alone.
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
    // Either way no callback is stored and the handle stays null, but with the flag set the status
    // is still OK: a success without a subscription.
    if (status != OV_STATUS_OK || g_engine->subscribe_returns_no_handle) return status;
    // The listener slot stays null because media notifications have a different signature and go
    // through `notify`, not `fire`.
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
    // Differs from `render_thumbnails` only in the recorded name and in the `true`, which marks
    // the request as one for the current frame.
    return request_thumbnails("render_current_frame", true, sets, per_set, width, height, fn, ctx, out);
  };
  api.thumbnail_request_destroy = [](ov_thumbnail_request* request) {
    answer("thumbnail_request_destroy");
    // Marked and not erased, so indexes into `requests` keep their meaning and a later completion
    // can see that it must stay silent.
    if (request != nullptr) reinterpret_cast<RecordingEngine::Request*>(request)->destroyed = true;
  };
  api.pick_thumbnail_source = [](ov_host_handle*, ov_representative_fn fn, void* ctx,
                                 ov_representative_request** out) {
    *out = nullptr;
    const ov_status status = answer("pick_thumbnail_source");
    if (status != OV_STATUS_OK) return status;
    RecordingEngine::Request request;
    // Picks share the list with thumbnail requests. Only `picked` is set here, so an entry like
    // this must be finished with `complete_pick`.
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

  api.load_media = [](ov_host_handle*, const char* path, std::uint64_t length) {
    g_engine->path.assign(path, length);
    return answer("load_media");
  };
  api.media_info = [](ov_host_handle*, ov_media_info* out) {
    // As with the zoom state, the caller must pass a sized and zeroed record, here of 48 bytes.
    if (out->size != 48 || out->kind != 0 || out->width != 0 || out->generation != 0) return OV_STATUS_INVALID_ARGUMENT;
    const ov_status status = answer("media_info");
    // Filled only on success, whereas `zoom_state` writes its output before the status is known.
    if (status == OV_STATUS_OK) *out = g_engine->media;
    return status;
  };
  api.clear_media = [](ov_host_handle*) { return answer("clear_media"); };
  api.validate_session_asset = [](ov_host_handle*, const char* path, std::uint64_t length, bool audio) {
    g_engine->path.assign(path, length);
    // One field holds the boolean of several calls, such as overwriting a still or pausing an
    // export, so it describes the latest of them only.
    g_engine->flag = audio;
    return answer("validate_session_asset");
  };
  api.transport_play = [](ov_host_handle*) { return answer("transport_play"); };
  api.transport_pause = [](ov_host_handle*) { return answer("transport_pause"); };
  api.transport_seek = [](ov_host_handle*, double seconds) {
    g_engine->seconds = seconds;
    return answer("transport_seek");
  };
  api.transport_step = [](ov_host_handle*, std::int32_t frames) {
    g_engine->frames = frames;
    return answer("transport_step");
  };
  api.transport_state = [](ov_host_handle*, ov_transport_state* out) {
    return answer_into("transport_state", out, g_engine->transport);
  };
  api.set_shows_original = [](ov_host_handle*, bool shows) {
    g_engine->flag = shows;
    return answer("set_shows_original");
  };
  api.export_still = [](ov_host_handle*, const char* path, std::uint64_t length, bool overwrite, std::uint32_t*) {
    g_engine->path.assign(path, length);
    g_engine->flag = overwrite;
    return answer("export_still");
  };
  api.set_thumbnail_source_png = [](ov_host_handle*, const std::uint8_t* bytes, std::uint64_t length) {
    // The bytes are copied, so the caller's buffer may go once the call returns.
    g_engine->png.assign(bytes, bytes + length);
    return answer("set_thumbnail_source_png");
  };
  api.use_current_thumbnail_frame = [](ov_host_handle*) { return answer("use_current_thumbnail_frame"); };
  api.show_idle_card = [](ov_host_handle*, const ov_idle_card_state* state) {
    g_engine->idle_card = *state;
    return answer("show_idle_card");
  };
  api.channel_raster = [](std::uint32_t channel, const char* name, std::uint64_t length, std::uint32_t* width,
                          std::uint32_t* height, ov_string* out) {
    // The text record must already carry its size of 24. This is checked before anything is kept
    // or recorded.
    if (out->size != 24) return OV_STATUS_INVALID_ARGUMENT;
    g_engine->channel = channel;
    // The channel's name is stored in `path`, the same field the media and export calls use.
    g_engine->path.assign(name, length);
    const ov_status status = answer("channel_raster");
    if (status != OV_STATUS_OK) return status;
    *width = g_engine->raster_width;
    *height = g_engine->raster_height;
    // With the flag set, the call succeeds and reports a width and height but leaves the text as
    // the caller made it.
    if (!g_engine->raster_without_data) *out = new_text(g_engine->raster);
    return status;
  };
  api.feedback_play_pcm = [](const float* samples, std::uint64_t count, double rate) {
    // The count is in samples and not in bytes.
    g_engine->samples.assign(samples, samples + count);
    g_engine->sample_rate = rate;
    return answer("feedback_play_pcm");
  };
  api.feedback_haptic = [](std::uint32_t pattern) {
    g_engine->pattern = pattern;
    return answer("feedback_haptic");
  };
  api.export_create = [](ov_host_handle*, const ov_export_config* config, const ov_export_evaluator* evaluator,
                         ov_export_event_fn fn, void* ctx, ov_export** out) {
    return made_export("export_create", config, evaluator, fn, ctx, out);
  };
  api.export_create_for_source = [](ov_host_handle*, const char* source, std::uint64_t length, const double* values,
                                    std::uint64_t count, const ov_export_config* config,
                                    const ov_export_evaluator* evaluator, ov_export_event_fn fn, void* ctx,
                                    ov_export** out) {
    // The values are copied before the status is decided, so they can be checked after a refusal
    // too.
    g_engine->source_values.assign(values, values + count);
    const ov_status status = made_export("export_create_for_source", config, evaluator, fn, ctx, out);
    // Must follow `made_export`, which puts the destination into `path`. In the other order the
    // source would be lost.
    g_engine->path.assign(source, length);
    return status;
  };
  api.export_start = [](ov_export*) { return answer("export_start"); };
  api.export_cancel = [](ov_export*) { return answer("export_cancel"); };
  api.export_set_paused = [](ov_export*, bool paused) {
    g_engine->flag = paused;
    return answer("export_set_paused");
  };
  api.export_set_background = [](ov_export*, bool background) {
    g_engine->flag = background;
    return answer("export_set_background");
  };
  api.export_get_state = [](ov_export*, ov_export_state* out) {
    return answer_into("export_get_state", out, g_engine->export_state);
  };
  api.export_destroy = [](ov_export*) {
    answer("export_destroy");
    // Like the engine: the export's evaluator is released with it.
    if (g_engine->export_evaluator.release != nullptr) g_engine->export_evaluator.release(g_engine->export_evaluator.ctx);
    // Emptied after the release, so another destroy can't release the same evaluator a second
    // time.
    g_engine->export_evaluator = {};
  };
  api.export_validate_source = [](const char* path, std::uint64_t length) {
    g_engine->path.assign(path, length);
    return answer("export_validate_source");
  };
  api.load_source_b = [](ov_host_handle*, const char* path, std::uint64_t length) {
    // From here on text arguments go to `text` and `text_data`, not to `path`.
    return took("load_source_b", {}, path, length);
  };
  api.clear_source_b = [](ov_host_handle*) { return took("clear_source_b", {}); };
  api.load_audio_file = [](ov_host_handle*, const char* path, std::uint64_t length) {
    return took("load_audio_file", {}, path, length);
  };
  api.set_audio_source = [](ov_host_handle*, std::uint32_t source) {
    return took("set_audio_source", {double(source)});
  };
  api.set_audio_file_playing = [](ov_host_handle*, bool playing) {
    return took("set_audio_file_playing", {double(playing)});
  };
  api.set_song_placement = [](ov_host_handle*, double in, double out, double offset, bool in_render) {
    // Arguments of different types share one list of doubles, with booleans as 0 or 1: a placement
    // of 0, 2, -2 and true is kept as {0, 2, -2, 1}.
    return took("set_song_placement", {in, out, offset, double(in_render)});
  };
  api.seek_audio_file = [](ov_host_handle*, double seconds) { return took("seek_audio_file", {seconds}); };
  api.audio_state_json = [](ov_media*) { return document("audio_state_json"); };
  api.audio_devices_json = [](ov_media*) { return document("audio_devices_json"); };
  api.set_audio_device = [](ov_media*, const char* uid, std::uint64_t length) {
    // The length is kept among the numbers as well, next to the pointer, so a test can tell a null
    // device from an empty name.
    return took("set_audio_device", {double(length)}, uid, length);
  };
  api.configure_audio_analysis = [](ov_media*, const ov_audio_analysis_config* config) {
    g_engine->analysis = *config;
    return took("configure_audio_analysis", {});
  };
  api.audio_waveform_json = [](ov_media*, bool) { return document("audio_waveform_json"); };
  api.file_hits_json = [](ov_media*, double, double) { return document("file_hits_json"); };
  api.restart_song = [](ov_media*) { return took("restart_song", {}); };
  api.clear_audition_history = [](ov_media*) { return took("clear_audition_history", {}); };
  api.set_midi_clock = [](ov_media*, double bpm, double beat, bool running) {
    return took("set_midi_clock", {bpm, beat, double(running)});
  };
  // The interface returns a plain boolean here, so any status other than OK reads as no access.
  api.screen_capture_access = [] { return took("screen_capture_access", {}) == OV_STATUS_OK; };
  api.start_discovery = [](ov_media*) { return took("start_discovery", {}); };
  api.live_sources_json = [](ov_media*, std::uint32_t kind) {
    // Set directly because `document` keeps no arguments. The text of an earlier call therefore
    // stays in place.
    g_engine->numbers = {double(kind)};
    return document("live_sources_json");
  };
  api.fetch_screen_sources = [](ov_media*) { return took("fetch_screen_sources", {}); };
  api.start_live = [](ov_media*, std::uint32_t slot, std::uint32_t kind, const char* id, std::uint64_t length) {
    return took("start_live", {double(slot), double(kind)}, id, length);
  };
  api.stop_live = [](ov_media*, std::uint32_t slot) { return took("stop_live", {double(slot)}); };
  api.set_live_orientation = [](ov_media*, bool flip, bool mirror) {
    return took("set_live_orientation", {double(flip), double(mirror)});
  };
  api.live_state_json = [](ov_media*) { return document("live_state_json"); };
  api.output_capabilities_json = [](ov_media*) { return document("output_capabilities_json"); };
  api.screens_json = [](ov_media*) { return document("screens_json"); };
  api.output_state_json = [](ov_media*) { return document("output_state_json"); };
  api.configure_output = [](ov_media*, const ov_output_config* config) {
    g_engine->output = *config;
    // The copied configuration still points at the caller's strings, so the screen and the name
    // are stored separately by length.
    g_engine->output_screen.assign(config->screen_id, config->screen_id_length);
    g_engine->output_name.assign(config->name, config->name_length);
    return took("configure_output", {});
  };
  api.set_output_height = [](ov_media*, std::uint32_t height) { return took("set_output_height", {double(height)}); };
  api.set_background_rendering = [](ov_media*, bool on) { return took("set_background_rendering", {double(on)}); };
  api.identify_display = [](ov_media*) { return took("identify_display", {}); };
  api.start_recording = [](ov_media*, const char* path, std::uint64_t length) {
    return took("start_recording", {}, path, length);
  };
  api.stop_recording = [](ov_media*) { return took("stop_recording", {}); };
  api.recording_state_json = [](ov_media*) { return document("recording_state_json"); };
  api.computer_name = [] { return document("computer_name"); };
  api.recording_filename = [] { return document("recording_filename"); };
  api.reveal_recording = [](const char* path, std::uint64_t length) {
    return took("reveal_recording", {}, path, length);
  };
  api.camera_install_state_json = [] { return document("camera_install_state_json"); };
  api.camera_install = [](bool remove) { return took("camera_install", {double(remove)}); };
  return api;
}

std::size_t RecordingEngine::fire(const std::string& kind, const void* record) {
  std::size_t called = 0;
  // Goes by index and reads the size again each time, so a callback may add listeners while this
  // runs. One added with the same kind is called in the same pass.
  for (std::size_t i = 0; i < callbacks.size(); ++i) {
    // The kind is given without the "on_" of the recorded name. The record goes on untyped, so it
    // must be the type that this kind of listener expects.
    if (callbacks[i].kind != kind || !callbacks[i].active) continue;
    callbacks[i].fn(callbacks[i].ctx, record);
    ++called;
  }
  return called;
}

std::size_t RecordingEngine::notify(std::uint32_t kind, const std::string& document) {
  // The text borrows the test's string and is valid only during the callbacks. It did not come
  // from `new_text`, so a receiver must copy it and not free it.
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

// Cancelled entries stay in the list, so the flag has to be tested as well as the kind.
std::size_t RecordingEngine::active(const std::string& kind) const {
  return std::size_t(
      std::count_if(callbacks.begin(), callbacks.end(), [&](const Callback& c) { return c.kind == kind && c.active; }));
}

void RecordingEngine::complete_thumbnails(std::size_t index, ov_status status,
                                          const std::vector<ov_thumbnail_image>& images) {
  // The index counts every request in order of creation, picks included. `at` throws for one that
  // does not exist.
  Request& request = requests.at(index);
  // After a destroy the callback must not run, because the context it was given may no longer
  // exist.
  if (request.destroyed) return;
  // The images are lent for the length of the callback. The request is not marked as done, so
  // completing it again calls the function again.
  request.fn(request.ctx, status, images.data(), images.size());
}

void RecordingEngine::complete_pick(std::size_t index, ov_status status, bool found) {
  Request& request = requests.at(index);
  if (request.destroyed) return;
  // `picked` is set only by `pick_thumbnail_source`, so the index must name a request made there.
  // `found` is separate from the status: a pick can succeed and still find nothing.
  request.picked(request.ctx, status, found);
}

}  // namespace ov_host_native::testing
