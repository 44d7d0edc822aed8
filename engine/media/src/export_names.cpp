/*
 * Judges by the extension alone whether an output name suits what will be written to it.
 * namedFile() sorts the name into a kind, and the two checks turn a mismatch into a sentence for
 * the user, or return nothing when the name is fine. A name without an extension passes both.
 */
#include "orvelune/media/export_names.h"

#include <algorithm>
#include <cctype>

namespace orvelune::media {

namespace {

std::string lowered(std::string text) {
  // tolower is undefined for negative char values, hence the unsigned parameter.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

// "A .png file": the extension as given, so that a hidden work file's name
// never shows.
std::string fileOf(const std::filesystem::path& destination) {
  return "A " + destination.filename().extension().string() + " file";
}

}  // namespace

// "Clip.MOV" is compared as ".mov" and is QuickTime; "clip." has the extension "." and is Other.
NamedFile namedFile(const std::filesystem::path& destination) {
  // A leading dot starts a hidden name, not an extension.
  const std::string extension = lowered(destination.filename().extension().string());
  if (extension.empty()) return NamedFile::Unnamed;
  if (extension == ".mov" || extension == ".qt") return NamedFile::QuickTime;
  if (extension == ".mp4" || extension == ".m4v") return NamedFile::MPEG4;
  if (extension == ".png") return NamedFile::PNG;
  return NamedFile::Other;
}

// QuickTime names pass whatever mpeg4 says; "take.mp4" passes only when it is true.
std::optional<std::string> movieNameProblem(const std::filesystem::path& destination, bool mpeg4) {
  switch (namedFile(destination)) {
    case NamedFile::Unnamed:
    case NamedFile::QuickTime: return std::nullopt;
    case NamedFile::MPEG4:
      if (mpeg4) return std::nullopt;
      return fileOf(destination) + " can't hold ProRes: name it .mov, or choose H.264 or HEVC.";
    case NamedFile::PNG:
    case NamedFile::Other: break;
  }
  return fileOf(destination) + " can't hold a movie: name it " + (mpeg4 ? ".mp4 or .mov." : ".mov.");
}

std::optional<std::string> stillNameProblem(const std::filesystem::path& destination) {
  const NamedFile named = namedFile(destination);
  if (named == NamedFile::Unnamed || named == NamedFile::PNG) return std::nullopt;
  return fileOf(destination) + " can't hold a still picture: name it .png.";
}

}  // namespace orvelune::media
