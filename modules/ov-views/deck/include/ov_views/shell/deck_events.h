// Which of the model host's events redraw the deck as a whole. Everything
// else reaches the child views through their own subscriptions, so that a
// parameter's change does not rebuild the window.
#pragma once

#include "ov_views/model_host/model_event.h"

namespace ov_views::shell {

bool redraws_deck(const model_host::ModelEvent& event);

}  // namespace ov_views::shell
