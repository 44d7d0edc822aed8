// Look JSON: one flat object of "schema" and parameter keys. The only writer
// and readers of the format; preset overlays use the same grammar.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "orvelune/look.h"
#include "orvelune/status.h"

namespace orvelune {

inline constexpr int kLookJsonVersion = 1;

// The whole look (without its global modulation) as one line of look JSON.
// Numbers are written the same whatever the process locale.
std::string toJson(const CRTParameters& look);

// Applies every parameter member of `text` on top of `look`. Keys that name no
// parameter are appended to `warnings` when it is given. On failure `look` is
// left exactly as it was.
Status overlayJson(std::string_view text, CRTParameters& look,
                   std::vector<std::string>* warnings = nullptr);

// Reads `text` onto the default look and, on success, replaces `look` with it.
Status fromJson(std::string_view text, CRTParameters& look,
                std::vector<std::string>* warnings = nullptr);

}  // namespace orvelune
