// The host's tasks (engine events, the host poll, the performance tick, the
// service tick) and its shut-down.
#include <algorithm>
#include <variant>

#include "diagnostics.h"
#include "host_event_bell.h"
#include "ov_model/model/model.h"
#include "ov_views/model_host/model_host.h"

namespace ov_views::model_host {

namespace intent = ov_model::intent;

void ModelHost::start_host_events(HostEvents events) {
  host_events_.emplace(std::move(events.receiver));
  bell_ = std::move(events.bell);
  if (!bell_) return;
  bell_->task = [this] { take_host_events(); };
  // What the engine sent before the host existed is waiting already.
  ring(bell_);
}

void ModelHost::take_host_events() {
  if (!host_events_) return;
  for (ov_host::HostEvent& event : host_events_->drain()) host_event(std::move(event));
}

void ModelHost::host_event(ov_host::HostEvent event) {
  if (shut_down_) return;
  if (const auto* drawn = std::get_if<ov_host::event::FirstDrawable>(&event)) {
    publish(event::FirstDrawable{drawn->value});
    return;
  }
  std::optional<std::uint64_t> ready;
  if (const auto* media = std::get_if<ov_host::MediaEvent>(&event); media && media->kind == ov_host::MediaEventKind::Ready)
    ready = media->info.generation;
  dispatch_system(intent::EngineEvent{std::move(event)});
  // A picture of media replaced meanwhile is no news.
  if (ready && *ready == model_->media.generation) publish(event::MediaReady{*ready});
}

void ModelHost::poll() {
  if (shut_down_) {
    host_poll_task_.cancel();
    return;
  }
  const ov_host::UpdateCheck check = host_->updater_status().check;
  if (check != update_check_) {
    update_check_ = check;
    publish(event::Changed{kUpdateStatusChanged});
  }
  dispatch_system(intent::General{intent::general::Tick{}});
}

void ModelHost::sync_perform_ticks() {
  if (shut_down_ || !model_->analysis_wanted) {
    perform_tick_task_.reset();
    return;
  }
  // A running tick keeps its cadence: it is never restarted.
  if (!perform_tick_task_) perform_tick_task_.emplace(ov_ui::every(kPerformTick, [this] { perform_tick(); }));
}

void ModelHost::perform_tick() {
  namespace pi = ov_model::perform_controller::intent;
  if (!shut_down_ && model_->analysis_wanted) dispatch_system(intent::Perform{pi::Tick{}});
  if (!model_->analysis_wanted) perform_tick_task_.reset();
}

bool ModelHost::has_service_work() const {
  const auto& services = model_->services;
  if (services.export_running || services.export_session) return true;
  const auto& jobs = services.render_queue.jobs;
  // A cancelled render still has to report its end, and its work file to go.
  if (std::any_of(jobs.begin(), jobs.end(), [](const auto& job) { return job.unfinished() || job.active(); }))
    return true;
  return services.export_presentation.notice.has_value();
}

void ModelHost::sync_service_ticks() {
  if (!has_service_work()) {
    service_tick_task_.reset();
    return;
  }
  if (!service_tick_task_) service_tick_task_.emplace(ov_ui::every(kServiceTick, [this] { service_tick(); }));
}

void ModelHost::service_tick() {
  if (shut_down_) {
    service_tick_task_.reset();
    return;
  }
  // Its dispatch ends the task once the work is done.
  dispatch_system(intent::Services{intent::services::ServiceTick{thermal_elevated()}});
}

void ModelHost::shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  export_presentation_.reset();

  // Closing the channel: what the engine sends from now on is dropped.
  host_events_.reset();
  if (bell_) bell_->task = nullptr;
  host_poll_task_.cancel();
  perform_tick_task_.reset();
  service_tick_task_.reset();

  // Straight to the model: nobody is told any more, and no task may start.
  model_->dispatch(intent::Services{intent::services::StopServices{}});
  // A copy that cannot be written is said on standard error by the model.
  model_->dispatch(intent::General{intent::general::FlushRecovery{}});

  // Every call runs, whatever the one before it answered.
  const HostResult<void> detached[] = {host_->set_event_sender(std::nullopt), host_->set_qa_event_sender(std::nullopt),
                                       host_->set_evaluator(nullptr), host_->detach()};
  for (const auto& result : detached)
    if (!result) detail::report("teardown", result.error().message);
  preview_window_ = PreviewWindow::None;
}

}  // namespace ov_views::model_host
