// MIDI learn on the deck's controls. A control that a MIDI controller can
// drive is wrapped: outside learn mode it gains a "MIDI" mark when mapped
// and a small key that opens its menu; in learn mode an outline over it
// lets the user pick it as the target of the next controller move.
#pragma once

#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ov_midi/binding.h"
#include "ov_ui/deck/ancestor_watch.h"
#include "ov_ui/update.h"

namespace ov_midi::bridge {
class MidiController;
}
namespace ov_ui::menu {
class ContextMenu;
}
namespace ov_ui::deck {
class DeckText;
}
namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::midi_ui::learnable {

using ov_midi::binding::Target;

// Learn mode on with this control waiting; it goes off again by itself once
// the control has a new binding. A later call replaces a waiting one.
void learn_only(const Target& target);
// Whether a one-control learn is waiting.
bool learn_pending();

struct ControlMenuState {
  enum class Kind : std::uint8_t { Closed, AtPointer, AtControl };
  Kind kind = Kind::Closed;
  QPointF position;  // window pixels, for AtPointer
  bool operator==(const ControlMenuState&) const = default;
};

// What the MIDI side says about one control, laid over it as a sibling that
// follows the control's geometry (the mark and the tag reach past its
// edges, which a child would clip).
class Outline : public QWidget {
 public:
  // Room round the control: the mark and the key above it, the tag at its
  // right, the learn outline 3 px outside.
  static constexpr QMargins kRoom{10, 6, 11, 3};

  Outline(QWidget* control, model_host::ModelHost& host, Target target);
  ~Outline() override;

  QWidget* control() const { return control_; }
  const Target& target() const { return target_; }
  // A different target redraws; an equal one changes nothing.
  void set_target(Target target);
  // Asks the MIDI bridge to learn this control; false when it refused (learn
  // mode off, no bridge, a dialog up).
  bool choose();
  void open_menu(ControlMenuState state);
  const ControlMenuState& menu() const { return menu_; }
  // Where the control was last laid out, in window pixels.
  const std::optional<QRect>& bounds() const { return bounds_; }
  // Reads the bridge and the finish again and lays the parts out.
  void refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Frame;
  class MenuKey;
  class Tag;

  void follow_control();
  void follow_panels();
  // Where the learn outline goes: round the control, inside what its
  // panels show of it.
  QRect learn_rect() const;
  void render_menu();

  // What the last refresh laid out.
  struct Shown {
    bool dark = false;
    bool learning = false;
    bool selected = false;
    bool key_face = false;
    std::optional<std::string> mapped;
    Target target;
    QSize size;
    bool operator==(const Shown&) const = default;
  };

  QPointer<QWidget> control_;
  model_host::ModelHost& host_;
  Target target_;
  std::weak_ptr<ov_midi::bridge::MidiController> midi_;
  std::vector<ov_ui::Subscription> subscriptions_;
  std::shared_ptr<void> midi_observation_;
  ControlMenuState menu_;
  std::optional<QRect> bounds_;
  std::optional<Shown> shown_;
  bool hovered_ = false;
  bool focused_ = false;

  MenuKey* key_;
  QWidget* mark_ = nullptr;
  ov_ui::deck::DeckText* mark_text_ = nullptr;
  QWidget* help_ = nullptr;
  Frame* frame_ = nullptr;
  Tag* tag_ = nullptr;
  QPointer<ov_ui::menu::ContextMenu> menu_element_;
  // In learn mode: the panels round the control, which scroll and resize.
  ov_ui::deck::AncestorWatch panels_;
};

// Makes `control` (the widget a view hands its parent, named by its element
// id) learnable for `target`, or plain again when `target` is absent. Views
// call it on every render: the outline is made once per control and only
// re-targeted afterwards.
Outline* midi_learnable(QWidget* control, model_host::ModelHost& host, std::optional<Target> target);

}  // namespace ov_views::shell::midi_ui::learnable
