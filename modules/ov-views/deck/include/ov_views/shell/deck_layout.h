// The deck's layout rules that depend only on numbers and texts: how wide the
// library sidebar and the right column are for a window width, the stored
// widths' fallbacks, the source title over the picture and the mode word
// under it.
#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace ov_prefs {
class PrefValue;
}

namespace ov_views::shell {

// The centre column keeps at least this much of the window: the picture a
// useful size, and the transport under it its keys, the time, a scrub bar
// and the end clock. The side columns give way before it; beside the compact
// panel in the smallest window the library narrows a little.
inline constexpr double kCentreReserve = 532;
inline constexpr double kDefaultLibraryWidth = 236;
inline constexpr double kMinLibraryWidth = 200;
inline constexpr double kDefaultInspectorWidth = 460;
inline constexpr double kMinInspectorWidth = 400;
inline constexpr double kMaxInspectorWidth = 680;
inline constexpr double kSimplePanelWidth = 332;

// Opens files dropped on the picture's bezel, in the order they were
// dropped.
using DropHandler = std::function<void(const std::vector<std::filesystem::path>& paths)>;

// The stored libraryWidth when it is a finite Double (at single precision,
// as the sidebar keeps it), else the default. Null: nothing stored.
double library_width(const ov_prefs::PrefValue* stored);
// The right column: the compact panel's fixed width in the simple mode, else
// the stored inspectorWidth clamped when it is a finite Double, else the
// default.
double inspector_width(const ov_prefs::PrefValue* stored, bool simple);

struct SideWidths {
  double library = 0;    // 0: the sidebar is not shown
  double inspector = 0;  // 0: the library stands in the right column's place
  bool operator==(const SideWidths&) const = default;
};

// The two side columns for a window `viewport_width` wide, from the widths
// the user chose: the right column gives way down to its minimum first, then
// the library down to its own, and when even that leaves the centre column
// too narrow one of them goes: the library, unless the user asked for it
// there (`library_over_inspector`), in which case the right column goes.
SideWidths side_widths(double viewport_width, bool library_shown, double library, double inspector,
                       bool library_over_inspector = false);

// Whether the library and the right column both fit beside the centre column.
bool side_columns_fit(double viewport_width, double library, double inspector);

// The loaded file's name in capitals; "NO INPUT" without a file or when the
// path ends in no name ("/", "..").
QString source_title(const std::optional<std::filesystem::path>& media_path);

// The word under the picture: what the preview shows of the input.
QString mode_word(bool has_input, bool shows_original, bool split_on);

}  // namespace ov_views::shell
