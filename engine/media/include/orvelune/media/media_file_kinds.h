// What kind of media a file is, as far as its name and its first bytes tell.
// A file is taken for a movie by its extension alone; a picture can also be
// recognised by its signature, whatever it is called.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace orvelune::media {

// The extension names audiovisual content: movies and sound files.
bool namesMovieType(const std::filesystem::path& file);
// The extension names a picture format.
bool namesImageType(const std::filesystem::path& file);

// The still picture format of the file's signature, as the name of the
// picture reader that reads it ("png", "jpeg" …); none when the first bytes
// are no picture format we read.
std::optional<std::string> sniffImageFormat(const std::filesystem::path& file);

}  // namespace orvelune::media
