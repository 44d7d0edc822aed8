// A drag surface's arithmetic, apart from any window: where the pointer is
// in the surface's own coordinates, what a press, a drag and a key step do
// to the value in each mode, and the events its owner hears.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ov_ui::surface {

enum class SurfaceMode : std::uint8_t {
  Strip = 0,    // x in 0..1, y 0
  Pad = 1,      // x and y in 0..1
  Angle = 2,    // x in degrees, (-180, 180], round the centre; y 0
  Endless = 3,  // x unbounded, a press does not jump; y 0
};

struct SurfaceEvent {
  enum class Kind : std::uint8_t { Press = 0, Release = 1, Begin = 2, Change = 3, End = 4, DoubleClick = 5 };
  Kind kind = Kind::Press;
  // Press and DoubleClick: where, normalised; Change: the value and its
  // difference from the gesture's previous value.
  double x = 0;
  double y = 0;
  double dx = 0;
  double dy = 0;

  static SurfaceEvent press(double nx, double ny) { return {Kind::Press, nx, ny}; }
  static SurfaceEvent release() { return {Kind::Release}; }
  static SurfaceEvent begin() { return {Kind::Begin}; }
  static SurfaceEvent change(double x, double y, double dx, double dy) { return {Kind::Change, x, y, dx, dy}; }
  static SurfaceEvent end() { return {Kind::End}; }
  static SurfaceEvent double_click(double nx, double ny) { return {Kind::DoubleClick, nx, ny}; }

  friend bool operator==(const SurfaceEvent&, const SurfaceEvent&) = default;
};
using SurfaceEvents = std::vector<SurfaceEvent>;
using SurfaceCallback = std::function<void(const SurfaceEvent&)>;

// Window coordinates of the surface's last layout.
struct SurfaceBounds {
  float left = 0;
  float top = 0;
  float width = 0;
  float height = 0;
};

// A pointer position in the surface: x 0..1 from the left edge to the right
// less `inset` at both sides, y 0..1 from the bottom edge to the top;
// neither clamped.
struct NormalPoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const NormalPoint&, const NormalPoint&) = default;
};
NormalPoint normalised(double px, double py, const SurfaceBounds& bounds, double inset);

// Degrees brought into (-180, 180].
double wrap_degrees(double degrees);

// A key step as (dx, dy): the arrows step by 0.01, by 0.001 when fine; up
// and down move y on a pad, else x. Nothing for other keys.
std::optional<std::pair<double, double>> key_step(std::string_view key, bool fine, SurfaceMode mode);

// The accessible value: x and y with two decimals, "0.25, 0.75".
std::string value_text(double x, double y);

enum class SurfacePhase : std::uint8_t { Pressed = 0, Dragging = 1, Idle = 2 };

// What of a surface outlasts a render, kept per element id. UI thread only.
class State : public std::enable_shared_from_this<State> {
 public:
  double x = 0;  // the owner's value, copied at every render
  double y = 0;
  SurfaceBounds bounds;
  std::shared_ptr<SurfaceCallback> on_change;
  double inset = 0;
  double threshold = 0;       // px of travel before a press that has not moved the value drags
  NormalPoint last_point;     // the last pointer position handled
  NormalPoint press_point;    // where the press began
  NormalPoint drag_value;     // the value the gesture has reached
  SurfacePhase phase = SurfacePhase::Idle;
  SurfaceMode mode = SurfaceMode::Strip;
  bool disabled = false;
  bool pressed = false;  // a press is open and its Release still owed

  // A press of the surface's button at window position (px, py): a double
  // click finishes what is open and reports itself; another press opens a
  // gesture, unless one is open already.
  SurfaceEvents press(int click_count, bool fine, double px, double py);
  // Applies a pointer position (fine: a tenth of the movement, no jump).
  SurfaceEvents change(bool fine, double px, double py);
  // Ends a press: End when it had changed the value, Release when open.
  SurfaceEvents finish();
  // A relative step; every step is a whole gesture.
  SurfaceEvents adjust(double dx, double dy);
  // The horizontal value straight to `x` (degrees for an angle), as one
  // adjustment there; a screen reader's value.
  SurfaceEvents set_x(double x);
  // Ends a press for an edit group; always settled.
  bool settle();

  // Calls on_change with each event, in order.
  void send(const SurfaceEvents& events);
};

}  // namespace ov_ui::surface
