/*
 * Builds a JSON picture of the visible user interface from Qt's accessibility tree and returns it
 * as text or writes it to a file. Each window is walked recursively from its accessible interface,
 * and what Qt reports is combined with the accessibility description kept in the widget's element
 * data, if one has been applied. Adopted pop-ups are hung under the window they opened from
 * instead of being listed as windows. Windows are sorted and rectangles below them are relative to
 * their window, so neither the order of Qt's widget list nor a window's place on screen affects
 * those parts of the output.
 */
#include "ov_ui/dump.h"

#include <QAccessible>
#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "element_data.h"
#include "ov_fs/atomic_write.h"
#include "ov_ui/window.h"

namespace ov_ui {
namespace {

using nlohmann::json;

// Roles without a case here still stay distinguishable: QAccessible::Table, whose value is 0x18,
// comes out as "role 24".
std::string qt_role_name(QAccessible::Role role) {
  switch (role) {
    case QAccessible::Window: return "window";
    case QAccessible::Client: return "client";
    case QAccessible::Dialog: return "dialog";
    case QAccessible::PushButton: return "button";
    case QAccessible::CheckBox: return "check box";
    case QAccessible::RadioButton: return "radio button";
    case QAccessible::ComboBox: return "combo box";
    case QAccessible::List: return "list box";
    case QAccessible::ListItem: return "list-box option";
    case QAccessible::Grouping: return "group";
    case QAccessible::Slider: return "slider";
    case QAccessible::StaticText: return "static text";
    case QAccessible::EditableText: return "text field";
    case QAccessible::Heading: return "heading";
    case QAccessible::PopupMenu: return "menu";
    case QAccessible::MenuItem: return "menu item";
    case QAccessible::MenuBar: return "menu bar";
    case QAccessible::ScrollBar: return "scroll bar";
    case QAccessible::PageTab: return "tab";
    case QAccessible::PageTabList: return "tab list";
    case QAccessible::Graphic: return "image";
    case QAccessible::ToolTip: return "tooltip";
    default: return "role " + std::to_string(static_cast<int>(role));
  }
}

// The names come out in the order of this table, so equal states give equal arrays. All flags are
// read from Qt's state except "invalid", which comes from the description alone and so cannot
// appear when `description` is null or carries no flags.
json states(const QAccessible::State& state, const A11yData* description) {
  std::vector<std::pair<bool, const char*>> flags = {
      {bool(state.checkable), "checkable"}, {bool(state.checked), "checked"},     {bool(state.collapsed), "collapsed"},
      {bool(state.disabled), "disabled"},   {bool(state.editable), "editable"},   {bool(state.expandable), "expandable"},
      {bool(state.expanded), "expanded"},   {bool(state.focusable), "focusable"}, {bool(state.focused), "focused"},
      {description && description->flags && description->flags->invalid, "invalid"},
      {bool(state.modal), "modal"},         {bool(state.pressed), "pressed"},     {bool(state.readOnly), "read-only"},
      {bool(state.selected), "selected"},
  };
  // Made an array at once, because a default json value is null and a node with no state set must
  // give [].
  json names = json::array();
  for (const auto& [set, name] : flags)
    if (set) names.push_back(name);
  return names;
}

json rect_json(const QRect& rect) {
  return {{"x", rect.x()}, {"y", rect.y()}, {"width", rect.width()}, {"height", rect.height()}};
}

// Describes one interface and, by recursion, what lies below it. `window_origin` is passed down
// unchanged, so rectangles at any depth are relative to the window and not to their direct parent.
// `is_window` is true for the root alone and affects the role and the rectangle.
json node(QAccessibleInterface* iface, QPoint window_origin, bool is_window) {
  const A11yData* description = nullptr;
  std::string id;
  // An interface that stands for no widget, such as an item inside a view, fails this cast; it
  // keeps an empty id and has no description.
  if (auto* widget = qobject_cast<QWidget*>(iface->object())) {
    id = widget->objectName().toStdString();
    // Element data also exists for widgets that merely have key or click handlers, so `applied`
    // decides whether the description counts.
    if (const auto* data = find_element_data(*widget); data && data->a11y.applied) description = &data->a11y;
  }
  json out;
  out["id"] = id;
  out["role"] = dump_role(*iface, is_window);
  out["name"] = iface->text(QAccessible::Name).toStdString();
  out["value"] = iface->text(QAccessible::Value).toStdString();
  out["description"] = iface->text(QAccessible::Description).toStdString();
  if (description && description->placeholder) out["placeholder"] = *description->placeholder;
  out["states"] = states(iface->state(), description);
  if (description && description->position)
    out["position"] = {{"index", description->position->index}, {"size", description->position->size}};
  if (description && description->active_descendant)
    out["active_descendant"] = description->active_descendant->objectName().toStdString();
  // The key is present in each node; null means there is no value interface or its current value
  // is invalid.
  out["range"] = nullptr;
  if (auto* value = iface->valueInterface(); value && value->currentValue().isValid()) {
    out["range"] = {{"value", value->currentValue().toDouble()},
                    {"min", value->minimumValue().toDouble()},
                    {"max", value->maximumValue().toDouble()},
                    {"step", value->minimumStepSize().toDouble()}};
  }
  const QRect rect = iface->rect();
  // Qt gives screen coordinates. With the window's origin at (100, 50), a child at (110, 80) is
  // written as (10, 30), while the window keeps its screen position.
  out["rect"] = rect_json(is_window ? rect : rect.translated(-window_origin));
  json actions = json::array();
  if (auto* action = iface->actionInterface())
    for (const auto& name : action->actionNames()) actions.push_back(name.toStdString());
  out["actions"] = std::move(actions);
  json children = json::array();
  for (int i = 0; i < iface->childCount(); ++i) {
    auto* child = iface->child(i);
    // Skipping an invisible child skips its whole subtree as well, whatever state its descendants
    // report.
    if (!child || !child->isValid() || child->state().invisible) continue;
    children.push_back(node(child, window_origin, false));
  }
  out["children"] = std::move(children);
  return out;
}

}  // namespace

// An applied description wins over Qt's role, even for a window. Without one, `is_window` turns
// Client into "window"; a Client further down stays "client".
std::string dump_role(QAccessibleInterface& node, bool is_window) {
  if (auto* widget = qobject_cast<QWidget*>(node.object()))
    if (const auto* data = find_element_data(*widget); data && data->a11y.applied)
      return std::string(a11y::role_name(data->a11y.role));
  // A top-level that Qt calls a plain client is a window all the same.
  const auto role = node.role();
  return is_window && role == QAccessible::Client ? std::string("window") : qt_role_name(role);
}

namespace {

// An adopted pop-up window (a kit menu, or a note over a floating window)
// belongs to the window it opened from: its tree is that window's, in that
// window's coordinates.
bool is_popup_of_window(const QWidget* widget) {
  const Qt::WindowType type = widget->windowType();
  return (type == Qt::Popup || type == Qt::ToolTip) && is_adopted(widget) && widget->parentWidget();
}

// Returns JSON null when Qt has no accessible interface for the window. Pop-ups are appended after
// the window's own children and are passed the same origin, so their coordinates may be negative
// when they open above or left of it.
json window_json(QWidget* window) {
  auto* iface = QAccessible::queryAccessibleInterface(window);
  if (!iface) return nullptr;
  const QPoint origin = window->mapToGlobal(QPoint(0, 0));
  json tree = node(iface, origin, true);
  for (auto* top : QApplication::topLevelWidgets())
    if (top->isVisible() && is_popup_of_window(top) && top->parentWidget()->window() == window)
      if (auto* popup = QAccessible::queryAccessibleInterface(top))
        tree["children"].push_back(node(popup, origin, false));
  return tree;
}

}  // namespace

// A window without an accessible interface gives the text "null".
std::string ui_dump(QWidget* window) { return window_json(window).dump(2); }

std::string ui_dump() {
  std::vector<QWidget*> windows;
  // Pop-ups that belong to a window are left out here because window_json() lists them under that
  // window; otherwise they would appear twice.
  for (auto* widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && !is_popup_of_window(widget)) windows.push_back(widget);
  // Qt promises no order for its top-level widgets. Sorting by title, then by object name, keeps
  // windows with the same title apart as long as their names differ.
  std::sort(windows.begin(), windows.end(), [](QWidget* a, QWidget* b) {
    return std::pair(a->windowTitle(), a->objectName()) < std::pair(b->windowTitle(), b->objectName());
  });
  json list = json::array();
  for (auto* window : windows)
    if (auto tree = window_json(window); !tree.is_null()) list.push_back(std::move(tree));
  // With no window to show, the result is still an object, with "windows" as an empty array.
  return json{{"windows", std::move(list)}}.dump(2);
}

ov_core::Result<void, std::string> write_ui_dump(const std::filesystem::path& path) {
  auto written = ov_fs::atomic_write(path, ui_dump() + "\n");
  if (!written) return ov_core::err("cannot write the UI dump to " + path.string() + ": " + written.error().text);
  return {};
}

}  // namespace ov_ui
