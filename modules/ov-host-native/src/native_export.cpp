/*
 * Runs a movie export through the engine's C interface and carries the engine's callbacks back to
 * the application. The create function turns the request into a config record, hands over an
 * evaluator context and an event context, and wraps the resulting handle in a session whose
 * methods forward to the engine. While the export runs, evaluate_export fills in the values for a
 * frame and notify_export turns engine events into messages on the sender. Both contexts share one
 * atomic flag, which is how a failed evaluation on the export's thread becomes an error in the
 * finished event.
 */
#include "native_export.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "ov_core/native_core.h"
#include "ov_core/utf8.h"
#include "ov_host_native/native_host.h"

namespace ov_host_native {

using ov_host::ExportEvent;
using ov_host::ExportProgress;
using ov_host::HostError;
using ov_host::HostErrorKind;
using ov_host::HostResult;

namespace {

// Used for state events, for the finished event and by NativeExport::state, so polled and pushed
// progress are converted alike.
ExportProgress progress_of(const ov_export_state& state) {
  return {state.progress, state.frames_per_second, state.duration, state.started != 0,
          state.finished != 0, state.paused != 0, state.background != 0};
}

// Borrows the bytes without copying them: the string passed in must outlive the use of the record,
// and a temporary would leave it dangling.
ov_string text_of(const std::string& bytes) { return {sizeof(ov_string), 0, bytes.data(), bytes.size()}; }

void evaluation_failed(const ExportEvaluatorContext* context, const char* why) {
  std::fprintf(stderr, "orvelune: export: the look of a frame could not be evaluated: %s\n", why);
  // Without a context there is no flag to set, so a null context leaves nothing but the log line.
  if (context != nullptr) context->failed->store(true);
}

}  // namespace

bool evaluate_export(void* ctx, double* values, std::uint64_t count, double seconds) {
  const auto* context = static_cast<const ExportEvaluatorContext*>(ctx);
  // The count has to match before the span below is built, because a span of fixed extent made
  // from a different count is undefined behaviour. The context is tested here too, and
  // evaluation_failed accepts it as null.
  if (context == nullptr || values == nullptr || count != OV_PARAM_COUNT) {
    evaluation_failed(context, "malformed request");
    return false;
  }
  // Nothing may unwind into the engine's export thread.
  try {
    // A false returned by the object itself is passed on as it is and does not set the failed
    // flag; a malformed request or an exception does.
    return context->object->evaluate(seconds, std::span<double, ov_schema::kParamCount>(values, count));
  } catch (const std::exception& e) {
    evaluation_failed(context, e.what());
  } catch (...) {
    evaluation_failed(context, "unknown failure");
  }
  return false;
}

void notify_export(void* ctx, const ov_export_event* event) {
  const auto* events = static_cast<const ExportEvents*>(ctx);
  if (events == nullptr || event == nullptr) return;
  switch (event->kind) {
    case OV_EXPORT_EVENT_STATE:
      events->sender.send(ov_host::export_event::State{progress_of(event->state)});
      return;
    case OV_EXPORT_EVENT_PREVIEW: {
      std::vector<std::uint8_t> picture;
      // The picture is copied so that the queued event owns its bytes and does not depend on the
      // engine's buffer once this callback returns. A null picture still sends an event, with an
      // empty vector.
      if (event->picture != nullptr) picture.assign(event->picture, event->picture + event->picture_length);
      events->sender.send(ov_host::export_event::Preview{std::move(picture), event->time});
      return;
    }
    case OV_EXPORT_EVENT_FINISHED: {
      std::optional<HostError> error;
      // The engine's own failure wins over the evaluation flag, which is consulted only when the
      // status is OK. An export that the engine calls successful is thus still reported as an
      // error if one frame could not be evaluated.
      if (event->status != OV_STATUS_OK) {
        const std::string_view message =
            event->message != nullptr ? std::string_view(event->message, event->message_length) : std::string_view();
        error = HostError::from_status(event->status, ov_core::utf8::lossy(message));
      } else if (events->failed->load()) {
        error = HostError{HostErrorKind::Internal,
                          "the look of some frames could not be evaluated; they show the look the export began with"};
      }
      // Stays false whenever either branch above produced an error, even if the engine set the
      // bit.
      const bool smaller = !error && (event->flags & OV_EXPORT_DRAWN_SMALLER) != 0;
      events->sender.send(ov_host::export_event::Finished{std::move(error), progress_of(event->state), smaller});
      return;
    }
    default:
      return;
  }
}

HostResult<std::unique_ptr<ov_host::ExportSession>> NativeExport::create(
    const HostApi& api, ov_host_handle* host, const std::optional<ov_host::ExportSource>& source,
    const ov_host::ExportRequest& request, std::shared_ptr<ov_host::ExportEvaluate> evaluate,
    ov_host::Sender<ExportEvent> events) {
  std::vector<ov_string> protected_inputs;
  protected_inputs.reserve(request.protected_inputs.size());
  // Each record points into a string inside request, so request must stay alive and unchanged
  // until the create call below has returned.
  for (const std::filesystem::path& input : request.protected_inputs) protected_inputs.push_back(text_of(input.native()));

  ov_export_config config{};
  config.size = sizeof config;
  config.destination = text_of(request.destination.native());
  config.codec = static_cast<std::uint32_t>(request.codec);
  config.overwrite = request.overwrite_existing ? 1 : 0;
  config.feedback_warmup_seconds = request.feedback_warmup_seconds;
  config.loop_blend_seconds = request.loop_blend_seconds;
  // An empty list is passed as null with a count of zero, since data() of an empty vector need not
  // be null.
  config.protected_inputs = protected_inputs.empty() ? nullptr : protected_inputs.data();
  config.protected_input_count = protected_inputs.size();
  config.paused = request.paused ? 1 : 0;
  config.background = request.background ? 1 : 0;
  config.preview = request.preview ? 1 : 0;

  // One flag, held by shared pointer in both contexts, because the engine frees the evaluator
  // context while the session frees the event context, and either may go first.
  auto failed = std::make_shared<std::atomic<bool>>(false);
  std::unique_ptr<ExportEvaluatorContext> evaluator_context;
  ov_export_evaluator evaluator{};
  // With no evaluate object the context stays null, and so does the record pointer passed to the
  // engine below, instead of a record with empty callbacks.
  if (evaluate) {
    evaluator_context = std::make_unique<ExportEvaluatorContext>(std::move(evaluate), failed);
    evaluator = {sizeof evaluator, 0, evaluate_export, evaluator_context.get(), release_evaluator};
  }
  // Allocated on the heap so that the address given to the engine stays the same when ownership
  // moves into the session at the end.
  auto event_context = std::make_unique<ExportEvents>(ExportEvents{std::move(events), failed});

  ov_export* handle = nullptr;
  const ov_export_evaluator* evaluator_record = evaluator_context ? &evaluator : nullptr;
  const ov_status status =
      source ? api.export_create_for_source(host, source->path.native().data(), source->path.native().size(),
                                            source->values.data(), source->values.size(), &config, evaluator_record,
                                            notify_export, event_context.get(), &handle)
             : api.export_create(host, &config, evaluator_record, notify_export, event_context.get(), &handle);
  if (status != OV_STATUS_OK) {
    // Refused: the evaluator's reference and the sender go with their
    // contexts.
    return ov_core::err(HostError::from_status(status, ov_core::last_error(api.core)));
  }
  // Accepted: the engine releases the evaluator from now on.
  (void)evaluator_context.release();
  if (handle == nullptr) return ov_core::err(HostError{HostErrorKind::Internal, "export create returned NULL"});
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<ov_host::ExportSession>(new NativeExport(api, request, handle, std::move(event_context)));
}

NativeExport::NativeExport(const HostApi& api, ov_host::ExportRequest request, ov_export* handle,
                           std::unique_ptr<ExportEvents> events)
    : api_(api), request_(std::move(request)), handle_(handle), events_(std::move(events)) {}

NativeExport::~NativeExport() {
  api_.export_destroy(handle_);
  events_.reset();
}

// Call it directly on the result of an engine call: the text comes from the last error, which a
// later call may replace.
HostResult<void> NativeExport::check(ov_status status) const {
  if (status == OV_STATUS_OK) return {};
  return ov_core::err(HostError::from_status(status, ov_core::last_error(api_.core)));
}

HostResult<void> NativeExport::start() { return check(api_.export_start(handle_)); }

HostResult<void> NativeExport::cancel() { return check(api_.export_cancel(handle_)); }

HostResult<void> NativeExport::set_paused(bool paused) { return check(api_.export_set_paused(handle_, paused)); }

HostResult<void> NativeExport::set_background(bool background) {
  return check(api_.export_set_background(handle_, background));
}

HostResult<ExportProgress> NativeExport::state() {
  ov_export_state state{};
  state.size = sizeof state;
  if (auto read = check(api_.export_get_state(handle_, &state)); !read) return ov_core::err(read.error());
  return progress_of(state);
}

// Needs no host handle; the engine judges the path alone.
HostResult<void> NativeHost::validate_export_source(const std::filesystem::path& path) {
  const std::string& bytes = path.native();
  return check(api_.export_validate_source(bytes.data(), bytes.size()));
}

HostResult<std::unique_ptr<ov_host::ExportSession>> NativeHost::prepare_export(
    const std::optional<ov_host::ExportSource>& source, const ov_host::ExportRequest& request,
    std::shared_ptr<ov_host::ExportEvaluate> evaluate, ov_host::Sender<ov_host::ExportEvent> events) {
  // The evaluator reference and the sender move into the session's contexts. The session stores
  // its own copies of the API table and the request, but not the host handle.
  return NativeExport::create(api_, host_, source, request, std::move(evaluate), std::move(events));
}

}  // namespace ov_host_native
