// Small movies made for the tests with the ffmpeg command, cached for the
// whole test run under a name that changes with the recipe.
#pragma once

#include <filesystem>
#include <string>

#include "orvelune/media/pixel_buffer.h"

namespace orvelune::media::test {

std::filesystem::path scratchFolder();

// Runs `ffmpeg … <args> <output>` once and returns the output's path.
std::filesystem::path makeClip(const std::string& name, const std::string& args, const std::string& extension);

// 64 × 48 at 25 fps, lossless, tagged Rec. 709: frame n has luma 16 + n
// everywhere, so the frame shown can be read back from the picture.
std::filesystem::path countingClip(double seconds);
int frameIndexOf(const PixelBuffer& picture);  // -1 when the picture is not x420

// 64 × 48 with the top-left quarter bright, its track turned by `rotate`
// degrees of the muxer's rotate tag (270 gives the matrix 0, 1, -1, 0).
std::filesystem::path cornerClip(int rotate);
bool brightAt(const PixelBuffer& picture, int x, int y);

std::filesystem::path soundOnlyClip();
std::filesystem::path subtitleOnlyClip();
std::filesystem::path hdrClip();

// Writes `bytes` to a new file in the scratch folder.
std::filesystem::path writeFile(const std::string& name, const std::string& bytes);
// The first `fraction` of `source`'s bytes.
std::filesystem::path truncatedCopy(const std::filesystem::path& source, double fraction, const std::string& name);

}  // namespace orvelune::media::test
