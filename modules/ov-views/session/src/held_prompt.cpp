#include "held_prompt.h"

#include "ov_views/model_host/modal_claim.h"

namespace ov_views::shell::session_ui {

void ask_holding_modal(const ModelHostHandle& host, QWidget* window, const Prompt& prompt,
                       std::function<void(std::optional<int>)> answer) {
  // A prompt asked while another dialog holds the slot stands under that
  // dialog's claim.
  auto claim = std::make_shared<model_host::ModalClaim>(host, window);
  dialogs().ask(window, prompt, [claim, answer = std::move(answer)](std::optional<int> chosen) {
    claim->release();
    answer(chosen);
  });
}

}  // namespace ov_views::shell::session_ui
