// What the parts of an export share: the output frames the engine renders
// into, the frames waiting for the writer, the sound to carry, and the
// state of one run.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "orvelune/error.h"
#include "orvelune/exec/group.h"
#include "orvelune/gpu/command_buffer.h"
#include "orvelune/gpu/device.h"
#include "orvelune/line_structure.h"
#include "orvelune/look.h"
#include "orvelune/media/decode_settings.h"
#include "orvelune/media/media_input.h"
#include "orvelune/media/movie_writer.h"
#include "orvelune/media/pixel_buffer.h"

struct SwsContext;

namespace orvelune::gpu {
class Engine;
}

namespace orvelune::media {
class OVLFrame;
class OVLTextureCache;
}

namespace orvelune::media::exporting {

// The host copy of a rendered picture, which the writer and the previews
// read. Back to its pool when the last holder lets go.
struct HostPicture {
  std::shared_ptr<gpu::Device> device;
  gpu::BufferHandle pixels;
  std::uint64_t bytesPerRow = 0;
  int width = 0;
  int height = 0;
  PixelFormat format = PixelFormat::BGRA8;

  const std::uint8_t* bytes() const { return static_cast<const std::uint8_t*>(device->contents(pixels)); }
};

// A picture the engine renders into, with its host copy. The texture is
// needed only until the frame is handed to the writer; the copy goes on
// with the writer, so frames waiting to be written hold no texture.
struct OutputFrame {
  std::shared_ptr<gpu::Device> device;
  gpu::TextureHandle texture;
  std::shared_ptr<HostPicture> picture;
  int width = 0;
  int height = 0;

  // Copies the texture into the host copy, as the command buffer's last step.
  void encodeReadback(gpu::CommandBuffer& commandBuffer) const;
};

class OutputFramePool : public std::enable_shared_from_this<OutputFramePool> {
 public:
  // Idle textures and host copies kept, each.
  static constexpr std::size_t kMaxIdle = 6;

  // `format` is BGRA8 or RGBA16.
  OutputFramePool(std::shared_ptr<gpu::Device> device, PixelFormat format, int width, int height);
  ~OutputFramePool();
  OutputFramePool(const OutputFramePool&) = delete;
  OutputFramePool& operator=(const OutputFramePool&) = delete;

  // None when the GPU has no room for another.
  std::shared_ptr<OutputFrame> make();

 private:
  gpu::TextureHandle takeTexture();
  std::shared_ptr<HostPicture> takePicture();
  void recycle(gpu::TextureHandle texture);
  void recycle(HostPicture* picture);

  std::shared_ptr<gpu::Device> device_;
  PixelFormat format_;
  int width_;
  int height_;
  std::uint64_t bytesPerRow_;
  std::mutex mutex_;
  std::vector<gpu::TextureHandle> idleTextures_;
  std::vector<HostPicture*> idlePictures_;
};

// The opening frame of a loop, kept to blend the movie's end into.
struct LoopFrame {
  std::shared_ptr<gpu::Device> device;
  gpu::TextureHandle texture;
  ~LoopFrame() {
    if (texture) device->release(texture);
  }
};

// A device with an engine of its own beside the session's. A software
// device runs one command buffer at a time and leaves about half of the
// cores idle between and within its passes, so the frames that read nothing
// of the frames before them take turns on these lanes and the session's.
struct ExportLane {
  std::shared_ptr<gpu::Engine> engine;
  std::shared_ptr<gpu::CommandQueue> queue;
  std::shared_ptr<OVLTextureCache> cache;
  std::shared_ptr<OutputFramePool> outputs;

  ExportLane() = default;
  // Waits for the lane's work: what its completion handlers held then goes
  // here, never on the queue's own thread.
  ~ExportLane();
  ExportLane(const ExportLane&) = delete;
  ExportLane& operator=(const ExportLane&) = delete;
};

// A rendered frame waiting for the writer.
struct PendingExportFrame {
  std::size_t lane = 0;  // 0: the session's own device, else its extra lane
  std::shared_ptr<HostPicture> picture;  // what the writer is handed
  std::shared_ptr<OutputFrame> frame;    // while the loop's seam may blend into it
  gpu::CommandBuffer commandBuffer;  // renders into `frame`; committed
  // Set once the command buffer is done and its textures are back in their
  // pools, which a frame rendered next can then take.
  std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
  std::int64_t ticks = 0;  // presentation time in the movie's time scale
  double seconds = 0;
};

// The writer's side of an export on a thread of its own: rendered frames,
// a few at most, wait here for colour conversion and compression, which
// then run beside the rendering of the next frames.
class FrameEncoder {
 public:
  struct Frame {
    std::shared_ptr<const HostPicture> picture;
    std::int64_t ticks = 0;  // presentation time in the movie's time scale
    double seconds = 0;
  };
  static constexpr std::size_t kDepth = 2;

  // `written` runs on the encoder's thread after each frame the writer took;
  // at most `depth` frames wait.
  FrameEncoder(MovieWriter& writer, std::function<void(const Frame&)> written, std::size_t depth = kDepth);
  ~FrameEncoder();
  FrameEncoder(const FrameEncoder&) = delete;
  FrameEncoder& operator=(const FrameEncoder&) = delete;

