// Pictures of the overlays, each opened in a small window of its own (an
// overlay floats above its window, not inside a row of the gallery).
#pragma once

class QWidget;

namespace ov_gallery {

QWidget* context_menu_sample();
QWidget* popover_sample();

}  // namespace ov_gallery
