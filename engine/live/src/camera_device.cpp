/*
 * Finds the V4L2 cameras, drives one of them and turns its frames into BGRA pixels. A caller lists
 * the cameras, opens one by its path, agrees on a pixel format, starts the stream and then loops
 * over next(), convert() and release(). The frames lie in memory shared with the kernel, so what
 * next() hands out holds just until release() or stop(). The device calls that return an int give
 * an errno value, with 0 for success, and ETIMEDOUT from next() means that no frame has come yet.
 */
#include "orvelune/live/camera_device.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>

#include "orvelune/media/library_log.h"

namespace orvelune::live {
namespace {

// Retries a call that a signal cut short and returns the errno value itself, so that callers can
// compare it or pass it on.
int xioctl(int fd, unsigned long request, void* argument) {
  int result;
  do {
    result = ioctl(fd, request, argument);
  } while (result < 0 && errno == EINTR);
  return result < 0 ? errno : 0;
}

// The kernel's text fields are arrays of fixed size, so the search for the end is bounded and
// needs no closing zero.
std::string fieldText(const std::uint8_t* text, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(text), strnlen(reinterpret_cast<const char*>(text), size));
}

// The camera's name as the kernel lists it, readable without opening it.
std::string sysfsName(const std::string& node) {
  std::ifstream in("/sys/class/video4linux/" + node + "/name");
  std::string name;
  std::getline(in, name);
  return name;
}

// The three 32-bit formats all lie in memory as blue, green, red and a fourth byte; convert()
// deals with what that byte holds. JPEG is left out because its pixel layout is known only once a
// frame is decoded.
AVPixelFormat avFormatFor(std::uint32_t pixelFormat) {
  switch (pixelFormat) {
    case V4L2_PIX_FMT_YUYV: return AV_PIX_FMT_YUYV422;
    case V4L2_PIX_FMT_UYVY: return AV_PIX_FMT_UYVY422;
    case V4L2_PIX_FMT_NV12: return AV_PIX_FMT_NV12;
    case V4L2_PIX_FMT_YUV420: return AV_PIX_FMT_YUV420P;
    case V4L2_PIX_FMT_RGB24: return AV_PIX_FMT_RGB24;
    case V4L2_PIX_FMT_BGR24: return AV_PIX_FMT_BGR24;
    case V4L2_PIX_FMT_BGR32:
    case V4L2_PIX_FMT_XBGR32:
    case V4L2_PIX_FMT_ABGR32: return AV_PIX_FMT_BGRA;
    default: return AV_PIX_FMT_NONE;
  }
}

// In the planar formats the first plane is luma with one byte per pixel, hence the default.
int firstPlaneBytesPerPixel(AVPixelFormat format) {
  switch (format) {
    case AV_PIX_FMT_BGRA: return 4;
    case AV_PIX_FMT_RGB24:
    case AV_PIX_FMT_BGR24: return 3;
    case AV_PIX_FMT_YUYV422:
    case AV_PIX_FMT_UYVY422: return 2;
    default: return 1;
  }
}

bool isJpeg(std::uint32_t pixelFormat) { return pixelFormat == V4L2_PIX_FMT_MJPEG || pixelFormat == V4L2_PIX_FMT_JPEG; }

class V4L2Camera final : public OVLCameraDevice {
 public:
  // Takes over the descriptor, which the destructor closes. It must be non-blocking, or the
  // reading loop in next() would wait instead of ending.
  explicit V4L2Camera(int fd) : fd_(fd) {}
  ~V4L2Camera() override {
    stop();
    close(fd_);
  }

  std::vector<std::uint32_t> pixelFormats() override {
    std::vector<std::uint32_t> formats;
    v4l2_fmtdesc description{};
    description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    while (xioctl(fd_, VIDIOC_ENUM_FMT, &description) == 0) {
      formats.push_back(description.pixelformat);
      ++description.index;
    }
    return formats;
  }

