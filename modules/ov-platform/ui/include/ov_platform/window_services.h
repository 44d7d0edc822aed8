// Small window services of the application.
#pragma once

class QWidget;

namespace ov_platform {

// Removes the window's frame (the picture-only window), keeping it shown,
// active and focused as it was; a frameless window is left alone.
void make_borderless(QWidget* window);

// Logical pixels; 0 when no screen is attached.
double primary_screen_height();

}  // namespace ov_platform
