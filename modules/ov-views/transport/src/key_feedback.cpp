/*
 * Passes a deck key's reports to the model host as control feedback, and drops them while a modal
 * is up or after shutdown.
 */
#include "ov_views/shell/monitor/key_feedback.h"

#include "ov_views/model_host/model_host.h"

namespace ov_views::shell::monitor {

std::uint8_t feedback_kind(ov_ui::deck::keys::KeyFeedback report) {
  const auto kind = std::uint8_t(report);
  // Report 3 goes out as 4; the others keep their number.
  return kind == 3 ? 4 : kind;
}

ov_ui::deck::keys::FeedbackHandler key_feedback(std::weak_ptr<model_host::ModelHost> model_host) {
  return [model_host = std::move(model_host)](ov_ui::deck::keys::KeyFeedback report) {
    auto host = model_host.lock();
    if (!host || host->shut_down() || host->modal_up()) return;
    host->play_control_feedback(feedback_kind(report));
  };
}

// Holds a plain pointer, so the host must outlive the handler.
ov_ui::deck::keys::FeedbackHandler key_feedback(model_host::ModelHost& model_host) {
  return [host = &model_host](ov_ui::deck::keys::KeyFeedback report) {
    if (host->shut_down() || host->modal_up()) return;
    host->play_control_feedback(feedback_kind(report));
  };
}

}  // namespace ov_views::shell::monitor
