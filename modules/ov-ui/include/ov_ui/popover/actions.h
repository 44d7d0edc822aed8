// The popover's dismiss command: escape in the key context "OvPopover".
#pragma once

#include <string_view>

#include "ov_ui/keys/action.h"

namespace ov_ui::popover {

struct DismissPopover : UnitAction<DismissPopover> {
  static constexpr std::string_view kName = "ov_popover::DismissPopover";
};

}  // namespace ov_ui::popover
