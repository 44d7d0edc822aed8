/*
 * Turns stored preferences and the viewport's width into column widths, and the state of the
 * picture into its title and mode word. Stored widths that are missing or not finite fall back to
 * defaults. side_widths then decides whether both side columns fit beside the centre's reserve or
 * one must go, and side_columns_fit asks that same function, so the two can't disagree. Nothing
 * here keeps state.
 */
#include "ov_views/shell/deck_layout.h"

#include <algorithm>
#include <cmath>

#include "ov_prefs/value.h"

namespace ov_views::shell {

double library_width(const ov_prefs::PrefValue* stored) {
  const double* width = stored != nullptr ? stored->get_if<double>() : nullptr;
  if (width == nullptr || !std::isfinite(*width)) return kDefaultLibraryWidth;
  // Rounded to single precision, so a stored 300.1 comes back as about 300.100006. Unlike the
  // inspector's, this width isn't clamped.
  return double(float(*width));
}

double inspector_width(const ov_prefs::PrefValue* stored, bool simple) {
  // The simple panel has a fixed width and ignores the stored one.
  if (simple) return kSimplePanelWidth;
  const double* width = stored != nullptr ? stored->get_if<double>() : nullptr;
  if (width == nullptr || !std::isfinite(*width)) return kDefaultInspectorWidth;
  return std::clamp(*width, kMinInspectorWidth, kMaxInspectorWidth);
}

SideWidths side_widths(double viewport_width, bool library_shown, double library, double inspector,
                       bool library_over_inspector) {
  const double wanted_library = library_shown ? library : 0;
  const double available = viewport_width - kCentreReserve;
  // An inspector asked to be narrower than the minimum keeps its own width as the floor, so it is
  // never widened.
  const double inspector_floor = std::min(inspector, kMinInspectorWidth);
  // Only one side column: only the one gap beside it is kept.
  const auto without_library = [&] {
    return SideWidths{0, std::min(inspector, std::max(std::max(available - 8, 0.0), inspector_floor))};
  };
  if (wanted_library <= 0) return without_library();

  const double room = std::max(available - 16, 0.0);
  // The inspector is sized first, leaving the library its minimum, and the library takes the rest.
  // The floors can push the sum past the room, so the real total is checked below.
  const double right = std::min(inspector, std::max(room - kMinLibraryWidth, inspector_floor));
  const double left = std::min(wanted_library, std::max(room - right, kMinLibraryWidth));
  const double gaps = left > 0 ? 16 : 8;
  if (viewport_width - left - right - gaps >= kCentreReserve) return SideWidths{left, right};
  // When both can't fit, the library goes unless the caller prefers it over the inspector.
  if (!library_over_inspector) return without_library();
  const double library_floor = std::min(wanted_library, kMinLibraryWidth);
  return SideWidths{std::min(wanted_library, std::max(std::max(available - 8, 0.0), library_floor)), 0};
}

bool side_columns_fit(double viewport_width, double library, double inspector) {
  // A library width of zero or less also gives false.
  return side_widths(viewport_width, true, library, inspector).library > 0;
}

QString source_title(const std::optional<std::filesystem::path>& media_path) {
  const QString none = QStringLiteral("NO INPUT");
  if (!media_path) return none;
  // The last name the path walks to; "." steps stay where they are and a
  // trailing separator names nothing.
  std::optional<std::filesystem::path> last;
  // "/clips/tape.mov/" walks to "/", "clips", "tape.mov" and an empty part, so the title is
  // "TAPE.MOV". A path ending in ".." or at the root counts as no input.
  for (const auto& part : *media_path) {
    if (part.empty() || part == ".") continue;
    last = part;
  }
  if (!last || *last == ".." || *last == "/") return none;
  return QString::fromUtf8(last->string()).toUpper();
}

QString mode_word(bool has_input, bool shows_original, bool split_on) {
  // The order is the priority: no input hides the rest, and the held original hides the split.
  if (!has_input) return QStringLiteral("NO INPUT");
  if (shows_original) return QStringLiteral("ORIGINAL · HOLD O");
  if (split_on) return QStringLiteral("A/B SPLIT");
  return QStringLiteral("PROCESSED");
}

}  // namespace ov_views::shell
