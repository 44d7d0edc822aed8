// A floating panel attached to a control: the owner renders it by element id
// while it wants it open, with its content rendered into the popover's own
// scope, and stops once told it was dismissed. It keeps keyboard focus
// inside itself (Tab and Shift-Tab cycle through its fields), closes on
// Escape and, unless told otherwise, on a press outside it. Taller than its
// window leaves room for, its content scrolls.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ov_ui/element_scope.h"
#include "ov_ui/popover/overlay.h"
#include "ov_ui/update.h"

class QVBoxLayout;

namespace ov_ui::popover {

enum class PopoverStyle : std::uint8_t { Smoked = 0, Compact = 1, Panel = 2 };
enum class PopoverEvent : std::uint8_t { Dismissed };

// The Compact look's width, whatever the popover asks for.
inline constexpr int kCompactWidth = 270;

class Popover final : public OverlayElement {
 public:
  struct Props {
    // The panel's width; else the content's.
    std::optional<float> width;
    std::string id;
    QString title;  // the dialog's accessible name; not drawn
    // Renders the content's children into the popover's scope.
    std::function<void(ElementScope&)> content;
    std::function<void(PopoverEvent)> on_event;
    PopoverAnchor anchor;
    // A press outside dismisses it, and a hover shield covers the window.
    bool dismiss_on_outside_click = true;
    // Takes keyboard focus at opening and keeps Tab inside.
    bool takes_focus = true;
    // False: it dismisses itself.
    bool open = true;
    PopoverStyle style = PopoverStyle::Smoked;
    // The highest the panel may reach, in window pixels: what lies above
    // stays in view, and a taller content scrolls.
    std::optional<double> top;
    // A window of its own that may reach past its window's edges, on the
    // screen, where the window is too small to hold it.
    bool on_screen = false;
  };

  explicit Popover(QWidget* parent = nullptr);
  ~Popover() override;
  void set(Props props);

 private:
  void closed_from_outside() override;
  void dismiss_and_report();

  class ContentArea;

  Props props_;
  QVBoxLayout* frame_;
  ContentArea* area_;
  ElementScope content_;
  std::vector<Subscription> listeners_;
};

// Moves focus to the next (or previous) field inside the popover drawn by
// `container`, round its end; with no field inside, focus stays where it
// was (or goes to the container).
void cycle_focus_within(QWidget* container, bool forward);

}  // namespace ov_ui::popover
