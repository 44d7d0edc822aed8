/*
 * Judges a destination by its extension alone, never opening it, and words the complaint when that
 * extension can't hold what is to be written. named_file sorts the name into a kind; the three
 * checks branch on that kind and return nullopt when the name will do.
 */
#include "ov_fs/file_names.h"

#include <algorithm>
#include <cctype>

namespace ov_fs {

namespace {

std::string lowered(std::string text) {
  // std::tolower is undefined for negative values other than EOF, so each byte goes in as an
  // unsigned char.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

// "A .png file": the extension as given, so that a hidden work file's name
// never shows.
std::string file_of(const std::filesystem::path& destination) {
  return "A " + destination.filename().extension().string() + " file";
}

}  // namespace

NamedFile named_file(const std::filesystem::path& destination) {
  // A leading dot starts a hidden name, not an extension.
  const std::string extension = lowered(destination.filename().extension().string());
  if (extension.empty()) return NamedFile::Unnamed;
  if (extension == ".mov" || extension == ".qt") return NamedFile::QuickTime;
  if (extension == ".mp4" || extension == ".m4v") return NamedFile::MPEG4;
  if (extension == ".png") return NamedFile::PNG;
  // A name ending in a bare dot lands here too: its extension is ".", not empty.
  return NamedFile::Other;
}

std::optional<std::string> movie_name_problem(const std::filesystem::path& destination, bool mpeg4) {
  switch (named_file(destination)) {
    case NamedFile::Unnamed:
    case NamedFile::QuickTime: return std::nullopt;
    case NamedFile::MPEG4:
      if (mpeg4) return std::nullopt;
      return file_of(destination) + " can't hold ProRes: name it .mov, or choose H.264 or HEVC.";
    case NamedFile::PNG:
    case NamedFile::Other: break;
  }
  return file_of(destination) + " can't hold a movie: name it " + (mpeg4 ? ".mp4 or .mov." : ".mov.");
}

std::optional<std::string> still_name_problem(const std::filesystem::path& destination) {
  const NamedFile named = named_file(destination);
  if (named == NamedFile::Unnamed || named == NamedFile::PNG) return std::nullopt;
  return file_of(destination) + " can't hold a still picture: name it .png.";
}

std::optional<std::string> recording_name_problem(const std::filesystem::path& destination) {
  // Answered before movie_name_problem gets the name, as its own .mp4 text also suggests H.264 or
  // HEVC.
  if (named_file(destination) == NamedFile::MPEG4) return file_of(destination) + " can't hold ProRes: name it .mov.";
  return movie_name_problem(destination, false);
}

}  // namespace ov_fs
