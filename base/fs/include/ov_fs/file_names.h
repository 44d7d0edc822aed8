// What a written file's name lets it hold: the extension names the kind of
// file, and a file written under a name that says otherwise would be opened
// as what it is not. Every writer of stills and movies asks here, so that a
// name is refused in the same words wherever it was typed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ov_fs {

enum class NamedFile {
  Unnamed,    // no extension: nothing is promised
  QuickTime,  // .mov, .qt
  MPEG4,      // .mp4, .m4v
  PNG,        // .png
  Other,
};

NamedFile named_file(const std::filesystem::path& destination);

// Why `destination` cannot hold a movie in the MPEG-4 container (`mpeg4`)
// or in the QuickTime one, or a 16-bit PNG still; none when it can. A
// QuickTime name takes either container: both are read as QuickTime movies.
std::optional<std::string> movie_name_problem(const std::filesystem::path& destination, bool mpeg4);
std::optional<std::string> still_name_problem(const std::filesystem::path& destination);

// Why `destination` cannot hold a live recording, which is always ProRes in
// QuickTime: no other codec is offered, so none is suggested.
std::optional<std::string> recording_name_problem(const std::filesystem::path& destination);

}  // namespace ov_fs
