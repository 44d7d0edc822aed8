// The foreground movie export and the render queue as the service intents
// drive them: building requests, following the export's events at every
// service tick, and telling the queue when it may run.
#include <cmath>

#include "ov_model/model/evaluators.h"
#include "ov_model/model/file_name.h"
#include "ov_model/model/model.h"
#include "overloaded.h"

namespace ov_model::model {
namespace {

namespace services_intent = intent::services;

constexpr std::string_view kLoopValues = "Loop export values must be between 0 and 2 seconds.";
constexpr double kRenderedNoticeSeconds = 4.0;
constexpr double kCancelledNoticeSeconds = 1.6;

// Both ends are allowed: 0 and 2 pass, while 2.1, a negative number or NaN fails.
bool loop_seconds_valid(double loop_blend, double feedback_warmup) {
  const auto valid = [](double s) { return std::isfinite(s) && s >= 0 && s <= 2; };
  return valid(loop_blend) && valid(feedback_warmup);
}

}  // namespace

// Builds the request shared by the foreground export and the queue. queued sets two flags at once,
// rendering in the background and without a preview; start_export() adjusts both afterwards to the
// user's settings.
ov_host::ExportRequest Model::export_request(const std::filesystem::path& destination, std::uint32_t codec,
                                             bool overwrite, bool queued, double loop_blend,
                                             double feedback_warmup) const {
  ov_host::ExportRequest request;
  request.destination = destination;
  if (media_path) request.protected_inputs.emplace_back(*media_path);
  if (state.source_b_path) request.protected_inputs.push_back(*state.source_b_path);
  if (state.song) request.protected_inputs.push_back(*state.song);
  request.feedback_warmup_seconds = feedback_warmup;
  request.loop_blend_seconds = loop_blend;
  // A stored codec from elsewhere may be out of range: the default then.
  request.codec = codec <= 3 ? static_cast<ov_host::ExportCodec>(codec) : ov_host::ExportCodec::ProRes422HQ;
  request.overwrite_existing = overwrite;
  request.background = queued;
  request.preview = !queued;
  return request;
}

// Null when nothing is recorded. Otherwise the evaluator holds on to a single snapshot for the
// whole render.
std::shared_ptr<FrozenEvaluator> Model::export_evaluator() const {
  auto snapshot = performance_snapshot();
  if (snapshot->bypass.nothing_recorded) return nullptr;
  return std::make_shared<FrozenEvaluator>(std::move(snapshot), core);
}

// Handles the export and queue intents and returns false for any other, which the last handler
// catches. A handled intent raises the flags even when it was refused, since a refusal shows up as
// a problem text.
bool Model::apply_export(ServiceIntent& intent) {
  ServiceState& s = services;
  const bool handled = std::visit(
      Overloaded{
          [&](services_intent::DismissExportNotice&) {
            // During an export the preview belongs to the running render, so there is nothing to
            // dismiss until the session is gone.
            if (!s.export_session) {
              s.export_presentation.notice.reset();
              s.export_presentation.preview.reset();
            }
            return true;
          },
          [&](services_intent::SetExportOptions& i) {
            // Checked before anything is stored, so a refused pair leaves the session's options as
            // they were.
            if (!loop_seconds_valid(i.loop_blend, i.feedback_warmup)) {
              set_problem(std::string(kLoopValues));
              return true;
            }
            state.session.codec = i.codec;
            state.session.loop_blend = i.loop_blend;
            state.session.feedback_warmup = i.feedback_warmup;
            if (auto stored = prefs->set(prefs::Key::exportCodec, prefs::PrefValue::of_integer(i.codec)); !stored) {
              set_problem(stored.error().text());
            } else {
              schedule_session_autosave();
            }
            return true;
          },
          [&](services_intent::CancelExport&) {
            // Only asks the session to stop. It stays in place until take_export_events() receives
            // its Finished event.
            if (s.export_session)
              if (auto cancelled = s.export_session->cancel(); !cancelled) set_problem(cancelled.error().message);
            return true;
          },
          [&](services_intent::SetBackgroundRendering& i) {
            // Kept for the next start_export() and also applied to the host and to an export
            // already running.
            s.background_rendering = i.on;
            if (auto set = host->set_background_rendering(i.on); !set) set_problem(set.error().message);
            if (s.export_session)
              if (auto set = s.export_session->set_background(i.on); !set) set_problem(set.error().message);
            return true;
          },
          [&](services_intent::StartExport& i) {
            start_export(i);
            return true;
          },
          [&](services_intent::EnqueueRenders& i) {
            enqueue_renders(i);
            return true;
          },
          [&](services_intent::SetQueuePaused& i) {
            s.render_queue.paused = i.paused;
            update_service_queue();
            return true;
          },
          [&](services_intent::CancelRenders& i) {
            if (auto cancelled = s.render_queue.cancel(i.job); !cancelled) set_problem(cancelled.error().message);
            update_service_queue();
            return true;
          },
          [&](services_intent::RetryRenders& i) {
            if (auto retried = s.render_queue.retry(i.job, *host); !retried) {
              // Stored with the queue as well, because the problem text expires after 20 seconds
              // while this one stays until it is dismissed or a retry or enqueue succeeds.
              s.render_queue.error = retried.error().message;
              set_problem(retried.error().message);
            } else {
              s.render_queue.error.reset();
            }
            update_service_queue();
            return true;
          },
          [&](services_intent::ClearFinishedRenders&) {
            // A finished job that still holds a session is kept for now; it can be cleared once
            // the session has been released.
            std::erase_if(s.render_queue.jobs, [](const render_queue::Job& job) { return !job.unfinished() && !job.session; });
            return true;
          },
          [&](services_intent::DismissQueueMessage&) {
            s.render_queue.error.reset();
            return true;
          },
          [&](services_intent::ServiceTick& i) {
            s.thermal_pressure = i.thermal_pressure;
            // Events come before the queue update, so an export that has just finished no longer
            // counts as another export and the queue learns of it in the same tick.
            take_export_events();
            ExportPresentation& shown = s.export_presentation;
            if (shown.notice && clock->now() >= shown.notice_until) {
              shown.notice.reset();
              shown.preview.reset();
            }
            update_service_queue();
            return true;
          },
          [](auto&) { return false; },
      },
      intent);
  if (handled) raise(changes::TEXTS | changes::RENDER_QUEUE);
  return handled;
}

// Starts the foreground export. All checks on the request come first, so a refusal there neither
// pauses playback nor ends a recording pass.
void Model::start_export(const services_intent::StartExport& i) {
  ServiceState& s = services;
  if (s.export_running) {
    set_problem("An export is already running (see get_status).");
    update_service_queue();
    return;
  }
  if (!loop_seconds_valid(i.loop_blend, i.feedback_warmup)) {
    set_problem(std::string(kLoopValues));
    return;
  }
  if (media.kind != ov_host::MediaKind::Movie) {
    set_problem("Load a movie before exporting.");
    return;
  }
  s.export_presentation.failure.reset();
  s.export_presentation.drawn_smaller = false;
  // Settles the live state before export_evaluator() is called below: the open pass ends at the
  // last evaluated time, and the audition and held triggers are cleared so that they do not end up
  // in the movie.
  pause();
  end_performance_pass(eval_state->last_evaluated_time.load(std::memory_order_relaxed));
  end_inspector_audition();
  clear_live_triggers();
  publish();

  ov_host::ExportRequest request =
      export_request(i.destination, i.codec, i.overwrite, false, i.loop_blend, i.feedback_warmup);
  // Replaces what export_request() derived from queued being false: background follows the current
  // setting, and the preview appears only if the intent asks for it.
  request.background = s.background_rendering;
  request.preview = request.preview && i.preview;
  auto [sender, receiver] = ov_host::unbounded_channel<ov_host::ExportEvent>();
  auto prepared = host->prepare_export(std::nullopt, request, export_evaluator(), std::move(sender));
  if (!prepared) {
    set_problem(prepared.error().message);
    update_service_queue();
    return;
  }
  // Session, receiver and running flag are set together before start(), and the queue is updated
  // in between so that it knows of this export before it begins. If start() fails, all three are
  // undone and the queue is told again.
  s.export_session = std::move(*prepared);
  s.export_events.emplace(std::move(receiver));
  s.export_running = true;
  s.export_progress = 0;
  update_service_queue();
  if (auto started = s.export_session->start(); !started) {
    s.export_session.reset();
    s.export_events.reset();
    s.export_running = false;
    set_problem(started.error().message);
    update_service_queue();
    return;
  }
  // Reached only after a successful start, so a failed one leaves the earlier preview and notice
  // on screen.
  ExportPresentation& shown = s.export_presentation;
  shown.preview.reset();
  shown.preview_time = 0;
  shown.duration = 0;
  shown.frames_per_second = 0;
  shown.notice.reset();
  shown.destination = std::filesystem::path(i.destination);
  update_service_queue();
}

// Queues one render per pair of source and destination. The request's own destination stays empty
// because each pair brings one, and existing files are not to be overwritten. Values, evaluator,
// look name and treatment are taken now, at the time of queueing.
void Model::enqueue_renders(const services_intent::EnqueueRenders& i) {
  const session::Session& session = state.session;
  const ov_host::ExportRequest request = export_request({}, i.codec, false, true, session.loop_blend,
                                                        session.feedback_warmup);
  // A one-shot trigger of the look must not fire in a queued render.
  const Bank queued_values = without_triggers(values);
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> pairs;
  for (const auto& [source, destination] : i.jobs) pairs.emplace_back(source, destination);
  render_queue::RenderQueue& queue = services.render_queue;
  if (auto queued = queue.enqueue(pairs, *host, queued_values, export_evaluator(), request, look().name,
                                  export_summary().treatment());
      !queued) {
    queue.error = queued.error().message;
    set_problem(queued.error().message);
  } else {
    queue.error.reset();
  }
  update_service_queue();
}

// Takes in all events waiting from the foreground export without blocking. The loop ends when the
// channel is empty, or after Finished, which drops the receiver that the loop tests.
void Model::take_export_events() {
  ServiceState& s = services;
  ExportPresentation& shown = s.export_presentation;
  while (s.export_events) {
    std::optional<ov_host::ExportEvent> event = s.export_events->try_receive();
    if (!event) return;
    if (auto* state_event = std::get_if<ov_host::export_event::State>(&*event)) {
      s.export_running = true;
      s.export_progress = state_event->progress.progress;
      shown.frames_per_second = state_event->progress.frames_per_second;
      shown.duration = state_event->progress.duration;
    } else if (auto* preview = std::get_if<ov_host::export_event::Preview>(&*event)) {
      shown.preview = std::move(preview->picture);
      shown.preview_time = preview->time;
    } else if (auto* finished = std::get_if<ov_host::export_event::Finished>(&*event)) {
      const std::optional<ov_host::HostError> error = finished->error;
      // Released whatever the result, so the next export can start after a failure or a
      // cancellation as well.
      s.export_session.reset();
      s.export_events.reset();
      s.export_running = false;
      if (!error) {
        // Taking the destination out leaves it empty, so one finished export announces itself
        // once.
        if (auto written = std::exchange(shown.destination, std::nullopt)) {
          status.problem.reset();  // a refusal of the try before would hide it
          status.status = "Rendered " + file_name(*written);
          if (finished->drawn_smaller) *status.status += " at lower detail to save memory";
          shown.notice = ExportNotice{ExportNotice::Kind::Rendered, *written, finished->drawn_smaller};
          shown.drawn_smaller = finished->drawn_smaller;
          shown.notice_until = clock->now() + kRenderedNoticeSeconds;
        }
      } else if (error->kind == ov_host::HostErrorKind::Cancelled) {
        // A cancellation is not treated as a problem. The preview stays until the notice runs out
        // after 1.6 seconds, when the service tick clears both.
        shown.notice = ExportNotice{ExportNotice::Kind::Cancelled, {}};
        shown.notice_until = clock->now() + kCancelledNoticeSeconds;
      } else {
        set_problem("Render failed: " + error->message);
        // This copy outlasts the problem text, which expires; it is cleared when the next export
        // gets past its checks.
        shown.failure = *status.problem;
        shown.preview.reset();
      }
    }
  }
}

// Gathers the current conditions as bits and hands them to the queue. If the output or the
// recording state cannot be read, the queue is not updated at all, because the conditions would be
// guesswork.
void Model::update_service_queue() {
  auto output = host->output_state();
  auto recording = host->recording_state();
  if (!output) set_problem(output.error().message);
  if (!recording) set_problem(recording.error().message);
  if (!output || !recording) return;
  std::uint32_t conditions = 0;
  // Only the foreground export counts here; the queue's own jobs keep their sessions in the queue.
  if (services.export_session) conditions |= render_queue::kAnotherExport;
  if (recording->recording || output->frame_share.has_clients || output->camera.connected ||
      output->ndi.connections > 0 || output->display.enabled)
    conditions |= render_queue::kLiveOutput;
  if (services.thermal_pressure) conditions |= render_queue::kTooWarm;
  if (auto updated = services.render_queue.update(conditions); !updated) set_problem(updated.error().message);
}

}  // namespace ov_model::model