  // Hands a frame over, waiting while kDepth frames wait. False when the
  // writer refused a frame, or on `cancel`.
  bool push(Frame frame, const std::atomic<bool>& cancel);
  // Ends the thread once every waiting frame is written, or at once with
  // them dropped.
  void finish(bool dropWaiting);
  // True once the writer refused a frame; nothing after it is written.
  bool failed() const { return failed_; }

 private:
  void run();

  MovieWriter& writer_;
  std::function<void(const Frame&)> written_;
  const std::size_t depth_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Frame> waiting_;
  bool ending_ = false;
  std::atomic<bool> failed_{false};
  std::thread thread_;
};

// The movie's next frame decoded on a thread of its own while the frame
// before it is turned into a texture and rendered, so that the GPU does not
// wait for the decoder between frames. One frame ahead at most: decoded
// frames are large, and the decoder outpaces the GPU.
class DecoderAhead {
 public:
  explicit DecoderAhead(detail::VideoDecoder& reader);
  ~DecoderAhead();  // stops the thread; a frame decoded ahead is dropped
  DecoderAhead(const DecoderAhead&) = delete;
  DecoderAhead& operator=(const DecoderAhead&) = delete;

  // The next frame in presentation order, waiting for it; none at the end or
  // on a failure, which the reader's error then tells.
  SampleRef next();

 private:
  void run();

  detail::VideoDecoder& reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<SampleRef> ready_;  // a null frame: the reader has ended
  bool stopping_ = false;
  std::thread thread_;
};

// Scales rendered frames down into BGRA previews.
class PreviewScaler {
 public:
  PreviewScaler() = default;
  ~PreviewScaler();
  PreviewScaler(const PreviewScaler&) = delete;
  PreviewScaler& operator=(const PreviewScaler&) = delete;
  // None when the scaler cannot be made.
  PixelBufferRef scaled(const HostPicture& picture);

 private:
  SwsContext* context_ = nullptr;
};

// The sound written into the movie: the next block or packet, appended.
class SoundSource {
 public:
  enum class Next { Appended, Ended, Failed };
  virtual ~SoundSource() = default;
  virtual Next appendNext(MovieWriter& writer) = 0;
  // Set up the writer's sound track for what this source gives.
  virtual Status addTrack(MovieWriter& writer) = 0;
};

// The movie's own compressed sound, copied. `videoStartSeconds` is the start
// of the video track on the file's timeline, which is the movie's time 0.
std::unique_ptr<SoundSource> passthroughSound(const std::filesystem::path& movie, double videoStartSeconds,
                                              std::string* error);
// A sound track decoded to the AAC settings; the part from song time `begin`
// to `stop` is heard `shift` seconds later on the movie's timeline.
std::unique_ptr<SoundSource> decodedSound(const std::filesystem::path& file, const MovieAudioSettings& settings,
                                          double begin, double stop, double shift,
                                          const std::atomic<bool>* cancel);

// A source frame ready to render: decoded, turned upright and on the GPU,
// with the look of its time. The next frame is readied while the GPU
// renders the one before it.
struct PreparedFrame {
  double seconds = 0;      // presentation time in the movie
  std::int64_t index = 0;  // the frame's number at the export's rate
  std::size_t lane = 0;
  CRTParameters look;
  std::shared_ptr<OVLFrame> source;
  std::shared_ptr<OVLFrame> sourceB;
  std::shared_ptr<const LineStructure> lines;
};

// One run of an export, from the opened source to the published file.
struct ExportRun {
  std::unique_ptr<detail::MediaInput> asset;
  std::unique_ptr<detail::VideoDecoder> reader;
  std::unique_ptr<DecoderAhead> ahead;  // reads `reader` once the pumps run
  std::unique_ptr<SoundSource> sound;
  std::unique_ptr<MovieWriter> writer;
  std::shared_ptr<OutputFramePool> outputs;
  std::unique_ptr<FrameEncoder> encoder;
  int timescale = 90000;
  // Seconds of pictures the video track declares, where only decoding can
  // tell whether they are all there; 0 otherwise.
  double declaredEnd = 0;
  // Written by the video pump.
  double decodedEnd = 0;  // the end of the last frame read
  std::unique_ptr<PreparedFrame> prepared;
  bool videoDone = false;
  bool readerExhausted = false;
  std::uint64_t appended = 0;  // frames handed to the encoder
  std::vector<std::unique_ptr<ExportLane>> lanes;  // lane n at n - 1; none: every frame on the session's
  std::size_t lastLane = 0;                        // of the frame readied last
  // None for lane 0, the session's own device.
  ExportLane* extraLane(std::size_t lane) const { return lane > 0 ? lanes[lane - 1].get() : nullptr; }
  std::optional<Error> error;
  // Written by the audio pump.
  bool audioDone = false;
  exec::Group group;
};

// Errors of the export's own domain.
Error exportError(long code, std::string message);

}  // namespace orvelune::media::exporting
