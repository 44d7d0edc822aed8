// Containers whose children are rendered by element id: a row, a column and
// a printed box holding a column.
#pragma once

#include <QBoxLayout>
#include <QWidget>

#include "ov_ui/deck/surfaces.h"
#include "ov_ui/element_scope.h"

namespace ov_views::shell::session_ui::detail {

class ScopedRow final : public QWidget {
 public:
  explicit ScopedRow(int spacing = 10) : layout_(new QHBoxLayout(this)), scope_(this, layout_) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(spacing);
  }
  ov_ui::ElementScope& scope() { return scope_; }
  QHBoxLayout& layout() { return *layout_; }

 private:
  QHBoxLayout* layout_;
  ov_ui::ElementScope scope_;
};

class ScopedBox final : public QWidget {
 public:
  ScopedBox()
      : box_(new ov_ui::deck::surfaces::PrintedBox({}, this)), column_(new QVBoxLayout(box_)), scope_(box_, column_) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(box_);
    // The box keeps room for its title above its content.
    column_->setContentsMargins(2, 0, 2, 0);
    column_->setSpacing(6);
  }
  ov_ui::deck::surfaces::PrintedBox& box() { return *box_; }
  ov_ui::ElementScope& scope() { return scope_; }
  QVBoxLayout& column() { return *column_; }

 private:
  ov_ui::deck::surfaces::PrintedBox* box_;
  QVBoxLayout* column_;
  ov_ui::ElementScope scope_;
};

}  // namespace ov_views::shell::session_ui::detail
