// What the runtime keeps per widget: its part in key dispatch, its tab
// order and its accessibility description. Made on first use, dropped with
// the widget.
#pragma once

class QWidget;

namespace ov_ui {

struct ElementData {
  // Set when a scope renders the widget; the next accessibility description
  // applied to it starts from a clear node, as an element built anew would.
  bool rendered_anew = false;
};

ElementData& element_data(QWidget& widget);
ElementData* find_element_data(const QWidget& widget);
void mark_rendered(QWidget& widget);

}  // namespace ov_ui
