#include "ov_ui/window.h"

#include "key_filter.h"

namespace ov_ui {
namespace {

constexpr const char* kAdoptedProperty = "ovWindow";

}  // namespace

void adopt_window(QWidget* window) {
  if (!window || is_adopted(window)) return;
  window->setProperty(kAdoptedProperty, true);
  install_key_filter();
}

bool is_adopted(const QWidget* window) { return window && window->property(kAdoptedProperty).toBool(); }

}  // namespace ov_ui
