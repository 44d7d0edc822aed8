#include "ov_views/shell/deck_events.h"

#include <variant>

namespace ov_views::shell {

namespace changes = ov_model::changes;
namespace event = model_host::event;

bool redraws_deck(const model_host::ModelEvent& any) {
  return std::visit(
      [](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, event::SoundChanged> || std::is_same_v<E, event::FinishChanged>) {
          return true;
        } else if constexpr (std::is_same_v<E, event::PreferenceChanged>) {
          // The picture-only window's colour and capture setting; the layout
          // preferences arrive as the model's interface change.
          return e.key == ov_prefs::Key::viewerBackgroundRGB || e.key == ov_prefs::Key::viewerCaptureCompatibility;
        } else if constexpr (std::is_same_v<E, event::Changed>) {
          constexpr changes::Changes shown = changes::PARAMETERS | changes::LOOK | changes::TRANSPORT |
                                             changes::INTERFACE | changes::MEDIA | changes::ZOOM | changes::TEXTS;
          return (e.bit & shown) != 0;
        } else {
          return false;  // the modal slot has a handler of its own; frames and media events draw nothing here
        }
      },
      any);
}

}  // namespace ov_views::shell
