// Movie export sessions across the interface: the checks of the caller's
// records, the evaluator that supplies the look of every movie time, the
// events of progress, preview pictures and the end, and the controls.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "boundary.h"
#include "host.h"
#include "orvelune/export/export_session.h"
#include "orvelune/media/png_data.h"
#include "orvelune/parameter_schema.h"

namespace orvelune::capi {

// Shared by the handle and every callback the export holds; the flags are
// touched only on the main thread.
struct ExportState {
  bool active = true;
  bool started = false;
  bool finished = false;
  ov_export_event_fn fn = nullptr;
  void* ctx = nullptr;
  std::weak_ptr<media::OVLExportSession> job;
  ov_export_evaluator evaluator{};  // all zero once released, or when there was none
  std::vector<double> values;       // what the evaluator writes, on the export's thread

  ov_export_state snapshot() const {
    ov_export_state state{sizeof(ov_export_state), started, finished, 0, 0, 0, 0, 0};
    if (const auto session = job.lock()) {
      state.paused = session->paused();
      state.background = session->background();
      state.progress = session->progress();
      state.frames_per_second = session->framesPerSecond();
      state.duration = session->durationSeconds();
    }
    return state;
  }

  void deliver(std::uint32_t kind, ov_status status, double time, std::string_view message,
               const std::vector<std::uint8_t>* picture, std::uint32_t flags = 0) {
    if (!active || fn == nullptr || (finished && kind != OV_EXPORT_EVENT_FINISHED)) return;
    ov_export_event event{};
    event.size = sizeof(ov_export_event);
    event.kind = kind;
    event.status = status;
    event.flags = flags;
    event.state = snapshot();
    event.time = time;
    if (!message.empty()) {
      event.message = message.data();
      event.message_length = message.size();
    }
    if (picture != nullptr) {
      event.picture = picture->data();
      event.picture_length = picture->size();
    }
    fn(ctx, &event);
  }

  void releaseEvaluator() {
    const ov_export_evaluator evaluated = evaluator;
    evaluator = {};
    if (evaluated.release != nullptr) evaluated.release(evaluated.ctx);
  }
};

}  // namespace orvelune::capi

struct ov_export {
  std::shared_ptr<orvelune::media::OVLExportSession> job;
  std::shared_ptr<orvelune::capi::ExportState> state;
};

