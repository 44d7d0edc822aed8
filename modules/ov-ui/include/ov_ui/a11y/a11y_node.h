// A control's accessibility description. Drawn controls build one in each
// render and apply it to their outermost interactive widget; the runtime
// shows it to assistive technology (through Qt's accessibility bridge) and
// to the UI dump.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ov_ui/update.h"

class QWidget;

namespace ov_ui::a11y {

enum class Role : std::uint8_t {
  Button,
  CheckBox,
  // One of a row of options of which one holds (its toggled state).
  RadioButton,
  ComboBox,
  ListBox,
  ListBoxOption,
  Group,
  Slider,
  TextField,
  SearchField,
  StaticText,
  Heading,
  Menu,
  MenuItem,
  MenuItemCheckBox,
  Dialog,
  Tab,
  TabList,
  TextRun,  // the characters of a text field, with their geometry
  Image,    // a picture, named for what it shows
};

// The role's name in the UI dump ("button", "list-box option" …).
std::string_view role_name(Role role);

// A legend as a screen reader should hear it: printed in capitals, in the
// case it would be written in ("USE CASE" is "Use case"), else as it is.
std::string as_written(std::string_view shown);

struct A11yRange {
  double value = 0;
  double min = 0;
  double max = 0;
  // What one increment or decrement changes.
  double step = 0;
};

struct A11yNode {
  Role role = Role::Group;
  std::string label;
  std::optional<std::string> value;
  std::optional<std::string> description;
  std::optional<std::string> placeholder;
  std::optional<A11yRange> range;
  bool disabled = false;
  bool invalid = false;
  bool read_only = false;
  std::optional<bool> expanded;

  // Writes the node into `element`'s accessibility data with `id` ("area/name",
  // kept verbatim as its objectName): role, id and label always; value,
  // description, placeholder, range and expanded only when present; the
  // disabled, invalid and read-only flags replace those of an earlier node
  // only when one of them is set. A widget that a scope rendered anew starts from a
  // clear node, so these rules hold within one render.
  QWidget& apply(QWidget& element, std::string_view id) const;
};

// For a widget that renders itself (set() in each frame) rather than
// through a scope: its next description starts from a clear node, as one
// that a scope renders anew does.
void render_anew(QWidget& element);

// Beyond the node: the toggled state of check boxes and check menu items,
// set in each render like the node.
void set_toggled(QWidget& element, std::optional<bool> toggled);
// The selected state of options and selector keys.
void set_selected(QWidget& element, std::optional<bool> selected);
// A menu item's 1-based place among its menu's items, and their number.
struct SetPosition {
  int index = 0;
  int size = 0;
  friend bool operator==(const SetPosition&, const SetPosition&) = default;
};
void set_position(QWidget& element, std::optional<SetPosition> position);
// The child that a container (a menu) reports as its active descendant;
// null for none.
void set_active_descendant(QWidget& element, QWidget* descendant);

// Accessibility actions besides the press, which runs the widget's click
// handlers (ov_ui/keys.h on_click).
enum class A11yAction : std::uint8_t { Increment, Decrement, Expand, Collapse };
Subscription on_action(QWidget& element, A11yAction action, std::function<void()> handler);
// Setting the numeric value (the range's value) from assistive technology.
Subscription on_set_value(QWidget& element, std::function<void(double)> handler);

}  // namespace ov_ui::a11y
