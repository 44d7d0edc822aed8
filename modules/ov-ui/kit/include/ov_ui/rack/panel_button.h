// The push button of the inspector's editor panels and popovers: a key cap
// 24 px high with a printed legend and, when it shows a state, a lamp. A
// press tells the caller (feedback first); the button changes nothing
// itself. Space presses it from the keyboard, Enter does not.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/key_shell.h"

namespace ov_ui::deck {
class DeckText;
namespace lights {
class Led;
}
}  // namespace ov_ui::deck

namespace ov_ui::rack {

// The value a button reports with every press, for the caller's sounds.
using ButtonEvent = std::uint8_t;

class PanelButton : public deck::keys::KeyShell {
 public:
  struct Props {
    std::function<void(ButtonEvent)> on_feedback{};
    std::function<void()> on_click{};
    std::optional<QString> accessible_label{};
    std::optional<QString> help{};
    // Overrides "On"/"Off".
    std::optional<QString> value_text{};
    QString label{};  // drawn upper-cased
    std::string id{};
    std::optional<a11y::Role> role{};
    // Present: the button shows an on/off state.
    std::optional<bool> on{};
    // Present: the button opens and closes something.
    std::optional<bool> expanded{};
    bool disabled = false;
    ButtonEvent feedback = 0;
  };

  explicit PanelButton(QWidget* parent = nullptr);
  void set(Props props);

 private:
  void press();

  Props props_;
  deck::keys::KeyCap* cap_;
  deck::lights::Led* lamp_;
  deck::DeckText* legend_;
  Subscription expand_action_;
};

}  // namespace ov_ui::rack