  std::optional<OVLCameraFormat> format() override {
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(fd_, VIDIOC_G_FMT, &format) != 0) return std::nullopt;
    return OVLCameraFormat{format.fmt.pix.pixelformat, int(format.fmt.pix.width), int(format.fmt.pix.height),
                           format.fmt.pix.bytesperline, format.fmt.pix.sizeimage};
  }

  // The driver may choose another size or pixel format than asked for and still succeed. So
  // `wanted` is overwritten with what is really set, row length and image size included; on an
  // error it keeps the request.
  int setFormat(OVLCameraFormat& wanted) override {
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.pixelformat = wanted.pixelFormat;
    format.fmt.pix.width = std::uint32_t(wanted.width);
    format.fmt.pix.height = std::uint32_t(wanted.height);
    format.fmt.pix.field = V4L2_FIELD_NONE;
    if (int error = xioctl(fd_, VIDIOC_S_FMT, &format); error != 0) return error;
    wanted = {format.fmt.pix.pixelformat, int(format.fmt.pix.width), int(format.fmt.pix.height),
              format.fmt.pix.bytesperline, format.fmt.pix.sizeimage};
    return 0;
  }

  std::optional<std::pair<std::uint32_t, std::uint32_t>> frameInterval() override {
    v4l2_streamparm parameters{};
    parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(fd_, VIDIOC_G_PARM, &parameters) != 0 ||
        (parameters.parm.capture.capability & V4L2_CAP_TIMEPERFRAME) == 0) {
      return std::nullopt;
    }
    return std::pair(parameters.parm.capture.timeperframe.numerator, parameters.parm.capture.timeperframe.denominator);
  }

  // Maps the driver's buffers and queues each of them before streaming begins. After an error part
  // way, the buffers mapped so far stay in mappings_ until stop() undoes them.
  int start() override {
    v4l2_requestbuffers request{};
    // Four is a request; the driver may grant more or fewer, so the loop goes by the count it
    // wrote back.
    request.count = 4;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (int error = xioctl(fd_, VIDIOC_REQBUFS, &request); error != 0) return error;
    if (request.count == 0) return ENOMEM;
    for (std::uint32_t i = 0; i < request.count; ++i) {
      v4l2_buffer buffer{};
      buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      buffer.memory = V4L2_MEMORY_MMAP;
      buffer.index = i;
      if (int error = xioctl(fd_, VIDIOC_QUERYBUF, &buffer); error != 0) return error;
      void* mapped = mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buffer.m.offset);
      if (mapped == MAP_FAILED) return errno;
      mappings_.push_back({static_cast<std::uint8_t*>(mapped), buffer.length});
      if (int error = xioctl(fd_, VIDIOC_QBUF, &buffer); error != 0) return error;
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (int error = xioctl(fd_, VIDIOC_STREAMON, &type); error != 0) return error;
    streaming_ = true;
    return 0;
  }

  int next(Buffer& out, int timeoutMs) override {
    pollfd waiting{fd_, POLLIN, 0};
    const int ready = poll(&waiting, 1, timeoutMs);
    // A signal counts as a timeout, so the caller's loop simply tries again.
    if (ready < 0) return errno == EINTR ? ETIMEDOUT : errno;
    if (ready == 0) return ETIMEDOUT;
    if (waiting.revents & (POLLERR | POLLHUP | POLLNVAL)) return ENODEV;
    // Empties the queue and keeps the newest frame, so that a slow caller does not fall further
    // behind. With buffers 0, 1 and 2 filled, 0 and 1 go back to the driver and 2 is handed out.
    // EAGAIN marks the empty queue.
    std::optional<v4l2_buffer> newest;
    for (;;) {
      v4l2_buffer buffer{};
      buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      buffer.memory = V4L2_MEMORY_MMAP;
      const int error = xioctl(fd_, VIDIOC_DQBUF, &buffer);
      if (error == EAGAIN) break;
      if (error != 0) {
        // The frame already taken goes back here, as the caller gets no buffer to release.
        if (newest) xioctl(fd_, VIDIOC_QBUF, &*newest);
        return error == EIO || error == ENODEV ? ENODEV : error;
      }
      if (newest) xioctl(fd_, VIDIOC_QBUF, &*newest);  // late: give it back unread
      newest = buffer;
    }
    if (!newest) return ETIMEDOUT;
    if (newest->index >= mappings_.size()) return EINVAL;
    out.data = mappings_[newest->index].first;
    out.bytes = std::min<std::size_t>(newest->bytesused, mappings_[newest->index].second);
    out.index = int(newest->index);
    // Only a monotonic stamp is passed on; 0 stands for no usable time.
    out.timestamp = (newest->flags & V4L2_BUF_FLAG_TIMESTAMP_MASK) == V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC
                        ? double(newest->timestamp.tv_sec) + double(newest->timestamp.tv_usec) * 1e-6
                        : 0;
    return 0;
  }

  void release(const Buffer& released) override {
    if (released.index < 0 || !streaming_) return;
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.index = std::uint32_t(released.index);
    xioctl(fd_, VIDIOC_QBUF, &buffer);
  }

  // May be called again, and after a start() that failed half way, as each step runs only if there
  // is something to undo. The stream ends before the memory is unmapped; the request with a count
  // of 0 then tells the driver to free its buffers.
  void stop() override {
    if (streaming_) {
      int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      xioctl(fd_, VIDIOC_STREAMOFF, &type);
      streaming_ = false;
    }
    for (auto [memory, length] : mappings_) munmap(memory, length);
    if (!mappings_.empty()) {
      mappings_.clear();
      v4l2_requestbuffers request{};
      request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      request.memory = V4L2_MEMORY_MMAP;
      xioctl(fd_, VIDIOC_REQBUFS, &request);
    }
  }

 private:
  int fd_;
  bool streaming_ = false;
  std::vector<std::pair<std::uint8_t*, std::size_t>> mappings_;
};

}  // namespace

