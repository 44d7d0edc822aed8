// The output documents and the checks of an output configuration.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "orvelune/live/display_screens.h"

namespace orvelune::preview {
class OVLPreviewRenderer;
}

namespace orvelune::capi {

// A display identifier written as unsigned decimal text, white space allowed
// around it; none for anything else or a value past 32 bits.
std::optional<std::uint32_t> parseDisplayID(std::string_view text);

nlohmann::json outputStateDocument(preview::OVLPreviewRenderer& renderer);
nlohmann::json outputCapabilitiesDocument(bool ndiAvailable, bool cameraAvailable);
// Frames turned from the X root window's pixels, y downwards, into points
// with the origin at the lower left of the primary screen (the one at the
// root's origin, else the first) and y upwards.
nlohmann::json screensDocument(const std::vector<live::OVLScreenInfo>& screens);

}  // namespace orvelune::capi
