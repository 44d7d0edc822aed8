/*
 * Finds the font files and hands out sized fonts backed by shared faces. Archivo is looked up
 * among the application's files, and fontconfig supplies the fallback and the monospaced font.
 * Each lookup runs once and its result stays in a function static; opened faces stay in the map of
 * cachedFace.
 */
#include "fonts.h"

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace orvelune::idle {
namespace {

struct FontFile {
  std::filesystem::path path;
  unsigned index = 0;
};

// The file fontconfig picks for a pattern; empty when it has none.
FontFile matchFont(const std::string& pattern) {
  FontFile found;
  if (FcInit() == FcFalse) return found;
  FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
  if (wanted == nullptr) return found;
  // Both substitutions have to run before FcFontMatch: they apply the configured rules and fill in
  // the defaults that the matching relies on.
  FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
  FcDefaultSubstitute(wanted);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(nullptr, wanted, &result)) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      // The string belongs to the match, so it is copied into the path before the pattern is
      // destroyed.
      found.path = reinterpret_cast<const char*>(file);
      if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch && index >= 0) found.index = unsigned(index);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(wanted);
  return found;
}

std::filesystem::path programFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program.parent_path();
}

// Faces are made once per file and variation and kept for the process.
std::shared_ptr<const Typeface> cachedFace(const FontFile& file, std::vector<AxisValue> axes) {
  static std::mutex mutex;
  static std::map<std::pair<std::string, std::vector<std::pair<std::uint32_t, double>>>,
                  std::shared_ptr<const Typeface>>
      faces;
  std::vector<std::pair<std::uint32_t, double>> key;
  for (const AxisValue& axis : axes) key.emplace_back(axis.tag, axis.value);
  std::lock_guard lock(mutex);
  auto [entry, added] = faces.try_emplace({file.path.string() + "#" + std::to_string(file.index), key});
  if (added) entry->second = Typeface::open(file.path, file.index, axes);
  return entry->second;
}

}  // namespace

std::filesystem::path archivoFile() {
  static const std::filesystem::path found = [] {
    const std::filesystem::path candidates[] = {
        programFolder() / ".." / "share" / "orvelune" / "Fonts" / "Archivo.ttf",
        std::filesystem::path(ORVELUNE_RESOURCE_DIR) / "Fonts" / "Archivo.ttf",
    };
    for (const std::filesystem::path& candidate : candidates) {
      std::error_code error;
      if (std::filesystem::is_regular_file(candidate, error)) return candidate.lexically_normal();
    }
    return std::filesystem::path();
  }();
  return found;
}

Font archivoFont(double size, double weight, double width) {
  const std::filesystem::path file = archivoFile();
  if (!file.empty()) {
    // A file that exists but cannot be opened as a face gives null here and falls through to the
    // system fonts.
    if (auto face = cachedFace({file, 0}, {{axisTag("wght"), weight}, {axisTag("wdth"), width}})) return {face, size};
  }
  static const FontFile heavy = matchFont("sans-serif:weight=heavy:width=expanded");
  static const FontFile semibold = matchFont("sans-serif:weight=semibold:width=expanded");
  const FontFile& fallback = weight >= 800 ? heavy : semibold;
  return {fallback.path.empty() ? nullptr : cachedFace(fallback, {}), size};
}

Font monospacedFont(double size) {
  static const FontFile file = matchFont("monospace:weight=heavy");
  return {file.path.empty() ? nullptr : cachedFace(file, {}), size};
}

}  // namespace orvelune::idle