std::vector<OVLCameraDescription> enumerateCameras(const std::filesystem::path& folder) {
  std::vector<std::pair<int, std::filesystem::path>> nodes;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("video", 0) != 0) continue;
    int number = 0;
    auto [end, parsed] = std::from_chars(name.data() + 5, name.data() + name.size(), number);
    // The whole rest of the name must be a number: "video2" passes, "video" and "video2x" do not.
    if (parsed != std::errc() || end != name.data() + name.size()) continue;
    nodes.emplace_back(number, entry.path());
  }
  // Sorted by number, so video2 comes before video10. The order also decides which node of a
  // device keeps the plain identifier.
  std::sort(nodes.begin(), nodes.end());

  std::vector<OVLCameraDescription> cameras;
  // How often each identifier came up: a device's first node keeps it plain, the second gets "#1",
  // the third "#2".
  std::map<std::string, int> seen;
  for (const auto& [number, path] : nodes) {
    OVLCameraDescription camera;
    camera.path = path;
    const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      // Listed all the same, so that choosing it tells why it won't open.
      if (errno != EACCES && errno != EPERM) continue;
      camera.identifier = "v4l2:" + path.string();
      camera.name = sysfsName(path.filename().string());
      if (camera.name.empty()) camera.name = path.filename().string();
      cameras.push_back(std::move(camera));
      continue;
    }
    v4l2_capability capability{};
    const bool queried = xioctl(fd, VIDIOC_QUERYCAP, &capability) == 0;
    // `capabilities` covers the whole physical device, `device_caps` this node alone. Where the
    // driver fills the latter it must be used, or a metadata node would be listed as a camera.
    const std::uint32_t caps =
        (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    const bool formatted = xioctl(fd, VIDIOC_G_FMT, &format) == 0;
    close(fd);
    if (!queried || (caps & V4L2_CAP_VIDEO_CAPTURE) == 0 || (caps & V4L2_CAP_STREAMING) == 0) continue;
    const std::string bus = fieldText(capability.bus_info, sizeof capability.bus_info);
    std::string identifier = "v4l2:" + (bus.empty() ? path.string() : bus);
    // One device may offer several capture nodes.
    if (const int count = seen[identifier]++; count > 0) identifier += "#" + std::to_string(count);
    camera.identifier = identifier;
    camera.name = fieldText(capability.card, sizeof capability.card);
    if (formatted) {
      camera.width = int(format.fmt.pix.width);
      camera.height = int(format.fmt.pix.height);
    }
    cameras.push_back(std::move(camera));
  }
  return cameras;
}

