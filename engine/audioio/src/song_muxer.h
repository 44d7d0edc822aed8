// Writes a movie's video, copied packet for packet, together with sections of
// a song encoded as AAC into a new QuickTime file.
#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "orvelune/media/audio_error.h"
#include "orvelune/media/song_mux.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

namespace orvelune::media::detail {

class AudioFileDecoder;
class MediaInput;

inline constexpr const char* kNothingToLay = "Nothing to lay the song onto.";
inline constexpr const char* kCouldNotRead = "Couldn't read the recording.";
inline constexpr const char* kCouldNotWrite = "Couldn't write the recording with its song.";

class SongMuxer {
 public:
  static constexpr int kSampleRate = 48000;
  static constexpr int kChannels = 2;
  static constexpr long kBitRate = 256000;

  // None with `error` set when there is no video, no song sound or no
  // segment to lay, or the movie cannot be read.
  static std::unique_ptr<SongMuxer> open(const std::filesystem::path& movie, const std::filesystem::path& song,
                                         std::vector<OVLSongSegment> segments, AudioError* error);
  ~SongMuxer();
  SongMuxer(const SongMuxer&) = delete;
  SongMuxer& operator=(const SongMuxer&) = delete;

  // False with `error` set; a partly written `output` is the caller's to remove.
  bool write(const std::filesystem::path& output, AudioError* error);

  // Sound that could not be laid in although writing succeeded.
  std::vector<std::string> warnings() const { return {warnings_.begin(), warnings_.end()}; }

 private:
  struct Placement {
    double songStart;
    long long startSample;  // movie position, 48 kHz samples
    long long length;
  };
  enum class Next { Packet, End, Failed };

  SongMuxer() = default;
  bool openOutput(const std::filesystem::path& output);
  Next nextVideo(AVPacket* packet);
  Next nextAudio(AVPacket* packet);
  std::size_t produce(float* left, float* right, std::size_t wanted);
  void beginSegment(const Placement& placement);

  std::unique_ptr<MediaInput> movie_;
  std::unique_ptr<AudioFileDecoder> song_;
  std::vector<Placement> placements_;
  int videoIn_ = -1;
  long long endSample_ = 0;  // silence runs on to the video's end
  double songDuration_ = 0;

  AVFormatContext* output_ = nullptr;
  AVCodecContext* encoder_ = nullptr;
  AVFrame* frame_ = nullptr;
  int videoOut_ = -1;
  int audioOut_ = -1;
  bool encoderDrained_ = false;

  // Sound laid so far and the segment being laid.
  long long position_ = 0;
  std::size_t nextPlacement_ = 0;
  long long segmentLeft_ = 0;
  long long dropLeft_ = 0;
  std::vector<float> decoded_;
  std::size_t decodedAt_ = 0;  // in sample frames
  std::set<std::string> warnings_;
  std::string failure_;  // what went wrong inside FFmpeg, for the log
};

}  // namespace orvelune::media::detail
