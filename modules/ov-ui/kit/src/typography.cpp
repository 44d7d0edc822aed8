/*
 * Finds the folder of the deck fonts, loads the listed files into Qt, and turns a DeckFont into a
 * QFont sized in points. register_fonts() gets its folder from deck_fonts_folder(); both keep
 * their first result in a function static, so later calls repeat neither the search nor the
 * loading. The finish is process-wide state in one Global<Theme>, which set_finish() writes,
 * current() reads and observe() listens to.
 */
#include "ov_ui/deck/typography.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QWidget>
#include <cmath>
#include <optional>
#include <system_error>

#include "ov_ui/global.h"

namespace ov_ui::deck {
namespace {

std::filesystem::path program_folder() {
  std::error_code error;
  // The error_code overload makes an unreadable link yield an empty path instead of an exception.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program.parent_path();
}

Global<Theme>& theme_global() {
  static Global<Theme> global("ov_ui::deck::Theme");
  return global;
}

// A string_view need not end in a null, so the length goes along with the pointer.
QString family_name(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// Qt turns point sizes into pixels at the primary screen's logical DPI,
// rounded as its font database does.
double pixels_to_points(double pixels) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen, or with a DPI of zero, 96 stands in and keeps the division defined: 16
  // pixels become 12 points.
  const double dpi = screen ? std::round(screen->logicalDotsPerInchY()) : 96;
  return pixels * 72 / (dpi > 0 ? dpi : 96);
}

}  // namespace

std::filesystem::path deck_fonts_folder() {
  static const std::filesystem::path found = [] {
    const std::filesystem::path candidates[] = {
        program_folder() / ".." / "share" / "orvelune" / "Fonts",
        std::filesystem::path(ORVELUNE_RESOURCE_DIR) / "Fonts",
    };
    // The first folder that holds the first listed font wins. The other files are not looked for
    // here; a missing one shows up when register_fonts() loads it.
    for (const std::filesystem::path& candidate : candidates) {
      std::error_code error;
      if (std::filesystem::is_regular_file(candidate / DECK_FONT_INSTANCES[0].file, error))
        return candidate.lexically_normal();
    }
    return std::filesystem::path();
  }();
  return found;
}

ov_core::Result<void, std::string> register_fonts() {
  static const std::optional<std::string> failure = []() -> std::optional<std::string> {
    const std::filesystem::path folder = deck_fonts_folder();
    if (folder.empty()) return "no folder holds " + std::string(DECK_FONT_INSTANCES[0].file);
    std::string failed;
    for (const DeckFontInstance& entry : DECK_FONT_INSTANCES) {
      const std::filesystem::path file = folder / entry.file;
      // Qt answers -1 for a file it cannot load. The loop carries on, so the message names each
      // file that failed.
      if (QFontDatabase::addApplicationFont(QString::fromStdString(file.string())) < 0)
        failed += (failed.empty() ? "cannot load " : ", ") + file.string();
    }
    if (failed.empty()) return std::nullopt;
    return failed;
  }();
  // The failure is remembered as well: a later call returns the same message without another try.
  if (failure) return ov_core::err(*failure);
  return {};
}

// Qt substitutes another family when it does not know the name, so the fonts must be registered
// before text is drawn with this.
QFont DeckFont::font() const {
  const DeckFontInstance& chosen = instance();
  QFont font(family_name(chosen.name));
  font.setFamilies({family_name(chosen.name)});
  font.setWeight(QFont::Weight(chosen.weight));
  font.setStyle(QFont::StyleNormal);
  // Deck text scales its lines freely; hinting would snap them to pixels.
  font.setHintingPreference(QFont::PreferNoHinting);
  // Qt rejects point sizes of zero or less, so such a size leaves the QFont default.
  if (size > 0) font.setPointSizeF(pixels_to_points(size));
  return font;
}

void deck_font(QWidget& widget, const DeckFont& font) { widget.setFont(font.font()); }

void Theme::set_finish(Finish finish) {
  auto& global = theme_global();
  // Setting the installed finish again stops here. The first call does install its finish, even
  // Silver, which current() already reports while nothing is installed.
  if (const Theme* installed = global.try_get(); installed && installed->finish == finish) return;
  global.set(Theme{finish});
}

Finish Theme::current() {
  const Theme* installed = theme_global().try_get();
  return installed ? installed->finish : Finish::Silver;
}

Subscription Theme::observe(std::function<void()> observer) { return theme_global().observe(std::move(observer)); }

}  // namespace ov_ui::deck
