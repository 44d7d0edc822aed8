// The live sequence canvas's behaviour apart from drawing: where the cards
// sit, what a pointer or key hits, which step is next, how the slide and the
// edge scrolling move. Plain numbers in, plain answers out.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ov_model/model/perform_types.h"

namespace ov_views::shell::perform::sequence {

inline constexpr float kSlot = 132;       // a card and its gap
inline constexpr float kCard = 126;
inline constexpr float kInset = 8;        // before the first slot
inline constexpr float kHeight = 100;
inline constexpr float kCardTop = 7;
inline constexpr float kCardHeight = 77;
inline constexpr float kDragThreshold = 5;
inline constexpr float kReleaseAbove = 18;   // a release this far above the top still moves
inline constexpr float kReleaseBelow = 118;  // …and this far below the top
inline constexpr float kWheelLine = 16;
inline constexpr float kEdge = 36;
inline constexpr float kEase = 0.24f;
inline constexpr float kSnap = 0.5f;

// Width of the content: n steps, one more while a look hovers.
float content_width(std::size_t steps, bool hovering);
float max_scroll(std::size_t steps, bool hovering, float width);

// The slot a pointer at canvas x falls into, rounded to the nearest slot
// start (halves away from zero) and limited to 0 … steps.
std::size_t insertion_slot(float x, float scroll, std::size_t steps);

// The step a press at canvas x hits; none in the gap or past the last step.
struct Hit {
  std::size_t index = 0;
  float grab = 0;  // x inside the card
};
std::optional<Hit> hit_step(float x, float scroll, std::size_t steps);

// Whether a release at window y, with the canvas's top at `top`, may move.
bool release_in_band(float y, float top);

// A wheel delta in lines or pixels on two axes, as pixels of scroll.
float wheel_pixels(float dx, float dy, bool in_lines);

// Edge scrolling per tick for a pointer at canvas x; 0 away from the edges.
float edge_scroll(float x, float width);

// One tick of the slide towards `target`.
float ease(float at, float target, bool reduced_motion);

// The scroll that brings step i into view.
float scroll_into_view(std::size_t index, float scroll, float width);

struct Thumb {
  float left = 0;
  float width = 0;
};
// None while nothing scrolls.
std::optional<Thumb> scroll_thumb(float width, float scroll, float largest);

// The step that plays after `current` in the live workspace; none with no
// steps or a random order.
std::optional<std::size_t> next_step(std::size_t steps, std::optional<std::size_t> current,
                                     ov_model::perform_controller::SequenceOrder order, std::int32_t direction);

enum class Status : std::uint8_t { None, OnAir, Queued, Next };
std::string_view status_text(Status status);  // " · ON AIR", …
// "Step 3, Name, on air"
std::string accessible_label(std::size_t index, std::string_view name, Status status);

// The keys the canvas handles while focused.
enum class KeyAction : std::uint8_t {
  Unhandled, ShowNow, CancelDrag, SelectPrevious, SelectNext, MoveEarlier, MoveLater, Remove
};
struct KeyPress {
  enum class Key : std::uint8_t { Return, Escape, Left, Right, Delete, Backspace, Other } key = Key::Other;
  bool shift = false;
  bool command = false;  // Ctrl
  bool control = false;  // Meta
  bool option = false;   // Alt
};
KeyAction key_action(const KeyPress& press);

// Where the selection moves with Left/Right; none with no steps.
std::optional<std::size_t> neighbour(std::size_t steps, std::optional<std::size_t> selected, bool forward);
// The insertion slot of a one-place move of step i.
std::size_t move_slot(std::size_t index, bool later);

}  // namespace ov_views::shell::perform::sequence
