/*
 * Picks a still to stand for a movie by scoring a few pictures and keeping the best. Each picture
 * is shrunk to a small fixed size and rated by contrast and colour, with a penalty for nearly
 * black or white ones. Pictures that cannot be read are passed over.
 */
#include "representative_frame.h"

#include <algorithm>
#include <cmath>

#include "orvelune/media/movie_image_generator.h"

namespace orvelune::capi {

namespace {

constexpr int kScoreWidth = 64;
constexpr int kScoreHeight = 36;
constexpr int kLargestSide = 960;
constexpr int kSamples = 9;

}  // namespace

double representativeScore(const media::PixelBuffer& picture) {
  const media::PixelBufferRef reduced = media::scaledPicture(picture, kScoreWidth, kScoreHeight);
  if (!reduced) return 0;
  double sumY = 0, sumY2 = 0, colour = 0;
  for (int y = 0; y < kScoreHeight; ++y) {
    const std::uint8_t* p = reduced->row(0, y);
    for (int x = 0; x < kScoreWidth; ++x, p += 4) {
      // Bytes lie in the order blue, green, red; the fourth is skipped.
      const double b = p[0] / 255.0, g = p[1] / 255.0, r = p[2] / 255.0;
      const double luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
      sumY += luma;
      sumY2 += luma * luma;
      // Distance from grey: a grey pixel adds 0, pure red 1, pure green 2.
      colour += std::abs(r - g) + std::abs(b - g);
    }
  }
  constexpr double n = kScoreWidth * kScoreHeight;
  const double mean = sumY / n;
  // Rounding must not take a flat picture's variance below zero.
  const double deviation = std::sqrt(std::max(0.0, sumY2 / n - mean * mean));
  // Half black and half white gives 0.5 from spread alone; a flat pure red gives 0.3 from colour
  // alone.
  const double score = 0.3 * colour / n + deviation;
  return mean > 0.94 || mean < 0.06 ? score * 0.15 : score;
}

media::PixelBufferRef pickRepresentativeFrame(const std::filesystem::path& movie) {
  auto generator = media::OVLMovieImageGenerator::create(movie, kLargestSide, kLargestSide);
  if (!generator) return nullptr;
  const double duration = generator->duration();
  if (!std::isfinite(duration) || duration <= 0) return nullptr;
  media::PixelBufferRef best;
  // Below the lowest possible score of 0, so even an entirely black movie yields a picture.
  double bestScore = -1;
  for (int i = 1; i <= kSamples; ++i) {
    // In a movie of 100 seconds these are 10, 20 and so on to 90, never the very start or end.
    media::PixelBufferRef picture = generator->pictureAt(duration * i / 10.0);
    if (!picture) continue;
    const double score = representativeScore(*picture);
    if (score > bestScore) {
      bestScore = score;
      best = std::move(picture);
    }
  }
  return best;
}

}  // namespace orvelune::capi
