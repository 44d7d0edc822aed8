/*
 * Creates a movie writer for one picture size and passes frames on to it. Creation goes in a fixed
 * order: check the size, open the movie, add the video track, start it. A writer is handed out
 * once every step has succeeded.
 */
#include "prores_writer.h"

#include <algorithm>

namespace orvelune::output {

std::unique_ptr<ProResWriter> ProResWriter::create(const std::filesystem::path& path, std::uint32_t width,
                                                   std::uint32_t height, Status& status, Refusal& refusal) {
  // Set first so that the plain early returns below, for opening and starting the movie, already
  // carry the right refusal.
  refusal = Refusal::other;
  // 4:2:2 needs an even width; the movie's sides stay within 4096.
  if (width < 2 || height < 2 || width % 2 || height % 2 || std::max(width, height) > 4096) {
    refusal = Refusal::pictureSize;
    status = Status::failure("unsupported picture size");
    return nullptr;
  }
  auto movie = media::MovieWriter::create(path, media::MovieContainer::QuickTime, status);
  if (!movie) return nullptr;
  media::MovieVideoSettings settings;
  settings.codec = media::MovieVideoCodec::ProRes422HQ;
  settings.width = int(width);
  settings.height = int(height);
  settings.pixels = media::PixelFormat::BGRA8;
  settings.timescale = int(kRecordTimescale);
  // A track that can't be added is reported as a refused picture size, even though the size passed
  // the check above.
  if (status = movie->addVideo(settings); status.failed) {
    refusal = Refusal::pictureSize;
    return nullptr;
  }
  if (status = movie->start(); status.failed) return nullptr;
  refusal = Refusal::none;
  return std::unique_ptr<ProResWriter>(new ProResWriter(std::move(movie), width, height));
}

Status ProResWriter::append(const std::uint8_t* bgra, std::uint64_t bytesPerRow, std::int64_t ticks) {
  if (movie_->failed()) return Status::failure("the movie is no longer written");
  return movie_->appendVideo(bgra, bytesPerRow, ticks);
}

}  // namespace orvelune::output
