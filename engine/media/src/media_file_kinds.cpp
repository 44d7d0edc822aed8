/*
 * Tells what kind of media a file is in two independent ways. The movie and image tests look only
 * at the name and never touch the disk, while sniffImageFormat() ignores the name and compares the
 * first 16 bytes with known signatures.
 */
#include "orvelune/media/media_file_kinds.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <fstream>
#include <string_view>

namespace orvelune::media {
namespace {

// Lower case and without the dot, as extensionOf() returns them. The array size must follow the
// list: too small doesn't compile, too large adds empty names.
constexpr std::array<std::string_view, 33> kMovieExtensions{
    "mov", "qt",  "mp4", "m4v",  "m4a",  "m4b", "mkv", "webm", "avi", "mpg",  "mpeg",
    "mts", "m2ts", "ts", "3gp",  "3g2",  "mxf", "flv", "wmv",  "ogv", "ogg",  "oga",
    "mp3", "wav", "aac", "flac", "aif", "aiff", "caf", "opus", "wma", "dv",   "mj2"};

constexpr std::array<std::string_view, 27> kImageExtensions{
    "png", "jpg", "jpeg", "jpe", "jfif", "gif", "webp", "tif", "tiff", "exr", "bmp", "dib", "heic", "heif",
    "avif", "tga", "psd", "qoi", "hdr", "jp2", "j2k", "ppm", "pgm", "pbm", "ico", "dpx", "svg"};

// "Clip.MOV" gives "mov"; a name without an extension, or one like ".png", gives an empty string,
// which listed() rejects.
std::string extensionOf(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, const std::string& extension) {
  return !extension.empty() && std::find(list.begin(), list.end(), extension) != list.end();
}

bool startsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

}  // namespace

bool namesMovieType(const std::filesystem::path& file) { return listed(kMovieExtensions, extensionOf(file)); }

bool namesImageType(const std::filesystem::path& file) { return listed(kImageExtensions, extensionOf(file)); }

std::optional<std::string> sniffImageFormat(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  char head[16] = {};
  in.read(head, sizeof head);
  // Covers only the bytes read, so the zeros behind a short file's content can't take part in a
  // match.
  const std::string_view bytes(head, static_cast<std::size_t>(in.gcount()));

  if (startsWith(bytes, "\x89PNG\r\n\x1a\n")) return "png";
  if (startsWith(bytes, "\xFF\xD8\xFF")) return "jpeg";
  if (startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a")) return "gif";
  // RIFF also wraps WAV and AVI, so the form name at offset 8 decides.
  if (startsWith(bytes, "RIFF") && bytes.size() >= 12 && bytes.substr(8, 4) == "WEBP") return "webp";
  // The lengths are given because these signatures contain zero bytes, where a plain literal would
  // end. The 12-byte one below would even become empty and match every file.
  if (startsWith(bytes, std::string_view("II*\0", 4)) || startsWith(bytes, std::string_view("MM\0*", 4))) {
    return "tiff";
  }
  if (startsWith(bytes, "\x76\x2f\x31\x01")) return "openexr";
  if (startsWith(bytes, "BM") && bytes.size() >= 14) return "bmp";
  if (startsWith(bytes, "8BPS")) return "psd";
  if (startsWith(bytes, "#?RADIANCE") || startsWith(bytes, "#?RGBE")) return "hdr";
  if (startsWith(bytes, std::string_view("\0\0\0\x0CjP  \r\n\x87\n", 12)) || startsWith(bytes, "\xFF\x4F\xFF\x51")) {
    return "jpeg2000";
  }
  // Still pictures of the ISO media family; movies share the box, not the
  // brands.
  if (bytes.size() >= 12 && bytes.substr(4, 4) == "ftyp") {
    // Only the major brand is compared; AVIF brands report "heif" as well.
    const std::string_view brand = bytes.substr(8, 4);
    for (const std::string_view still : {"heic", "heix", "heim", "heis", "mif1", "msf1", "avif", "avis"}) {
      if (brand == still) return "heif";
    }
  }
  return std::nullopt;
}

}  // namespace orvelune::media