namespace orvelune::capi {
namespace {

constexpr const char* kInvalidConfig = "invalid export configuration";

bool validSeconds(double seconds) { return std::isfinite(seconds) && seconds >= 0 && seconds <= 2; }

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

// The other movie an export may render instead of the loaded one.
struct OtherSource {
  std::filesystem::path path;
  std::vector<double> values;
};

ov_status createExport(ov_host_handle* host, const ov_export_config* config, const ov_export_evaluator* evaluator,
                       ov_export_event_fn fn, void* ctx, ov_export** out, const char* sourceBytes,
                       std::uint64_t sourceLength, const double* values, std::uint64_t count, bool forSource) {
  if (out == nullptr) return fail(OV_STATUS_INVALID_ARGUMENT, kInvalidConfig);
  *out = nullptr;
  if (host == nullptr || config == nullptr || config->size < sizeof(ov_export_config) ||
      config->destination.size < sizeof(ov_string) || config->codec > OV_EXPORT_HEVC ||
      (config->protected_inputs == nullptr && config->protected_input_count > 0)) {
    return fail(OV_STATUS_INVALID_ARGUMENT, kInvalidConfig);
  }
  if (!validSeconds(config->feedback_warmup_seconds) || !validSeconds(config->loop_blend_seconds)) {
    return fail(OV_STATUS_INVALID_ARGUMENT, "export loop treatments must be finite seconds in 0...2");
  }
  if (evaluator != nullptr && (evaluator->size < sizeof(ov_export_evaluator) ||
                               (evaluator->fn == nullptr && (evaluator->ctx != nullptr || evaluator->release != nullptr)))) {
    return fail(OV_STATUS_INVALID_ARGUMENT, "invalid export evaluator");
  }
  const std::optional<std::string> destination = pathString(config->destination.data, config->destination.length);
  if (!destination) return fail(OV_STATUS_INVALID_ARGUMENT, "invalid export destination");
  OtherSource other;
  if (forSource) {
    const std::optional<std::string> source = pathString(sourceBytes, sourceLength);
    if (!source || values == nullptr || count != OV_PARAM_COUNT) {
      return fail(OV_STATUS_INVALID_ARGUMENT, "invalid export source or values");
    }
    for (std::uint64_t i = 0; i < count; ++i) {
      if (!std::isfinite(values[i])) return fail(OV_STATUS_INVALID_ARGUMENT, "nonfinite export value");
    }
    other = {*source, std::vector<double>(values, values + count)};
  }
  std::vector<std::filesystem::path> protectedInputs;
  for (std::uint64_t i = 0; i < config->protected_input_count; ++i) {
    const ov_string& input = config->protected_inputs[i];
    if (input.size < sizeof(ov_string)) return fail(OV_STATUS_INVALID_ARGUMENT, "invalid protected input size");
    const std::optional<std::string> path = pathString(input.data, input.length);
    if (!path) return fail(OV_STATUS_INVALID_ARGUMENT, "invalid protected input path");
    protectedInputs.emplace_back(*path);
  }

  auto state = std::make_shared<ExportState>();
  state->fn = fn;
  state->ctx = ctx;
  media::OVLExportSession::ParametersAtTime atTime;
  if (evaluator != nullptr && evaluator->fn != nullptr) {
    state->evaluator = *evaluator;
    state->values.assign(OV_PARAM_COUNT, 0.0);
    atTime = [state, fn = evaluator->fn, ctx = evaluator->ctx](double seconds) -> std::optional<std::vector<double>> {
      if (!fn(ctx, state->values.data(), OV_PARAM_COUNT, seconds)) return std::nullopt;
      return state->values;
    };
  }
  auto progress = [state](double) { state->deliver(OV_EXPORT_EVENT_STATE, OV_STATUS_OK, 0, {}, nullptr); };
  auto completion = [state](const std::optional<Error>& error, const std::vector<std::string>& warnings) {
    state->releaseEvaluator();
    if (!state->active || state->finished) return;
    state->finished = true;
    const ov_status status = completionStatus(error ? &*error : nullptr);
    const std::string message = error ? error->message : joined(warnings);
    const bool smaller =
        !error && std::find(warnings.begin(), warnings.end(), media::kExportDrawnSmaller) != warnings.end();
    state->deliver(OV_EXPORT_EVENT_FINISHED, status, 0, message, nullptr, smaller ? OV_EXPORT_DRAWN_SMALLER : 0u);
  };

  preview::OVLPreviewRenderer& renderer = *host->renderer;
  const std::int64_t codec = config->codec;
  std::shared_ptr<media::OVLExportSession> job;
  if (forSource) {
    job = renderer.prepareExportForSourceURL(other.path, *destination, codec, other.values, renderer.sourceBSnapshot(),
                                             std::move(atTime), std::move(progress), std::move(completion));
    if (!job) return fail(OV_STATUS_UNAVAILABLE, "The movie export could not be prepared.");
    job->setProtectedInputURLs(renderer.exportInputURLs());
  } else {
    Error error;
    job = renderer.prepareVideoToURL(*destination, codec, std::move(atTime), std::move(progress),
                                     std::move(completion), &error);
    if (!job) return fail(OV_STATUS_NOT_FOUND, &error);
  }

  job->setOverwriteExisting(config->overwrite != 0);
  job->setFeedbackWarmupSeconds(config->feedback_warmup_seconds);
  job->setLoopBlendSeconds(config->loop_blend_seconds);
  std::vector<std::filesystem::path> inputs = job->protectedInputURLs();
  inputs.insert(inputs.end(), protectedInputs.begin(), protectedInputs.end());
  job->setProtectedInputURLs(std::move(inputs));
  job->setPaused(config->paused != 0);
  job->setBackground(config->background != 0);
  if (config->preview == 1) {
    job->setOnPreview([state](const media::PixelBufferRef& picture, double seconds) {
      if (!state->active || state->finished) return;
      const auto png = picture ? media::encodePng(picture->planeData(0), std::uint32_t(picture->width()),
                                                  std::uint32_t(picture->height()), picture->bytesPerRow(0),
                                                  media::ByteOrder::BGRA)
                               : std::nullopt;
      state->deliver(OV_EXPORT_EVENT_PREVIEW, OV_STATUS_OK, seconds, {}, png ? &*png : nullptr);
    });
  }
  state->job = job;
  *out = new ov_export{std::move(job), std::move(state)};
  return OV_STATUS_OK;
}

template <class Body>
ov_status withExport(ov_export* handle, const char* missing, Body&& body) {
  return guarded([&]() -> ov_status {
    if (handle == nullptr) return fail(OV_STATUS_INVALID_ARGUMENT, missing);
    return body(*handle);
  });
}

}  // namespace
}  // namespace orvelune::capi

