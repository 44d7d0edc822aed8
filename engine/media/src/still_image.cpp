#include "orvelune/media/still_image.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "image_io_module.h"
#include "orvelune/log.h"
#include "orvelune/media/media_file_kinds.h"
#include "orvelune/media/pixel_buffer.h"

namespace orvelune::media {
namespace {

constexpr const char* kSizeNotSupported = "The picture's size isn't supported.";
constexpr const char* kUnreadablePicture = "The picture could not be read: the file may be damaged or cut short.";

std::optional<std::string> readerFormat(const std::filesystem::path& file) {
  if (auto sniffed = sniffImageFormat(file)) return sniffed;
  std::string extension = file.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::error_code error;
  if (extension == ".tga" && std::filesystem::is_regular_file(file, error)) return "targa";
  return std::nullopt;
}

std::int64_t littleEndian(const unsigned char* bytes, int count) {
  std::uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return count == 4 ? std::int64_t(std::int32_t(std::uint32_t(value))) : std::int64_t(value);
}

// OpenEXR sets aside what a header says before the picture's size can be
// checked: what an attribute claims to hold (up to 2 GB, filled for text),
// and buffers for every line of the data window. A damaged file of a few
// hundred bytes would hold the preview for seconds and take gigabytes, so the
// headers are checked first; any other damage is left to the reader.
std::optional<std::string> exrHeaderProblem(const std::filesystem::path& file) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  std::ifstream in(file, std::ios::binary);
  char version[8];
  if (error || !in.read(version, sizeof version)) return std::nullopt;
  const bool multipart = (static_cast<unsigned char>(version[5]) & 0x10) != 0;
  std::uintmax_t at = sizeof version;
  auto readField = [&](std::string& field) {
    field.clear();
    for (char c; in.get(c);) {
      if (c == '\0') {
        at += field.size() + 1;
        return true;
      }
      if (field.size() == 255) return false;
      field += c;
    }
    return false;
  };
  std::string name;
  std::string type;
  bool headerEmpty = true;
  while (readField(name)) {
    if (name.empty()) {
      // A header ends with an empty name, and so does a multipart file's list of headers.
      if (!multipart || headerEmpty) return std::nullopt;
      headerEmpty = true;
      continue;
    }
    headerEmpty = false;
    unsigned char count[4];
    if (!readField(type) || !in.read(reinterpret_cast<char*>(count), sizeof count)) return std::nullopt;
    at += sizeof count;
    const auto claimed = static_cast<std::uint32_t>(littleEndian(count, 4));
    if (claimed > size - at) return "The picture could not be read.";
    if (name == "dataWindow" && type == "box2i" && claimed == 16) {
      unsigned char box[16];
      if (!in.read(reinterpret_cast<char*>(box), sizeof box)) return std::nullopt;
      const std::int64_t width = littleEndian(box + 8, 4) - littleEndian(box, 4) + 1;
      const std::int64_t height = littleEndian(box + 12, 4) - littleEndian(box + 4, 4) + 1;
      if (width < 1 || height < 1 || width > kMaxPixelBufferDimension || height > kMaxPixelBufferDimension)
        return kSizeNotSupported;
    }
    at += claimed;
    in.seekg(static_cast<std::streamoff>(at));
  }
  return std::nullopt;
}

// The GIF reader makes the whole logical screen as soon as it opens the file,
// before its size can be checked: four bytes could ask for 17 GB.
bool gifScreenTooLarge(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char head[10];
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
  const std::int64_t width = littleEndian(head + 6, 2);
  const std::int64_t height = littleEndian(head + 8, 2);
  return width > kMaxPixelBufferDimension || height > kMaxPixelBufferDimension;
}

// A PNG cut short ends before its last chunk: found by walking the chunks'
// lengths, before the reader, whose library prints its own lines about it.
bool pngCutShort(const std::filesystem::path& file) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  std::ifstream in(file, std::ios::binary);
  if (error || !in) return false;
  std::uintmax_t at = 8;  // the signature
  for (;;) {
    unsigned char head[8];
    in.seekg(static_cast<std::streamoff>(at));
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return true;
    const std::uint64_t length = std::uint64_t{head[0]} << 24 | head[1] << 16 | head[2] << 8 | head[3];
    // Length, type, the data and its check.
    at += 12 + length;
    if (at > size) return true;
    if (std::memcmp(head + 4, "IEND", 4) == 0) return false;
  }
}

std::optional<std::string> headerProblem(const std::filesystem::path& file, const std::string& format) {
  if (format == "png" && pngCutShort(file)) return std::string(kUnreadablePicture);
  if (format == "openexr") return exrHeaderProblem(file);
  if (format == "gif" && gifScreenTooLarge(file)) return kSizeNotSupported;
  return std::nullopt;
}

}  // namespace

StillImageRead readStillImage(const std::filesystem::path& file) {
  StillImageRead read;
  const std::optional<std::string> format = readerFormat(file);
  if (!format) return read;
  if (auto problem = headerProblem(file, *format)) {
    read.recognised = true;
    read.error = std::move(*problem);
    return read;
  }
  const image_io::Module& io = image_io::module();
  if (!io.functions) {
    read.recognised = true;
    read.error = io.problem;
    return read;
  }
  OrveluneImageIoPicture decoded{};
  char* readerError = nullptr;
  const int outcome =
      io.functions->readStill(file.c_str(), format->c_str(), kMaxPixelBufferDimension, &decoded, &readerError);
  const image_io::Owned<std::uint8_t> raw(decoded.samples, {io.functions->release});
  const image_io::Owned<char> readerText(readerError, {io.functions->release});
  if (outcome == ORVELUNE_IMAGE_IO_NOT_OPENED) return read;
  read.recognised = true;
  if (outcome == ORVELUNE_IMAGE_IO_SIZE_NOT_SUPPORTED) {
    read.error = kSizeNotSupported;
    return read;
  }
  if (outcome != ORVELUNE_IMAGE_IO_READ) {
    // The reader's own text runs over several lines of its insides: the log
    // keeps it, and the person hears one sentence, as for other files.
    if (readerText && *readerText.get() != '\0')
      log::write(log::Level::Error, "media", "%s: %s", file.filename().c_str(), readerText.get());
    read.error = kUnreadablePicture;
    return read;
  }
  const int channels = decoded.channels;
  const std::size_t pixels = std::size_t(decoded.width) * std::size_t(decoded.height);
  StillImage image{std::uint32_t(decoded.width), std::uint32_t(decoded.height), std::vector<std::uint8_t>(pixels * 4)};
  const int alpha = decoded.alphaChannel >= 0 ? decoded.alphaChannel : (channels == 2 ? 1 : channels >= 4 ? 3 : -1);
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* p = raw.get() + i * std::size_t(channels);
    std::uint8_t* q = &image.rgba[i * 4];
    const bool grey = channels < 3;
    q[0] = p[0];
    q[1] = grey ? p[0] : p[1];
    q[2] = grey ? p[0] : p[2];
    q[3] = alpha >= 0 && alpha < channels ? p[alpha] : 255;
  }
  read.image = std::move(image);
  return read;
}

}  // namespace orvelune::media
