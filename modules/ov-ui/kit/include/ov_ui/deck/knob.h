// The deck's rotary control. It shows the value its owner passes in every
// render and reports each gesture as a KnobEvent; it never changes the
// value itself. Dragged with the pointer locked in place (220 points for
// the whole range), scrolled once the pointer rests on it, stepped with the
// arrow keys and the accessibility actions, put back to its default with a
// double click, Delete or Backspace; Return opens its linked entry. The
// widget is the knob's element and keeps its KnobState: render it by
// element id.
#pragma once

#include <QColor>
#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/drawn_finish.h"
#include "ov_ui/deck/edit_group.h"
#include "ov_ui/deck/entry_link.h"
#include "ov_ui/deck/knob_face.h"
#include "ov_ui/deck/knob_face_geometry.h"
#include "ov_ui/deck/knob_motion.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/hint/hint.h"
#include "ov_ui/tasks.h"
#include "ov_ui/update.h"

namespace ov_ui {
struct KeyDown;
class DispatchContext;
}  // namespace ov_ui

namespace ov_ui::deck {

class Knob final : public QWidget, public DrawnFinish {
 public:
  Finish drawn_finish() const override { return finish_; }
  void take_finish() override;
  struct Props {
    std::string id;     // "inspector/tape.saturation"
    std::string label;  // accessible name, not drawn
    double value = 0;
    double default_value = 0;
    double min = 0;
    double max = 1;
    std::optional<std::uint32_t> steps;  // absent: continuous
    std::string value_text;              // the value as the owner formats it
    std::optional<hint::Hint> hint;      // shown while the knob shows keyboard focus
    std::optional<KnobModulation> modulation;
    QColor accent = knob_accent();
    int tab_index = 0;
    std::optional<EntryLink> link;  // what Return opens
    std::shared_ptr<KnobCallback> on_change;
    std::optional<EditGroup> edit_group;  // settling it ends a drag
    float size = 40;  // the cap; the knob is size + 18 square
    bool disabled = false;
    bool changed = false;  // differs from the look as stored
  };

  // Slider; the value text; the range with one arrow step; "Changed from
  // look" and "Return to type a value" as the description.
  static a11y::A11yNode a11y_node(const Props& props);

  explicit Knob(QWidget* parent = nullptr);
  ~Knob() override;

  // The render.
  void set(Props props);
  const Props& props() const { return props_; }
  const std::shared_ptr<KnobState>& state() const { return state_; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // What the cached face depends on besides the size.
  struct StaticFace {
    bool stepped = false;
    std::uint32_t intervals = 0;
    std::optional<float> default_dot;
    std::optional<ModulationArc> arc;
    bool operator==(const StaticFace&) const = default;
  };

  // Everything the knob's paint reads but its size: a render that leaves
  // it as it was leaves the knob undrawn.
  struct Drawn {
    KnobFace face;
    QRgb accent = 0;
    Finish finish = Finish::Silver;
    bool disabled = false;
    bool operator==(const Drawn&) const = default;
  };

  KnobSpec spec() const;
  Drawn drawn() const;
  void begin_drag();
  void drain_active();
  void key_down(const KeyDown& key, DispatchContext& context);
  void show_focus();
  void set_actions(bool enabled);

  Props props_;
  Finish finish_ = Finish::Silver;  // as of the last render
  std::shared_ptr<KnobState> state_;
  paint::FaceCache face_;
  StaticFace cached_;
  std::optional<Drawn> drawn_;  // as the last paint drew it
  Task drain_task_;
  Subscription key_listener_;
  Subscription increment_;
  Subscription decrement_;
  Subscription set_value_;
  bool actions_ = false;
  std::optional<QPoint> hover_origin_;  // where the knob stood when its rest began
};

}  // namespace ov_ui::deck
