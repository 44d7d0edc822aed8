// The sound of the monitor's keys: the key's report turned into a control
// sound of the model host, silent while a dialog is up or after shut-down.
#pragma once

#include <cstdint>
#include <memory>

#include "ov_ui/deck/key_shell.h"

namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::monitor {

// 0, 1, 2 as they are; a selector's step (3) sounds as a detent (4).
std::uint8_t feedback_kind(ov_ui::deck::keys::KeyFeedback report);
ov_ui::deck::keys::FeedbackHandler key_feedback(std::weak_ptr<model_host::ModelHost> model_host);
// For views that the model host outlives.
ov_ui::deck::keys::FeedbackHandler key_feedback(model_host::ModelHost& model_host);

}  // namespace ov_views::shell::monitor
