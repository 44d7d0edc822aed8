#include "ov_ui/window.h"

namespace ov_ui {
namespace {

constexpr const char* kAdoptedProperty = "ovWindow";

}  // namespace

void adopt_window(QWidget* window) {
  if (!window || is_adopted(window)) return;
  window->setProperty(kAdoptedProperty, true);
}

bool is_adopted(const QWidget* window) { return window && window->property(kAdoptedProperty).toBool(); }

}  // namespace ov_ui
