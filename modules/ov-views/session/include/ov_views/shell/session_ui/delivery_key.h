// The keys of the export review and the render queue: a plain deck key whose
// press runs its handler while the view that owns it still exists, with the
// export keys' press feedback.
#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "ov_ui/deck/keys.h"

namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::session_ui {

// Plays the control sound of a key press (0, 1 and 2 as given, 3 as a
// step), unless the host has shut down or a dialog is up.
ov_ui::deck::keys::FeedbackHandler key_feedback(std::weak_ptr<model_host::ModelHost> host);

template <class View>
ov_ui::deck::keys::Key::Props delivery_key(std::string id, QString label, View* view,
                                           std::weak_ptr<model_host::ModelHost> host,
                                           std::function<void(View&)> handler) {
  ov_ui::deck::keys::Key::Props props;
  props.id = std::move(id);
  props.label = std::move(label);
  // A press after the view has gone does nothing.
  props.on_click = [view = QPointer<View>(view), handler = std::move(handler)] {
    if (view) handler(*view);
  };
  props.on_feedback = key_feedback(std::move(host));
  return props;
}

}  // namespace ov_views::shell::session_ui
