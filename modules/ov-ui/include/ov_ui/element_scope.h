// The keyed reconciler. A view renders its children by element id: between
// begin() and end() it names each child it shows; a child named before is
// reused with everything it holds, a new id makes a new child, and a child
// that a render does not name is released at that render's end(). So
// whatever a child keeps lives exactly as long as its id is rendered.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

class QBoxLayout;
class QWidget;

namespace ov_ui {

class ElementScope {
 public:
  // Children become children of `parent`. With a layout, the scope keeps its
  // children first in it, in render order.
  explicit ElementScope(QWidget* parent, QBoxLayout* layout = nullptr);
  ~ElementScope();
  ElementScope(const ElementScope&) = delete;
  ElementScope& operator=(const ElementScope&) = delete;

  void begin();
  // Releases what this render did not name. Released widgets are hidden at
  // once and deleted when control returns to the event loop.
  void end();

  // The child widget with this id, made with `args` when the id is new or
  // was last rendered as another type. The element id becomes its
  // objectName.
  template <class T, class... Args>
  T& child(std::string_view id, Args&&... args) {
    if (QWidget* kept = find_rendered(id, typeid(T))) return *static_cast<T*>(kept);
    T* made = new T(std::forward<Args>(args)...);
    adopt(id, typeid(T), made);
    return *made;
  }

  // Keyed state without a widget, made by `make()` when the id is new.
  template <class S, class Make>
  std::shared_ptr<S> state(std::string_view id, Make&& make) {
    auto& slot = states_[std::string(id)];
    if (!slot.value || *slot.type != typeid(S)) {
      slot.value = std::shared_ptr<S>(std::forward<Make>(make)());
      slot.type = &typeid(S);
    }
    slot.rendered = true;
    return std::static_pointer_cast<S>(slot.value);
  }
  template <class S>
  std::shared_ptr<S> state(std::string_view id) {
    return state<S>(id, [] { return std::make_shared<S>(); });
  }

  // The child last rendered under `id`, or null.
  QWidget* find(std::string_view id) const;
  // The ids of the current children, in the order of the last render.
  std::vector<std::string> ids() const;

 private:
  struct Child;
  struct State {
    std::shared_ptr<void> value;
    const std::type_info* type = nullptr;
    bool rendered = false;
  };

  QWidget* find_rendered(std::string_view id, const std::type_info& type);
  void adopt(std::string_view id, const std::type_info& type, QWidget* widget);
  void release(Child& child);

  QWidget* parent_;
  QBoxLayout* layout_;
  std::vector<Child> children_;  // as of the last render, in its order
  std::vector<Child> rendered_;  // named so far in this render
  std::unordered_map<std::string, State> states_;
  bool rendering_ = false;
};

}  // namespace ov_ui
