// The picture the camera shows while the application sends none: colour
// bars over a dark ground, and a line telling the user how to send a
// picture. Drawn once, with FreeType and HarfBuzz.
#pragma once

#include <filesystem>

#include "media.h"

namespace orvelune::camera {

inline constexpr char kClosedCardTitle[] = "ORVELUNE IS CLOSED";
inline constexpr char kClosedCardSubtitle[] = "Open Orvelune and switch on Camera out to send a picture";

// 1920 × 1080 BGRA, premultiplied; null when it cannot be made. Without a
// usable font the texts are left out.
PixelBufferRef drawClosedCard(const std::filesystem::path& fontFile);

// The interface font: installed beside the program, else in the source tree.
std::filesystem::path cardFontFile();

}  // namespace orvelune::camera
