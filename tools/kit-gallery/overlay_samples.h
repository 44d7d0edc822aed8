// Pictures of the overlays, each opened in a small window of its own (an
// overlay floats above its window, not inside a row of the gallery).
#pragma once

#include <functional>

class QLabel;
class QWidget;

namespace ov_ui {
class ElementScope;
}

namespace ov_gallery {

// A faceplate window `width` × `height` in which `render` shows controls or
// opens an overlay, as a picture.
QLabel* snapshot(int width, int height, const std::function<void(ov_ui::ElementScope&)>& render);

QWidget* context_menu_sample();
QWidget* popover_sample();

}  // namespace ov_gallery
