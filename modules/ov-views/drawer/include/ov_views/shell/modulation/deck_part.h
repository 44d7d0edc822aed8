// The drawer as the deck takes it: its face for the bottom strip and the
// panel the detached panel window shows.
#pragma once

#include "ov_views/shell/deck_parts.h"

namespace ov_views::shell::modulation {

DrawerPartFactory deck_part();

}  // namespace ov_views::shell::modulation
