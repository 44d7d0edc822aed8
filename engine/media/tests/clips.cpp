/*
 * Builds the test movies with ffmpeg and reads known values back from decoded pictures. Clips are
 * cached in a scratch folder under a name with a hash of their arguments, so a changed recipe gets
 * a new file and an unchanged one is reused. The patterns are lossless and tagged Rec. 709 video
 * range, which lets frameIndexOf and brightAt check decoded luma against the exact values drawn.
 */
#include "clips.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

namespace orvelune::media::test {

std::filesystem::path scratchFolder() {
  const char* root = std::getenv("ORVELUNE_TEST_TMP");
  std::filesystem::path folder =
      std::filesystem::path(root != nullptr && *root != '\0' ? root : std::filesystem::temp_directory_path()) /
      "media-clips";
  std::filesystem::create_directories(folder);
  return folder;
}

// `args` goes through the shell as it stands, so callers must quote paths and filter expressions
// themselves.
std::filesystem::path makeClip(const std::string& name, const std::string& args, const std::string& extension) {
  std::ostringstream key;
  key << std::hex << std::hash<std::string>{}(args);
  const std::filesystem::path path = scratchFolder() / (name + "-" + key.str() + extension);
  if (std::filesystem::exists(path)) return path;
  // Tests of one run make clips in parallel: each writes its own file and the
  // rename publishes it whole.
  const std::filesystem::path temporary =
      scratchFolder() / (name + "-" + key.str() + ".part" + std::to_string(::getpid()) + extension);
  const std::string command =
      "ffmpeg -nostdin -hide_banner -loglevel error -y " + args + " '" + temporary.string() + "'";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("ffmpeg failed: " + command);
  std::filesystem::rename(temporary, path);
  return path;
}

namespace {
// Starts with a space because it is appended straight to other arguments.
const std::string kLossless709 =
    " -c:v libx264 -qp 0 -pix_fmt yuv420p -colorspace bt709 -color_primaries bt709 -color_trc bt709"
    " -color_range tv";
}

// The name carries milliseconds, so 1.5 seconds gives counting1500. Luma 16 + N fits 8 bits for
// 240 frames, or 9.6 seconds. The option -g 12 puts a keyframe at least every 12 frames.
std::filesystem::path countingClip(double seconds) {
  return makeClip("counting" + std::to_string(int(seconds * 1000)),
                  "-f lavfi -i \"nullsrc=s=64x48:r=25:d=" + std::to_string(seconds) +
                      ",geq=lum='16+N':cb=128:cr=128\" -g 12" + kLossless709,
                  ".mp4");
}

int frameIndexOf(const PixelBuffer& picture) {
  if (picture.format() != PixelFormat::YCbCr420Video10) return -1;
  const auto* row = reinterpret_cast<const std::uint16_t*>(picture.row(0, picture.height() / 2));
  // Adding 128 rounds to the nearest 8-bit level: frame 5 has luma 21, stored as 5376, and (5376 +
  // 128) >> 8 is 21, less 16 gives 5.
  return ((row[picture.width() / 2] + 128) >> 8) - 16;
}

std::filesystem::path cornerClip(int rotate) {
  const std::filesystem::path upright = makeClip(
      "corner",
      "-f lavfi -i \"nullsrc=s=64x48:r=25:d=1,geq=lum='if(lt(X,32)*lt(Y,24),235,16)':cb=128:cr=128\"" +
          kLossless709,
      ".mp4");
  if (rotate == 0) return upright;
  // The stream is copied, not encoded again, so the pixels stay as in the upright clip and only
  // the track's metadata asks for a turn.
  return makeClip("corner" + std::to_string(rotate),
                  "-i '" + upright.string() + "' -c copy -metadata:s:v:0 rotate=" + std::to_string(rotate), ".mp4");
}

bool brightAt(const PixelBuffer& picture, int x, int y) {
  const auto* row = reinterpret_cast<const std::uint16_t*>(picture.row(0, y));
  return (row[x] >> 8) > 128;
}

std::filesystem::path soundOnlyClip() {
  return makeClip("sound", "-f lavfi -i \"sine=frequency=440:duration=1\" -c:a aac", ".m4a");
}

// The captions file has the process id in its name, and that path is part of the arguments, so
// each process makes its own clip.
std::filesystem::path subtitleOnlyClip() {
  const std::filesystem::path subtitles =
      writeFile("captions.srt", "1\n00:00:00,000 --> 00:00:01,000\nHello\n\n");
  return makeClip("captions", "-i '" + subtitles.string() + "' -c:s srt", ".mkv");
}

// Being 10-bit and BT.2020, this clip cannot take the converter's direct copies and has to go
// through swscale.
std::filesystem::path hdrClip() {
  return makeClip("hdr",
                  "-f lavfi -i \"testsrc2=s=64x48:r=25:d=0.2\" -c:v libx264 -pix_fmt yuv420p10le"
                  " -colorspace bt2020nc -color_primaries bt2020 -color_trc smpte2084",
                  ".mp4");
}

std::filesystem::path writeFile(const std::string& name, const std::string& bytes) {
  const std::filesystem::path path = scratchFolder() / (std::to_string(::getpid()) + "-" + name);
  // The stream is a temporary, so the bytes are flushed and the file is closed before the path is
  // returned.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::filesystem::path truncatedCopy(const std::filesystem::path& source, double fraction, const std::string& name) {
  std::ifstream in(source, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Rounds down: 0.25 of 1001 bytes keeps 250. Keep the fraction within 0 to 1, as a larger one
  // would pad with zero bytes.
  bytes.resize(std::size_t(double(bytes.size()) * fraction));
  return writeFile(name, bytes);
}

}  // namespace orvelune::media::test
