// A container that renders its children by element id into a box layout.
#pragma once

#include <QBoxLayout>
#include <QWidget>

#include "ov_ui/element_scope.h"

namespace ov_views::shell::modulation {

class Box final : public QWidget {
 public:
  explicit Box(QBoxLayout::Direction direction, int spacing = 0, QMargins margins = {}, QWidget* parent = nullptr)
      : QWidget(parent), layout_(new QBoxLayout(direction, this)), scope_(this, layout_) {
    layout_->setSpacing(spacing);
    layout_->setContentsMargins(margins);
  }
  QBoxLayout& layout() { return *layout_; }
  ov_ui::ElementScope& scope() { return scope_; }

 private:
  QBoxLayout* layout_;
  ov_ui::ElementScope scope_;
};

}  // namespace ov_views::shell::modulation
