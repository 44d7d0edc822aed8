// The screens as the application's windows see them.
#pragma once

#include <vector>

#include "ov_views/shell/frames.h"

namespace ov_views::native {

// Every screen's frame in global coordinates (origin at the top left of the
// primary screen, y downwards), the primary screen first; a screen above it
// has a negative y. Empty off the UI thread or without screens.
std::vector<shell::Frame> display_bounds();

}  // namespace ov_views::native
