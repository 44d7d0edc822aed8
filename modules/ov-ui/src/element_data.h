// What the runtime keeps per widget: its part in key dispatch, its tab
// order and its accessibility description. Made on first use, dropped with
// the widget.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/keys.h"

namespace ov_ui::a11y {
class TextAccess;
}

namespace ov_ui {

struct ClickEntry {
  std::function<void(ClickSource)> handler;
  bool live = true;
};

struct A11yHandler {
  std::function<void()> run;
  bool live = true;
};

struct A11yData {
  // Nothing applied yet: the widget is described as Qt describes it.
  bool applied = false;
  a11y::Role role = a11y::Role::Group;
  std::string label;
  std::optional<std::string> value;
  std::optional<std::string> description;
  std::optional<std::string> placeholder;
  std::optional<a11y::A11yRange> range;
  std::optional<bool> expanded;
  std::optional<bool> toggled;
  std::optional<bool> selected;
  std::optional<a11y::SetPosition> position;
  QPointer<QWidget> active_descendant;
  struct Flags {
    bool disabled;
    bool invalid;
    bool read_only;
  };
  std::optional<Flags> flags;
};

struct A11yHandlers {
  std::vector<std::pair<a11y::A11yAction, std::shared_ptr<A11yHandler>>> actions;
  std::vector<std::shared_ptr<std::function<void(double)>>> set_value;
  a11y::TextAccess* text = nullptr;
};

struct ElementData {
  KeyNode keys;
  std::vector<std::shared_ptr<ClickEntry>> clicks;
  QPointer<QWidget> dispatch_parent;
  std::optional<int> tab_index;
  std::optional<bool> tab_stop;
  // Set when a scope renders the widget; the next accessibility description
  // applied to it starts from a clear node, as an element built anew would.
  bool rendered_anew = false;
  A11yData a11y;
  A11yHandlers a11y_handlers;
  // The active descendant last announced to assistive technology.
  QPointer<QWidget> announced_descendant;
  // The description assistive technology was last told of; none before the
  // first, which is no change. Waiting: a change is to be told.
  std::optional<A11yData> announced;
  bool announcement_waiting = false;
};

ElementData& element_data(QWidget& widget);
ElementData* find_element_data(const QWidget& widget);
void mark_rendered(QWidget& widget);

// A container that takes the focus with a lit row (a list, a menu): once
// the desktop has heard the container, it hears the row as focused too.
void announce_active_descendant_later(QWidget& element);

// Tells assistive technology now what the descriptions awaiting it changed,
// before it hears of a focus that would read them.
void announce_waiting();

// The widgets of `leaf`'s dispatch path, root first.
std::vector<QWidget*> dispatch_path(QWidget* leaf);

}  // namespace ov_ui