extern "C" {

OV_CAPI_EXPORT ov_status ov_export_create(ov_host_handle* host, const ov_export_config* config,
                                          const ov_export_evaluator* evaluator, ov_export_event_fn fn, void* ctx,
                                          ov_export** out) {
  return orvelune::capi::guarded([&] {
    return orvelune::capi::createExport(host, config, evaluator, fn, ctx, out, nullptr, 0, nullptr, 0, false);
  });
}

OV_CAPI_EXPORT ov_status ov_export_create_for_source(ov_host_handle* host, const char* source, uint64_t source_length,
                                                     const double* values, uint64_t count,
                                                     const ov_export_config* config,
                                                     const ov_export_evaluator* evaluator, ov_export_event_fn fn,
                                                     void* ctx, ov_export** out) {
  return orvelune::capi::guarded([&] {
    return orvelune::capi::createExport(host, config, evaluator, fn, ctx, out, source, source_length, values, count,
                                        true);
  });
}

OV_CAPI_EXPORT ov_status ov_export_start(ov_export* session) {
  using namespace orvelune::capi;
  return withExport(session, "missing export", [](ov_export& e) -> ov_status {
    if (e.state->started) return fail(OV_STATUS_BUSY, "export already started");
    e.state->started = true;
    if (const auto refused = e.job->start()) return fail(OV_STATUS_UNAVAILABLE, refused->message);
    return OV_STATUS_OK;
  });
}

OV_CAPI_EXPORT ov_status ov_export_cancel(ov_export* session) {
  using namespace orvelune::capi;
  return withExport(session, "export not started", [](ov_export& e) -> ov_status {
    if (!e.state->started) return fail(OV_STATUS_INVALID_ARGUMENT, "export not started");
    e.job->cancel();
    return OV_STATUS_OK;
  });
}

OV_CAPI_EXPORT ov_status ov_export_set_paused(ov_export* session, bool paused) {
  return orvelune::capi::withExport(session, "missing export", [&](ov_export& e) {
    e.job->setPaused(paused);
    return OV_STATUS_OK;
  });
}

OV_CAPI_EXPORT ov_status ov_export_set_background(ov_export* session, bool background) {
  return orvelune::capi::withExport(session, "missing export", [&](ov_export& e) {
    e.job->setBackground(background);
    return OV_STATUS_OK;
  });
}

OV_CAPI_EXPORT ov_status ov_export_get_state(ov_export* session, ov_export_state* out) {
  using namespace orvelune::capi;
  return guarded([&]() -> ov_status {
    if (session == nullptr || out == nullptr || out->size < sizeof(ov_export_state)) {
      return fail(OV_STATUS_INVALID_ARGUMENT, "invalid export state");
    }
    *out = session->state->snapshot();
    return OV_STATUS_OK;
  });
}

OV_CAPI_EXPORT void ov_export_destroy(ov_export* session) {
  if (session == nullptr) return;
  orvelune::capi::guarded([&] {
    orvelune::capi::ExportState& state = *session->state;
    state.active = false;
    state.fn = nullptr;
    state.ctx = nullptr;
    session->job->setOnPreview(nullptr);
    // A running export lets go of its evaluator when it has ended.
    if (state.started) {
      session->job->cancel();
    } else {
      state.releaseEvaluator();
    }
    return OV_STATUS_OK;
  });
  delete session;
}

OV_CAPI_EXPORT ov_status ov_export_validate_source(const char* path, uint64_t length) {
  using namespace orvelune;
  return capi::guarded([&]() -> ov_status {
    const std::optional<std::string> movie = capi::pathString(path, length);
    if (!movie) return capi::fail(OV_STATUS_INVALID_ARGUMENT, "invalid movie path");
    Error problem;
    if (!media::OVLExportSession::validateSourceURL(*movie, &problem)) return capi::fail(OV_STATUS_UNAVAILABLE, &problem);
    return OV_STATUS_OK;
  });
}

}  // extern "C"
