// What every deck key shares: the keyboard rules of a key (a press does
// not take focus; Space stops at the key, whose keyboard click is then its
// only effect), the body that sinks while held and dims when disabled, its
// focus ring and accessibility, and the press flash of trigger keys.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/key_rules.h"
#include "ov_ui/tasks.h"
#include "ov_ui/update.h"

namespace ov_ui::deck::keys {

class KeyCap;
class KeyBodyEffect;

using Handler = std::function<void()>;
using FeedbackHandler = std::function<void(KeyFeedback)>;

// The key context of focused keys; the global Space binding excludes it.
inline constexpr const char* kDeckKeyContext = "OvDeckKey";

// The keyboard rules of a key on `element`, also for other clickable
// elements: a mouse press does not move keyboard focus to it; unless
// `opt_out`, it gets the key context "OvDeckKey" and a Space key-down with
// no modifier stops there. Keep the returned listener while the rules apply.
Subscription discrete_key_input(QWidget& element, bool opt_out);

// A trigger key's flash: on for one second after each press.
struct FlashState {
  bool on = false;
  // Called when `on` changes (the key redraws).
  std::function<void()> changed;
  std::vector<Task> timers;
};
// Turns the flash on; the first of its pending one-second timers to end
// turns it off. Dropping the state ends them silently.
void flash(const std::shared_ptr<FlashState>& state);

class KeyShell : public QWidget {
 public:
  struct Shell {
    a11y::A11yNode node;
    std::string id;
    // What a press does; none: the key takes no input.
    Handler on_click;
    float radius = 3;
    bool disabled = false;
    // Moves 1 px down while the pointer holds it.
    bool sinks = false;
    // Whether the keyboard click of Enter presses (Space always does).
    bool enter_clicks = true;
    std::optional<bool> toggled;
    std::optional<bool> selected;
  };

  ~KeyShell() override;
  // Held down by the pointer.
  bool held() const { return held_; }

 protected:
  explicit KeyShell(QWidget* parent);

  // The shell's part of a key's render; the key then lays out its body.
  void render_shell(Shell shell);
  // Where the key's children go; it fills the key and sinks with it.
  QWidget& body();
  // The body's cap: it is held with the key, the body casts its shadow and,
  // with `fill`, it fills the body behind the other children.
  void set_cap(KeyCap* cap, bool fill = true);
  // Sizes the key: the body's layout width (or `width`) × `height`.
  void fit(std::optional<int> width, int height);

  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Body;
  void press();
  void set_held(bool held);
  void place_body();
  bool clickable() const { return shell_.on_click && !shell_.disabled; }

  Shell shell_;
  Body* body_;
  KeyBodyEffect* effect_;
  KeyCap* cap_ = nullptr;
  bool held_ = false;
  Subscription click_;
  bool has_click_listener_ = false;
  Subscription keys_;
  std::optional<bool> rules_opted_out_;
};

}  // namespace ov_ui::deck::keys
