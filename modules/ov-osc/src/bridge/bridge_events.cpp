// The bridge's event task, replies, dispatch and trigger learning.
#include <algorithm>

#include "event_task.h"
#include "ov_model/model/model.h"
#include "ov_osc/bridge.h"

namespace ov_osc::bridge {

void OscController::take_events(const std::shared_ptr<EventTask>& task) {
  // Cleared before draining: an event that arrives from here on posts another run. Clearing it
  // afterwards could leave such an event in the channel with nothing scheduled to fetch it.
  task->scheduled = false;
  for (server::Event& event : task->events->drain()) {
    // A handler may have stopped or replaced the server.
    if (event_task_ != task) return;
    handle(std::move(event));
  }
  // Applying waits until the whole run is queued, so that of several messages setting one
  // parameter only the last reaches the model.
  if (event_task_ == task) apply_waiting();
}

void OscController::apply_waiting() {
  const double now = elapsed();
  // Ends when the queue is empty or the tick's budget is spent. With a budget of 1024, 1100
  // waiting messages leave 76 for a later tick. The model is fetched anew for each message because
  // the previous command may have changed it.
  while (auto waiting = intake_.next()) {
    auto command = session_.command(waiting->message, waiting->from, host_->model(), now);
    if (command) dispatch(std::move(*command));
  }
}

void OscController::handle(server::Event event) {
  if (auto* status = std::get_if<server::event::Status>(&event)) {
    // Only a listener that other machines can reach is advertised, under the port the server
    // reports. A failed registration is printed and listening goes on.
    if (const auto* listening = std::get_if<server::state::Listening>(&status->state);
        listening && !settings_.loopback_only) {
      advertisement_.reset();
      auto registered = options_.advertiser(listening->port);
      if (registered) advertisement_ = std::move(*registered);
      else
        options_.print_error("orvelune: OSC is listening on port " + std::to_string(listening->port) +
                             ", but discovery is unavailable: " + registered.error());
    }
    // Moved only now, because listening points into this state.
    session_.state = std::move(status->state);
    notify();
    return;
  }
  const double now = elapsed();
  if (auto* received = std::get_if<server::event::Received>(&event)) {
    last_received_at_ = now;
    const auto& model = host_->model();
    if (session_.receive(received->messages, received->from, model, now)) {
      // Applied after the other events of this run, or on a later tick.
      for (Message& message : received->messages) {
        auto key = routes::value_key(message, model);
        // Without a key a message cannot be replaced by a later one, so each trigger message keeps
        // its own place in the queue. It then counts towards the limit on messages without a key.
        if (key && session_.is_trigger(message, received->from, model)) key.reset();
        intake_.admit(std::move(message), received->from, std::move(key));
      }
    }
    notify();
    return;
  }
  // Applied once the run's events are taken: ticks that piled up while the
  // thread was busy give one tick's budget, not one each.
  intake_.tick();
  // Ticks come every 50 ms, so observers are told only when the shown text changes, not twenty
  // times a second.
  const std::string shown = session_.last_message;
  session_.refresh_last_message(now);
  if (session_.last_message != shown) notify();
  send_replies();
}

void OscController::send_replies() {
  if (!settings_.feedback || session_.clients.empty() || settings_.feedback_port < 0 ||
      settings_.feedback_port >= kPortLimit || !server_)
    return;
  const auto& model = host_->model();
  // A host that cannot say what it shows skips this tick's replies.
  const auto host_failed = [&](const ov_host::HostError& error) {
    session_.state = server::state::Failed{error.message};
    notify();
  };
  auto outputs = model.host->output_state();
  if (!outputs) return host_failed(outputs.error());
  auto recording = model.host->recording_state();
  if (!recording) return host_failed(recording.error());
  // One snapshot serves all clients of this tick; what differs between them is the list of changes
  // taken from it.
  const feedback::Snapshot& snapshot = cache_.snapshot(model, *outputs, recording->recording);
  const double now = elapsed();
  const auto port = static_cast<std::uint16_t>(settings_.feedback_port);
  for (const IpAddress& client : std::vector<IpAddress>(session_.clients)) {
    const std::vector<Message> changes = session_.feedback.changes(client, snapshot, now);
    // Splits the changes over several datagrams. If kMessagesPerReply were 100, 250 changes would
    // go out as 100, 100 and 50; no changes send nothing. A failed send sets the state, but the
    // remaining parts are still tried.
    for (std::size_t at = 0; at < changes.size(); at += kMessagesPerReply) {
      const auto end = changes.begin() + static_cast<std::ptrdiff_t>(std::min(changes.size(), at + kMessagesPerReply));
      auto sent = server_->send({changes.begin() + static_cast<std::ptrdiff_t>(at), end}, {client, port});
      if (!sent) {
        session_.state = server::state::Failed{sent.error()};
        notify();
      }
    }
  }
}

bool OscController::dispatch(routes::Command command) {
  // All intents are worked out from the model before the first is dispatched. A refused one stops
  // the rest, and those already applied stay applied.
  for (ov_model::Intent& intent : std::move(command).into_intents(host_->model()))
    if (!host_->dispatch_external(std::move(intent))) return false;
  return true;
}

bool OscController::test_trigger(const Id& look, const ov_model::session::OscLookTrigger& trigger) {
  auto command = session_.test_trigger(trigger, look, host_->model(), elapsed());
  if (!command) return false;
  const bool applied = dispatch(std::move(*command));
  notify();
  return applied;
}

// An error means the settings could not be saved; false means that learning was refused for this
// look.
ov_core::Result<bool, ov_prefs::PrefError> OscController::begin_learning(const Id& look,
                                                                         const std::optional<Id>& replacing) {
  if (!session_.can_begin_learning(look, replacing, host_->model())) return false;
  // Switching on starts the listener; one that is on but failed (its port
  // was taken, say) gets another try.
  const bool retry = settings_.enabled && session_.state && std::holds_alternative<server::state::Failed>(*session_.state);
  OscSettings on = settings_;
  on.enabled = true;
  if (auto configured = configure(on); !configured) return ov_core::err(configured.error());
  if (retry) restart();
  // Comes after any restart, because restart resets the session.
  const bool started = session_.begin_learning(look, replacing, host_->model());
  session_generation_ = host_->model().session_generation;
  notify();
  return started;
}

bool OscController::confirm_learning() {
  if (!host_->model().can_edit_perform()) return false;
  auto assignment = session_.learning.assignment();
  if (!assignment) return false;
  // A copy: applying the intent may drop the candidate.
  const auto candidate = *session_.learning.candidate;
  const Id look = session_.learning.look;
  const auto timing = session_.learning.timing.value_or(ov_model::session::Timing::now);
  // No result is taken from this call, so success is judged by looking the trigger up in the model
  // afterwards. If it is not there, learning is not cancelled.
  host_->dispatch_system(std::move(*assignment));

  const auto* cue = host_->model().find_cue(look);
  if (!cue || !cue->osc_triggers) return false;
  const bool stored = std::any_of(cue->osc_triggers->begin(), cue->osc_triggers->end(), [&](const auto& trigger) {
    return trigger.address == candidate.address && trigger.host == candidate.host &&
           trigger.signal == candidate.signal && trigger.timing == timing;
  });
  if (!stored) return false;
  session_.learning.cancel();
  notify();
  return true;
}

void OscController::set_learning_timing(ov_model::session::Timing timing) {
  if (!session_.learning.active) return;
  session_.learning.timing = timing;
  notify();
}

void OscController::choose_another() {
  if (!session_.learning.active) return;
  // Only the candidate goes; learning stays active for the same look.
  session_.learning.candidate.reset();
  notify();
}

// Only the look that fired last has an age. Both times count from the bridge's start: fired at
// 12.0 and asked at 12.5 gives 0.5, and the result never falls below 0.
std::optional<double> OscController::last_trigger_age(const Id& look) const {
  const auto& fired = session_.last_fired;
  if (!fired || fired->first != look) return std::nullopt;
  return std::max(0.0, std::max(0.0, elapsed()) - fired->second);
}

void OscController::cancel_learning(const std::optional<Id>& look) {
  session_.learning.cancel(look);
  notify();
}

void OscController::model_changed(ov_model::changes::Changes changes) {
  if (!(changes & ov_model::changes::SESSION)) return;
  const std::uint64_t generation = host_->model().session_generation;
  // A candidate does not outlive the session generation it was learned in; edits within the same
  // generation keep it. With no generation recorded yet, the current one is just stored.
  if (session_generation_ && *session_generation_ != generation) session_.learning.candidate.reset();
  session_generation_ = generation;
  notify();
}

}  // namespace ov_osc::bridge
