/*
 * Turns the accessibility tree of a widget's window into nested JSON and can flatten such a tree
 * into a list of texts. The capture starts at the window's root element, so it also takes in what
 * lies around the given view, while frames are measured from that view's top left corner. One walk
 * object carries this origin and the elements already seen through the recursion.
 */
#include "ov_views/accessibility/capture.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QWidget>
#include <charconv>
#include <nlohmann/json.hpp>
#include <cmath>
#include <set>

#include "ov_ui/dump.h"

namespace ov_views::accessibility {
namespace {

// Floats written through their shortest decimal, so that 12.3 is not
// written as 12.300000190734863.
Json number(float value) {
  // JSON has no NaN or infinity, so these become null.
  if (!std::isfinite(value)) return nullptr;
  char digits[64];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  double widened = 0;
  std::from_chars(digits, written.ptr, widened);
  return widened;
}

// A null string becomes JSON null, while an empty one stays "".
Json text(const QString& string) { return string.isNull() ? Json(nullptr) : Json(string.toStdString()); }

// The visited set spans the whole walk: an element reachable by two paths is written once, where
// it is met first, and a cycle ends.
struct Walk {
  QPointF origin;
  std::set<const QAccessibleInterface*> visited;

  Json node(QAccessibleInterface& element, int depth) {
    visited.insert(&element);
    Json out = Json::object();
    // The isWidgetType test is what makes the static_cast valid; an element may have no object at
    // all.
    const bool is_window = element.object() != nullptr && element.object()->isWidgetType() &&
                           static_cast<QWidget*>(element.object())->isWindow();
    out["role"] = ov_ui::dump_role(element, is_window);
    out["label"] = capture_detail::label(element);
    out["value"] = capture_detail::value(element);
    // Accessible rects are in screen coordinates: with the view at (100, 50), an element at (130,
    // 70) is written at (30, 20).
    out["frame"] = frame_json(QRectF(element.rect()).translated(-origin));
    Json children = Json::array();
    // An element at the depth limit is still written, with an empty children array.
    if (depth < capture_detail::kMaxDepth) {
      for (int i = 0; i < element.childCount(); ++i) {
        QAccessibleInterface* child = element.child(i);
        // Skipping an invisible child drops its whole subtree.
        if (child == nullptr || !child->isValid() || child->state().invisible || visited.count(child)) continue;
        children.push_back(node(*child, depth + 1));
      }
    }
    out["children"] = std::move(children);
    return out;
  }
};

}  // namespace

Json frame_json(const QRectF& frame) {
  return Json::array({number(float(frame.x())), number(float(frame.y())), number(float(frame.width())),
                      number(float(frame.height()))});
}

namespace capture_detail {

// Only a null name falls back to the window title; an empty one is returned as "".
Json label(QAccessibleInterface& element) {
  const QString name = element.text(QAccessible::Name);
  if (!name.isNull()) return name.toStdString();
  if (auto* widget = qobject_cast<QWidget*>(element.object()); widget && !widget->windowTitle().isEmpty())
    return widget->windowTitle().toStdString();
  return nullptr;
}

// A number is used only when the text is empty, and is written as a string: 0.5 gives "0.5".
Json value(QAccessibleInterface& element) {
  const QString shown = element.text(QAccessible::Value);
  if (!shown.isEmpty()) return shown.toStdString();
  if (auto* numeric = element.valueInterface()) {
    const QVariant current = numeric->currentValue();
    bool is_number = false;
    const double amount = current.toDouble(&is_number);
    if (is_number && std::isfinite(amount)) {
      char digits[400];
      const auto written = std::to_chars(digits, digits + sizeof digits, amount);
      return std::string(digits, written.ptr);
    }
  }
  return text(shown);
}

Json collect(QAccessibleInterface& element, QPointF view_origin) {
  Walk walk{view_origin, {}};
  return walk.node(element, 0);
}

}  // namespace capture_detail

ov_core::Result<Json, std::string> capture(QWidget* view) {
  if (view == nullptr) return ov_core::err(std::string("accessibility capture requires a Qt widget view"));
  QWidget* window = view->window();
  // The handle is null until the window has been created natively.
  if (window->windowHandle() == nullptr) return ov_core::err(std::string("the deck's view has no native window"));
  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
  if (root == nullptr) return ov_core::err(std::string("the deck's window has no accessible content"));
  return capture_detail::collect(*root, view->mapToGlobal(QPointF(0, 0)));
}

// Appends parents before their children. A node with both label and value gives two entries with
// the same frame; one without a frame array gives none, but its children are still searched.
void text_nodes(const Json& node, Json& out) {
  if (!node.is_object()) return;
  if (const auto frame = node.find("frame"); frame != node.end() && frame->is_array()) {
    for (const char* key : {"label", "value"}) {
      const auto text = node.find(key);
      if (text != node.end() && text->is_string() && !text->get_ref<const std::string&>().empty())
        out.push_back(Json{{"text", *text}, {"frame", *frame}});
    }
  }
  if (const auto children = node.find("children"); children != node.end() && children->is_array())
    for (const auto& child : *children) text_nodes(child, out);
}

}  // namespace ov_views::accessibility
