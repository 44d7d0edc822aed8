// The deck typeface: twelve static instances of Archivo, and the request
// (size, weight, width, tabular figures) that widgets make instead of naming a
// family. Plain data, no Qt: readable from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QFont;

namespace ov_ui::deck {

struct DeckFontInstance {
  // The family under which the face is registered.
  std::string_view name;
  // The file in the fonts folder (app/Resources/Fonts).
  std::string_view file;
  std::uint16_t width;   // percent of normal
  std::uint16_t weight;  // 100–900
};

// The order is the tie-break order of the weight search.
inline constexpr std::array<DeckFontInstance, 12> DECK_FONT_INSTANCES{{
    {"Archivo W100 400", "Archivo-W100-400.ttf", 100, 400},
    {"Archivo W100 500", "Archivo-W100-500.ttf", 100, 500},
    {"Archivo W100 600", "Archivo-W100-600.ttf", 100, 600},
    {"Archivo W100 650", "Archivo-W100-650.ttf", 100, 650},
    {"Archivo W115 600", "Archivo-W115-600.ttf", 115, 600},
    {"Archivo W115 650", "Archivo-W115-650.ttf", 115, 650},
    {"Archivo W115 800", "Archivo-W115-800.ttf", 115, 800},
    {"Archivo W112 850", "Archivo-W112-850.ttf", 112, 850},
    {"Archivo W70 500", "Archivo-W70-500.ttf", 70, 500},
    {"Archivo W70 600", "Archivo-W70-600.ttf", 70, 600},
    {"Archivo W70 650", "Archivo-W70-650.ttf", 70, 650},
    {"Archivo W70 700", "Archivo-W70-700.ttf", 70, 700},
}};

using FontFeatures = std::vector<std::pair<std::string, std::uint32_t>>;

struct DeckFont {
  float size = 10.5f;  // px
  std::uint16_t weight = 400;
  std::uint16_t width = 100;
  // Figures of one advance, for numbers that change.
  bool tabular = false;

  // The nearest embedded instance: the nearest width first (ties to the
  // earlier of 100, 115, 112, 70), then the nearest weight of that width
  // (ties to the lighter).
  const DeckFontInstance& instance() const;
  // "tnum" = 1 when tabular, else nothing. Qt 6.4 cannot apply features, so
  // deck text gives the digits their common advance itself.
  FontFeatures features() const;
  // The registered family of the instance at the instance's weight (not the
  // requested one), normal style, no fallback families, at `size` px.
  QFont font() const;

  bool operator==(const DeckFont&) const = default;
};

// Line height of deck text at `size` px.
inline float deck_line_height(float size) { return size * 1.088f; }

// The deck's finish, chosen by the Appearance setting.
enum class Finish : std::uint8_t { Silver = 0, Black = 1 };

}  // namespace ov_ui::deck
