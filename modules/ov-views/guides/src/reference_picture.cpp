/*
 * Turns a picture file into a PNG for display and a texture measurement of the same pixels.
 * read_reference decodes the file, scales it to the display bound, measures the scaled picture and
 * encodes it. measure resamples once more, to a raster of fixed width, before the figures are
 * taken. Both scalings use resample_rgba, which filters columns and then rows with weights from
 * taps. Failures to open, decode, measure or encode come back as error text.
 */
#include "ov_views/guides/reference_picture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace ov_views::shell::guides::reference {
namespace {

constexpr double kDisplayBound = 768;
constexpr double kMeasureWidth = 192;
constexpr double kLanczos = 3;

double sinc(double x) {
  // The quotient below would be 0 / 0 at zero; its limit there is 1.
  if (x == 0) return 1;
  const double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

double lanczos(double x) { return std::abs(x) < kLanczos ? sinc(x) * sinc(x / kLanczos) : 0; }

// Each output position's source indices and normalised weights along one axis.
struct Tap {
  std::uint32_t first = 0;
  std::vector<float> weights;
};

std::vector<Tap> taps(std::uint32_t from, std::uint32_t to) {
  const double ratio = double(from) / double(to);
  // The kernel widens only when shrinking, so every source pixel adds to the result. Going from
  // 100 to 50, output 10 has its centre at 21 and a support of 6, and reads sources 15 to 26. When
  // enlarging, the scale stays 1 and the support 3.
  const double scale = std::max(ratio, 1.0);
  const double support = kLanczos * scale;
  std::vector<Tap> out(to);
  for (std::uint32_t o = 0; o < to; ++o) {
    const double centre = (o + 0.5) * ratio;
    const auto lo = std::int64_t(std::max(0.0, std::floor(centre - support)));
    const auto hi = std::int64_t(std::min(double(from), std::ceil(centre + support)));
    Tap& tap = out[o];
    tap.first = std::uint32_t(lo);
    double sum = 0;
    for (std::int64_t i = lo; i < hi; ++i) {
      const double w = lanczos((double(i) - centre + 0.5) / scale);
      tap.weights.push_back(float(w));
      sum += w;
    }
    // Dividing by the sum keeps flat areas at their own level, also at the borders, where part of
    // the kernel is cut off.
    if (sum != 0) {
      for (float& w : tap.weights) w = float(w / sum);
    }
  }
  return out;
}

// Rows of straight RGBA bytes without gaps.
std::vector<std::uint8_t> packed(const QImage& picture) {
  const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
  const auto width = std::size_t(rgba.width());
  std::vector<std::uint8_t> bytes(width * 4 * std::size_t(rgba.height()));
  for (int y = 0; y < rgba.height(); ++y) {
    std::copy_n(rgba.constScanLine(y), width * 4, bytes.data() + std::size_t(y) * width * 4);
  }
  return bytes;
}

}  // namespace

Image png_image(std::vector<std::uint8_t> bytes) {
  // FNV-1a: a stable identity the image cache can key on.
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (std::uint8_t b : bytes) hash = (hash ^ b) * 0x100000001b3ull;
  // The hash is complete before the bytes are moved away. It covers the encoded file, so the same
  // pixels encoded differently get another identity.
  return std::make_shared<const SharedImage>(SharedImage{std::move(bytes), hash});
}

PixelSize display_size(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0) return {};
  // The smaller ratio makes both sides fit: 1920x1080 gives 0.4 and so 768x432. Smaller pictures
  // are enlarged, 100x50 to 768x384. A very thin side that would round to 0 is kept at 1.
  const double ratio = std::min(kDisplayBound / width, kDisplayBound / height);
  const auto side = [&](std::uint32_t s) { return std::max<std::uint32_t>(1, std::uint32_t(std::lround(s * ratio))); };
  return {side(width), side(height)};
}

PixelSize measurement_size(std::uint32_t width, std::uint32_t height) {
  // The width is fixed and the height follows the aspect, within 8 to 192: 768x432 becomes
  // 192x108. A 1000x2000 picture would need 384 and is squeezed to 192. The inner max avoids a
  // division by zero.
  const double h = std::clamp(double(height) * kMeasureWidth / std::max<double>(width, 1), 8.0, 192.0);
  return {std::uint32_t(kMeasureWidth), std::uint32_t(h)};
}

