// The caption of a monitor channel ("CH 07" over the channel's name) in
// phosphor green with a one-pixel drop shadow, for the application's own
// drawing.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "orvelune/idle/idle_card.h"

namespace orvelune::idle {

// The caption as RGBA bytes, sized to fit both lines. `name` is UTF-8 and
// drawn in capitals. Empty when no bitmap could be made.
std::shared_ptr<const RgbaImage> channelRaster(std::uint32_t channel, std::string_view name);

}  // namespace orvelune::idle
