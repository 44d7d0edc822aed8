/*
 * Turns a key's feedback into the model host's control sound, and stays silent once the host is
 * gone or shut down, or while a modal is up.
 */
#include "ov_views/shell/session_ui/delivery_key.h"

#include "ov_views/model_host/model_host.h"

namespace ov_views::shell::session_ui {

ov_ui::deck::keys::FeedbackHandler key_feedback(std::weak_ptr<model_host::ModelHost> host) {
  return [host = std::move(host)](ov_ui::deck::keys::KeyFeedback feedback) {
    auto live = host.lock();
    if (!live || live->shut_down() || live->modal_up()) return;
    // A step sounds as a detent.
    const auto value = std::uint8_t(feedback);
    live->play_control_feedback(value == 3 ? 4 : value);
  };
}

}  // namespace ov_views::shell::session_ui