std::vector<std::uint8_t> resample_rgba(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                                        PixelSize to) {
  const std::size_t out_bytes = std::size_t(to.width) * to.height * 4;
  // An empty source gives a zeroed raster of the requested size, and the pixel pointer is not
  // read.
  if (width == 0 || height == 0) return std::vector<std::uint8_t>(out_bytes, 0);
  if (width == to.width && height == to.height) return {pixels, pixels + out_bytes};

  // Down the columns to the new height first, in floats.
  const std::vector<Tap> rows = taps(height, to.height);
  // The kernel has negative lobes, so values can leave the range 0 to 255 between the two passes.
  // Floats keep that overshoot until the end.
  std::vector<float> tall(std::size_t(width) * to.height * 4);
  for (std::uint32_t y = 0; y < to.height; ++y) {
    const Tap& tap = rows[y];
    for (std::uint32_t x = 0; x < width; ++x) {
      float acc[4] = {};
      for (std::size_t k = 0; k < tap.weights.size(); ++k) {
        const std::uint8_t* p = pixels + (std::size_t(tap.first + k) * width + x) * 4;
        for (int c = 0; c < 4; ++c) acc[c] += tap.weights[k] * p[c];
      }
      std::copy_n(acc, 4, tall.data() + (std::size_t(y) * width + x) * 4);
    }
  }
  const std::vector<Tap> columns = taps(width, to.width);
  std::vector<std::uint8_t> out(out_bytes);
  for (std::uint32_t y = 0; y < to.height; ++y) {
    for (std::uint32_t x = 0; x < to.width; ++x) {
      const Tap& tap = columns[x];
      float acc[4] = {};
      for (std::size_t k = 0; k < tap.weights.size(); ++k) {
        const float* p = tall.data() + (std::size_t(y) * width + tap.first + k) * 4;
        for (int c = 0; c < 4; ++c) acc[c] += tap.weights[k] * p[c];
      }
      for (int c = 0; c < 4; ++c) {
        // Clamping comes before the conversion to a byte, so -3 becomes 0 and 260 becomes 255
        // instead of wrapping round.
        out[(std::size_t(y) * to.width + x) * 4 + c] = std::uint8_t(std::lround(std::clamp(acc[c], 0.0f, 255.0f)));
      }
    }
  }
  return out;
}

std::optional<ov_model::ReferenceTexture> measure(const QImage& picture) {
  const auto width = std::uint32_t(std::max(picture.width(), 0));
  const auto height = std::uint32_t(std::max(picture.height(), 0));
  const PixelSize size = measurement_size(width, height);
  std::vector<std::uint8_t> rgba = picture.isNull() ? std::vector<std::uint8_t>{} : packed(picture);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    const unsigned a = rgba[i + 3];
    // Colour is scaled by alpha before resampling, so hidden colour in transparent pixels does not
    // bleed into its neighbours. With alpha 128, a value of 200 becomes 200 * 128 / 255 = 100.
    for (int c = 0; c < 3; ++c) rgba[i + c] = std::uint8_t(rgba[i + c] * a / 255);
  }
  const std::vector<std::uint8_t> small = resample_rgba(rgba.data(), rgba.empty() ? 0 : width, height, size);
  return ov_model::ReferenceTexture::measure_rgba(small, size.width, size.height);
}

ov_core::Result<ReadReference, std::string> read_reference(const std::filesystem::path& path) {
  QFile file(QString::fromStdString(path.string()));
  if (!file.open(QIODevice::ReadOnly)) return ov_core::err(file.errorString().toStdString());
  // What the bytes say wins over the name; the name speaks only for
  // formats without a signature.
  QImageReader reader(&file);
  reader.setDecideFormatFromContent(true);
  if (reader.format().isEmpty()) {
    const QByteArray suffix = QString::fromStdString(path.extension().string()).mid(1).toLower().toLatin1();
    file.seek(0);
    reader.setFormat(suffix);
  }
  // Any orientation stored in the file is applied while reading, so the sizes below are those of
  // the upright picture.
  reader.setAutoTransform(true);
  const QImage decoded = reader.read();
  if (decoded.isNull()) return ov_core::err(reader.errorString().toStdString());

  const QImage rgba = decoded.convertToFormat(QImage::Format_RGBA8888);
  const PixelSize size = display_size(std::uint32_t(rgba.width()), std::uint32_t(rgba.height()));
  QImage scaled = rgba;
  if (size.width != std::uint32_t(rgba.width()) || size.height != std::uint32_t(rgba.height())) {
    const std::vector<std::uint8_t> pixels = packed(rgba);
    const std::vector<std::uint8_t> out =
        resample_rgba(pixels.data(), std::uint32_t(rgba.width()), std::uint32_t(rgba.height()), size);
    // The inner QImage only borrows the memory of out, which ends with this block. The copy gives
    // scaled its own pixels.
    scaled = QImage(out.data(), int(size.width), int(size.height), int(size.width) * 4, QImage::Format_RGBA8888)
                 .copy();
  }
  const std::optional<ov_model::ReferenceTexture> texture = measure(scaled);
  if (!texture) return ov_core::err(std::string("Image could not be measured"));

  QByteArray encoded;
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::WriteOnly);
  if (!scaled.save(&buffer, "PNG")) return ov_core::err(std::string("The picture could not be encoded as PNG"));
  return ReadReference{png_image({encoded.begin(), encoded.end()}), *texture};
}

}  // namespace ov_views::shell::guides::reference
