#include "ov_ui/window.h"

#include "key_filter.h"

namespace ov_ui {
namespace {

constexpr const char* kAdoptedProperty = "ovWindow";

}  // namespace

void adopt_window(QWidget* window) {
  if (!window || is_adopted(window)) return;
  window->setProperty(kAdoptedProperty, true);
  // Tips show over a window that is not the active one, as the desktop's own
  // do: the toolkit's default keeps them from a window that lost the
  // keyboard to the pointer leaving it, and they never came back.
  window->setAttribute(Qt::WA_AlwaysShowToolTips);
  install_key_filter();
}

bool is_adopted(const QWidget* window) { return window && window->property(kAdoptedProperty).toBool(); }

}  // namespace ov_ui
