// A row or a column whose children are rendered by element id: the
// containers the Setup window and its pages are built from. A render names
// its children between begin() and end(); what it no longer names goes.
#pragma once

#include <QMargins>
#include <QWidget>
#include <string_view>
#include <utility>

#include "ov_ui/element_scope.h"

class QBoxLayout;

namespace ov_views::shell::setup::kit {

class Stack : public QWidget {
 public:
  struct Props {
    bool row = false;
    int gap = 0;
    QMargins margins{};
    // Where children sit across the stack unless placed otherwise; none
    // stretches them across.
    Qt::Alignment cross{};
  };

  explicit Stack(QWidget* parent = nullptr);
  explicit Stack(Props props, QWidget* parent = nullptr);
  ~Stack() override;

  void set(Props props);
  void begin() { scope_.begin(); }
  void end() { scope_.end(); }

  // The child under `id`, placed with the stack's cross alignment.
  template <class T, class... Args>
  T& child(std::string_view id, Args&&... args) {
    T& made = scope_.child<T>(id, std::forward<Args>(args)...);
    place(made, props_.cross, 0);
    return made;
  }
  // Overrides the alignment and stretch of a child rendered this time.
  void place(QWidget& child, Qt::Alignment alignment, int stretch);
  // An empty child that takes the room left along the stack.
  void spacer(std::string_view id);

  ov_ui::ElementScope& scope() { return scope_; }
  QBoxLayout& box() { return *layout_; }

 private:
  Props props_;
  QBoxLayout* layout_;
  ov_ui::ElementScope scope_;
};

}  // namespace ov_views::shell::setup::kit
