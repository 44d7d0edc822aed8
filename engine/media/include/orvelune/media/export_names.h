// What an export's file name lets it hold: the extension names the kind of
// file, and a file written under a name that says otherwise would be opened
// as what it is not.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace orvelune::media {

enum class NamedFile {
  Unnamed,    // no extension: nothing is promised
  QuickTime,  // .mov, .qt
  MPEG4,      // .mp4, .m4v
  PNG,        // .png
  Other,
};

NamedFile namedFile(const std::filesystem::path& destination);

// Why `destination` cannot hold a movie in the MPEG-4 container (`mpeg4`)
// or in the QuickTime one, or a 16-bit PNG still; none when it can. A
// QuickTime name takes either container: both are read as QuickTime movies.
std::optional<std::string> movieNameProblem(const std::filesystem::path& destination, bool mpeg4);
std::optional<std::string> stillNameProblem(const std::filesystem::path& destination);

}  // namespace orvelune::media
