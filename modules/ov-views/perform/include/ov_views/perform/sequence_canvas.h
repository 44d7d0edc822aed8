// The live sequence canvas's behaviour: selection, step drags, look drops,
// keys, wheel, the step menu and the 16 ms slide. It reads the model through
// the model host at each event and changes it only by performance intents;
// the widget turns Qt's events into these calls and paints `layout()`.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ov_model/session/id.h"
#include "ov_views/perform/sequence_geometry.h"

namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::perform::sequence {

using ov_model::session::Id;

struct StepDrag {
  std::vector<Id> order;  // the steps when the press began
  Id step;
  float press_x = 0;  // window x
  float pointer_x = 0;  // canvas x
  float grab = 0;
  bool moved = false;
};

struct Card {
  Id step;
  Id look;
  std::size_t number = 0;  // 1-based, in model order
  std::string name;        // "Missing look" when the look is gone
  Status status = Status::None;
  bool selected = false;
  float left = 0;  // canvas x
};

struct Layout {
  std::vector<Card> cards;        // model order
  std::optional<float> marker;    // canvas x of the insertion bar's left edge
  std::optional<float> ghost;     // canvas x of the "INSERT LOOK" card
  std::optional<Thumb> thumb;
  bool empty = false;             // the empty sequence's hint shows
};

struct Services {
  std::function<void()> beep;
  bool reduced_motion = false;
};

enum class MenuItem : std::uint8_t { Show, Earlier, Later, Remove };

class SequenceCanvas {
 public:
  SequenceCanvas(model_host::ModelHost& host, Services services);

  // The laid-out size and the window y of the top, set before events.
  void set_bounds(float left, float top, float width);

  std::vector<Id> ids() const;
  std::size_t insertion() const;

  // Each returns whether the canvas must redraw.
  bool press(float canvas_x, int click_count);
  bool pointer_moved(float window_x);
  bool release(float window_x, float window_y);
  bool wheel(float dx, float dy, bool in_lines);
  // A look drag over the canvas; `inside` is false once it leaves.
  bool look_hover(float canvas_x, bool inside);
  void drop(float canvas_x, const std::string& key);
  bool key(const KeyPress& press);  // handled
  bool cancel_drag();               // focus loss, window deactivation
  bool tick();
  void open_menu(const Id& step);
  bool menu_open() const { return menu_.has_value(); }
  void choose(std::optional<MenuItem> item);  // none: dismissed
  // "Show Now" is enabled when pads may launch, the rest when editable.
  bool menu_item_enabled(MenuItem item) const;
  void show_selected_step();

  Layout layout() const;
  float scroll() const { return scroll_; }
  const std::optional<StepDrag>& drag() const { return drag_; }
  bool hovering() const { return hover_x_.has_value(); }

 private:
  bool can_edit() const;
  bool pads_may_launch() const;
  std::optional<std::size_t> selected_index(const std::vector<Id>& ids) const;
  std::vector<Id> display_order() const;
  std::size_t hover_slot() const;
  float largest_scroll() const;
  void send_move(const Id& step, std::size_t slot);

  model_host::ModelHost& host_;
  Services services_;
  float left_ = 0;
  float top_ = 0;
  float width_ = 0;
  float scroll_ = 0;
  std::map<Id, float> step_x_;
  std::optional<StepDrag> drag_;
  std::optional<float> hover_x_;
  std::optional<Id> menu_;
};

}  // namespace ov_views::shell::perform::sequence
