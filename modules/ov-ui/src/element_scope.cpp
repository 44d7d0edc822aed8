/*
 * Keeps a parent's child widgets in step with what is rendered between begin() and end(), reusing
 * a widget when its id and type recur. During a render, find_rendered() moves kept children from
 * `children_` to `rendered_`, and adopt() adds new ones there. What is left in `children_` at
 * end() was not named again and is released, and `rendered_` takes its place.
 */
#include "ov_ui/element_scope.h"

#include <QBoxLayout>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "element_data.h"

namespace ov_ui {

struct ElementScope::Child {
  std::string id;
  const std::type_info* type;
  QPointer<QWidget> widget;
};

namespace {

[[noreturn]] void outside_render(const char* what) {
  std::fprintf(stderr, "orvelune: ui: ElementScope::%s outside begin() … end()\n", what);
  std::abort();
}

}  // namespace

ElementScope::ElementScope(QWidget* parent, QBoxLayout* layout) : parent_(parent), layout_(layout) {}

// Both lists are released because the scope may be destroyed in the middle of a render, when its
// children are split between them.
ElementScope::~ElementScope() {
  for (auto& child : children_) release(child);
  for (auto& child : rendered_) release(child);
}

void ElementScope::begin() {
  if (rendering_) outside_render("begin");
  rendering_ = true;
  rendered_.clear();
  for (auto& [id, state] : states_) state.rendered = false;
}

void ElementScope::end() {
  if (!rendering_) outside_render("end");
  rendering_ = false;
  for (auto& child : children_) release(child);
  children_ = std::move(rendered_);
  rendered_.clear();
  std::erase_if(states_, [](const auto& entry) { return !entry.second.rendered; });
  if (layout_) {
    int index = 0;
    for (auto& child : children_) {
      // Puts the children in the layout's first places in render order. With A, B, C before and C,
      // A now, B is already gone, C moves from 1 to 0, and A is then found at 1 and left alone.
      if (layout_->indexOf(child.widget) != index) {
        layout_->removeWidget(child.widget);
        layout_->insertWidget(index, child.widget);
      }
      ++index;
    }
  }
}

// Null means that nothing usable has this id, and a new widget may be given to adopt().
QWidget* ElementScope::find_rendered(std::string_view id, const std::type_info& type) {
  if (!rendering_) outside_render("child");
  const auto same_id = [&](const Child& child) { return child.id == id; };
  // Named twice in one render: the same child.
  if (auto again = std::find_if(rendered_.begin(), rendered_.end(), same_id); again != rendered_.end()) {
    if (again->widget && *again->type == type) return again->widget;
    release(*again);
    rendered_.erase(again);
    return nullptr;
  }
  auto kept = std::find_if(children_.begin(), children_.end(), same_id);
  if (kept == children_.end()) return nullptr;
  Child child = std::move(*kept);
  children_.erase(kept);
  // An id that returns with another type, or whose widget was destroyed elsewhere, cannot be
  // reused; the old child is released before its successor is made.
  if (!child.widget || *child.type != type) {
    release(child);
    return nullptr;
  }
  mark_rendered(*child.widget);
  rendered_.push_back(std::move(child));
  return rendered_.back().widget;
}

void ElementScope::adopt(std::string_view id, const std::type_info& type, QWidget* widget) {
  widget->setParent(parent_);
  widget->setObjectName(QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size())));
  if (layout_) layout_->addWidget(widget);
  widget->show();
  mark_rendered(*widget);
  rendered_.push_back(Child{std::string(id), &type, widget});
}

// Clearing the pointer first makes a second release do nothing. The widget is hidden at once but
// deleted later, so a child may be released from within its own event handler.
void ElementScope::release(Child& child) {
  QWidget* widget = child.widget;
  child.widget = nullptr;
  if (!widget) return;
  widget->hide();
  if (layout_) layout_->removeWidget(widget);
  widget->deleteLater();
}

QWidget* ElementScope::find(std::string_view id) const {
  // During a render the children already named are searched first; those still waiting in
  // `children_` are found too.
  for (const auto* list : {&rendered_, &children_})
    for (const auto& child : *list)
      if (child.id == id) return child.widget;
  return nullptr;
}

std::vector<std::string> ElementScope::ids() const {
  std::vector<std::string> ids;
  for (const auto& child : children_) ids.push_back(child.id);
  return ids;
}

}  // namespace ov_ui