std::unique_ptr<OVLCameraDevice> openV4L2Camera(const std::filesystem::path& path, int* error) {
  const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (error != nullptr) *error = errno;
    return nullptr;
  }
  return std::make_unique<V4L2Camera>(fd);
}

bool cameraFormatConvertible(std::uint32_t pixelFormat) {
  return avFormatFor(pixelFormat) != AV_PIX_FMT_NONE || isJpeg(pixelFormat);
}

// Leaves the camera alone when its current format can be converted. Otherwise the offered formats
// are tried in the driver's order, each from a fresh copy of the active one because setFormat()
// overwrites its argument. The outcome is tested again, since the driver may have set another
// format than the one asked for.
std::optional<OVLCameraFormat> negotiateCameraFormat(OVLCameraDevice& device) {
  std::optional<OVLCameraFormat> active = device.format();
  if (!active) return std::nullopt;
  if (cameraFormatConvertible(active->pixelFormat)) return active;
  for (std::uint32_t offered : device.pixelFormats()) {
    if (!cameraFormatConvertible(offered)) continue;
    OVLCameraFormat wanted = *active;
    wanted.pixelFormat = offered;
    if (device.setFormat(wanted) == 0 && cameraFormatConvertible(wanted.pixelFormat)) return wanted;
  }
  return std::nullopt;
}

// Turns seconds per frame into a rate: 1/25 gives 25, while 2/1, a frame every two seconds, is
// raised from 0.5 to 5. A missing or zero interval counts as 30.
double cameraFrameRate(std::optional<std::pair<std::uint32_t, std::uint32_t>> interval) {
  if (!interval || interval->first < 1 || interval->second == 0) return 30;
  return std::clamp(double(interval->second) / double(interval->first), 5.0, 240.0);
}

// Owns the FFmpeg objects. Decoder, packet and decoded frame are made just for JPEG cameras, the
// scaler by the first frame that reaches it.
struct OVLCameraConverter::State {
  ~State() {
    if (scaler != nullptr) sws_freeContext(scaler);
    if (decoded != nullptr) av_frame_free(&decoded);
    if (packet != nullptr) av_packet_free(&packet);
    if (decoder != nullptr) avcodec_free_context(&decoder);
  }

  OVLCameraFormat format;
  SwsContext* scaler = nullptr;
  AVCodecContext* decoder = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* decoded = nullptr;
};

OVLCameraConverter::OVLCameraConverter(const OVLCameraFormat& format) : state_(std::make_unique<State>()) {
  state_->format = format;
  if (isJpeg(format.pixelFormat)) {
    // A damaged frame from the camera is reported by the decoder.
    media::routeLibraryLog();
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    state_->decoder = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
    if (state_->decoder != nullptr && avcodec_open2(state_->decoder, codec, nullptr) < 0) {
      // Freeing also nulls the pointer, which makes convert() refuse every frame.
      avcodec_free_context(&state_->decoder);
    }
    state_->packet = av_packet_alloc();
    state_->decoded = av_frame_alloc();
  }
}

OVLCameraConverter::~OVLCameraConverter() = default;

