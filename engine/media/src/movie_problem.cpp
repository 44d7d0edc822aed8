/*
 * Decides whether a movie can be used and, if not, words the reason for the user. It opens the
 * file, looks for a video track, checks that a decoder starts on it, and reports high dynamic
 * range on the way; an empty result means no problem was found. Sound-only files get a message of
 * their own.
 */
#include "orvelune/media/movie_problem.h"

#include "orvelune/media/media_input.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace orvelune::media {
namespace {

MediaError problem(std::string message) { return MediaError{kMediaErrorDomain, 1, std::move(message)}; }

// Finding a decoder isn't enough, since it can still refuse the stream's parameters, so one is
// really opened and then thrown away. avcodec_free_context accepts a null context, which covers a
// failed allocation.
bool decodable(const AVCodecParameters& parameters) {
  if (parameters.width <= 0 || parameters.height <= 0) return false;
  const AVCodec* codec = avcodec_find_decoder(parameters.codec_id);
  if (codec == nullptr) return false;
  AVCodecContext* context = avcodec_alloc_context3(codec);
  bool opened = context != nullptr && avcodec_parameters_to_context(context, &parameters) >= 0 &&
                avcodec_open2(context, codec, nullptr) >= 0;
  avcodec_free_context(&context);
  return opened;
}

}  // namespace

VideoDecodeSettings OVLVideoDecodeSettings() { return VideoDecodeSettings{}; }

std::optional<MediaError> OVLMovieProblem(const std::filesystem::path& movie, bool* hdr, double limitSeconds) {
  if (hdr != nullptr) *hdr = false;
  detail::OpenError error;
  auto input = detail::MediaInput::open(movie, limitSeconds, &error);
  if (input == nullptr) {
    switch (error.failure) {
      case detail::OpenFailure::TimedOut: return problem("Couldn't open this file: it took too long to read.");
      case detail::OpenFailure::Unreadable: return problem("Couldn't open this file: " + error.reason);
      case detail::OpenFailure::NotAMovie:
        return problem("Couldn't open this file: it isn't a movie Orvelune can read.");
    }
  }
  if (input->videoStream() >= 0) {
    const AVCodecParameters& video = *input->format()->streams[input->videoStream()]->codecpar;
    if (!decodable(video)) return problem("Couldn't open this file: its video format isn't supported on this computer.");
    // Only the transfer curve counts, PQ or HLG; wide colour primaries alone don't set the flag.
    if (hdr != nullptr) {
      *hdr = video.color_trc == AVCOL_TRC_SMPTE2084 || video.color_trc == AVCOL_TRC_ARIB_STD_B67;
    }
    return std::nullopt;
  }
  if (input->hasAudio()) {
    return problem(
        "This file has no video track: it's sound only. Load it with the audio File… button to have the look "
        "follow it.");
  }
  return problem("This file has no video track.");
}

}  // namespace orvelune::media
