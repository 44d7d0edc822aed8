/*
 * Keeps one lazily made record per widget in a table keyed by the widget's address; element_data()
 * creates it, find_element_data() only looks.
 */
#include "element_data.h"

#include <QObject>
#include <QWidget>
#include <memory>
#include <unordered_map>

namespace ov_ui {
namespace {

std::unordered_map<const QWidget*, std::unique_ptr<ElementData>>& element_table() {
  static std::unordered_map<const QWidget*, std::unique_ptr<ElementData>> table;
  return table;
}

}  // namespace

ElementData& element_data(QWidget& widget) {
  auto& slot = element_table()[&widget];
  if (!slot) {
    slot = std::make_unique<ElementData>();
    // Without this, a new widget at the same address would inherit the old record. The handler
    // uses the pointer only as a key.
    QObject::connect(&widget, &QObject::destroyed, [key = &widget] { element_table().erase(key); });
  }
  return *slot;
}

ElementData* find_element_data(const QWidget& widget) {
  auto found = element_table().find(&widget);
  return found == element_table().end() ? nullptr : found->second.get();
}

void mark_rendered(QWidget& widget) { element_data(widget).rendered_anew = true; }

}  // namespace ov_ui