// Writes one camera frame into `out`, which must be BGRA of the camera's exact size. False means
// that there is no picture, as for a damaged or short frame.
bool OVLCameraConverter::convert(const std::uint8_t* data, std::size_t bytes, media::PixelBuffer& out) {
  State& s = *state_;
  const int width = s.format.width;
  const int height = s.format.height;
  if (data == nullptr || width <= 0 || height <= 0 || out.width() != width || out.height() != height ||
      out.format() != media::PixelFormat::BGRA8) {
    return false;
  }
  const std::uint8_t* planes[4] = {};
  int strides[4] = {};
  AVPixelFormat source = avFormatFor(s.format.pixelFormat);
  if (isJpeg(s.format.pixelFormat)) {
    if (s.decoder == nullptr || s.packet == nullptr || s.decoded == nullptr) return false;
    s.packet->data = const_cast<std::uint8_t*>(data);
    s.packet->size = int(bytes);
    if (avcodec_send_packet(s.decoder, s.packet) < 0 || avcodec_receive_frame(s.decoder, s.decoded) < 0) return false;
    if (s.decoded->width != width || s.decoded->height != height) return false;
    source = AVPixelFormat(s.decoded->format);
    for (int i = 0; i < 4; ++i) {
      planes[i] = s.decoded->data[i];
      strides[i] = s.decoded->linesize[i];
    }
  } else {
    if (source == AV_PIX_FMT_NONE) return false;
    // Rows may be padded, so the driver's row length counts when it is the larger. If it reports
    // 0, the tight length is used: 2560 bytes for 1280 pixels of YUYV.
    const std::size_t stride =
        std::max<std::size_t>(s.format.bytesPerLine, std::size_t(width) * firstPlaneBytesPerPixel(source));
    std::size_t needed = stride * std::size_t(height);
    planes[0] = data;
    strides[0] = int(stride);
    // Interleaved chroma at half height follows the luma: 1280 × 720 with a stride of 1280 needs
    // 921600 + 460800 = 1382400 bytes. An odd height rounds the chroma rows up.
    if (source == AV_PIX_FMT_NV12) {
      planes[1] = data + stride * height;
      strides[1] = int(stride);
      needed += stride * std::size_t((height + 1) / 2);
    } else if (source == AV_PIX_FMT_YUV420P) {
      // Two chroma planes follow, each half as wide and half as high: 640 × 360 = 230400 bytes
      // apiece for the same picture.
      const std::size_t chromaStride = (stride + 1) / 2;
      const std::size_t chromaBytes = chromaStride * std::size_t((height + 1) / 2);
      planes[1] = data + stride * height;
      planes[2] = planes[1] + chromaBytes;
      strides[1] = strides[2] = int(chromaStride);
      needed += 2 * chromaBytes;
    }
    // Tested before any pixel is read, as a short frame would send the scaler past its end.
    if (bytes < needed) return false;
  }
  // Reuses the context while the source format stays the same. If it changes, as it can between
  // JPEG frames, the call frees the old context, so its result has to replace s.scaler.
  s.scaler = sws_getCachedContext(s.scaler, width, height, source, width, height, AV_PIX_FMT_BGRA, SWS_BILINEAR,
                                  nullptr, nullptr, nullptr);
  if (s.scaler == nullptr) return false;
  std::uint8_t* destination[4] = {out.planeData(0), nullptr, nullptr, nullptr};
  const int destinationStrides[4] = {int(out.bytesPerRow(0)), 0, 0, 0};
  sws_scale(s.scaler, planes, strides, 0, height, destination, destinationStrides);
  // In two of the three 32-bit formats the fourth byte has no defined alpha and would be copied as
  // it is, so it is made opaque. ABGR32 keeps its own alpha.
  if (source == AV_PIX_FMT_BGRA && s.format.pixelFormat != V4L2_PIX_FMT_ABGR32) {
    for (int y = 0; y < height; ++y) {
      std::uint8_t* row = out.row(0, y);
      for (int x = 0; x < width; ++x) row[x * 4 + 3] = 0xFF;
    }
  }
  return true;
}

}  // namespace orvelune::live
