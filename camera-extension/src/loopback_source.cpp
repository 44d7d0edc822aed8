/*
 * Finds a loopback video device and writes pictures to its output side as whole frames. open()
 * checks the driver and sets the default format; send() then compares each picture with the format
 * last accepted, negotiates a new one when the size differs, and fits the rows to the device's
 * length before writing. The descriptor, the accepted size and the row length are shared by these
 * steps, and a descriptor of -1 means closed.
 */
#include "loopback_source.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "identity.h"

namespace orvelune::camera {

namespace {

constexpr char kLoopbackDriver[] = "v4l2 loopback";

// A signal can interrupt the call before it does its work; that is no refusal by the device, so it
// is asked again.
int ioctlRetrying(int fd, unsigned long request, void* argument) {
  int result;
  do {
    result = ::ioctl(fd, request, argument);
  } while (result < 0 && errno == EINTR);
  return result;
}

bool isLoopbackOutput(int fd) {
  v4l2_capability capability{};
  if (ioctlRetrying(fd, VIDIOC_QUERYCAP, &capability) != 0) return false;
  // When the driver fills device_caps, those bits describe this very node, while capabilities
  // covers the whole device with its other nodes.
  const std::uint32_t caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? capability.device_caps
                                                                                   : capability.capabilities;
  return std::strncmp(reinterpret_cast<const char*>(capability.driver), kLoopbackDriver, sizeof capability.driver) ==
             0 &&
         (caps & V4L2_CAP_VIDEO_OUTPUT) != 0;
}

}  // namespace

std::optional<std::filesystem::path> findLoopbackDevice() {
  std::vector<std::filesystem::path> devices;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
    if (entry.path().filename().string().rfind("video", 0) == 0) devices.push_back(entry.path());
  }
  // Sorted as text, so the choice does not hang on directory order; video10 comes before video2.
  std::sort(devices.begin(), devices.end());
  for (const std::filesystem::path& device : devices) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    // A node that cannot be opened, for lack of permission for instance, is passed over and the
    // search goes on.
    if (fd < 0) continue;
    const bool loopback = isLoopbackOutput(fd);
    ::close(fd);
    if (loopback) return device;
  }
  return std::nullopt;
}

LoopbackSource::LoopbackSource(std::filesystem::path device) : device_(std::move(device)) {}

LoopbackSource::~LoopbackSource() { close(); }

std::optional<Error> LoopbackSource::open() {
  if (fd_ >= 0) return std::nullopt;
  fd_ = ::open(device_.c_str(), O_RDWR | O_CLOEXEC);
  if (fd_ < 0) {
    // Saved at once, since building the message may change errno.
    const int status = errno;
    return Error{"", status, "the video device " + device_.string() + " cannot be opened: " + std::strerror(status)};
  }
  if (!isLoopbackOutput(fd_)) {
    // Closing resets the descriptor, so a later open() starts over instead of taking this device
    // for an open one.
    close();
    return Error{"", ENODEV, device_.string() + " is not a loopback video device"};
  }
  if (!setFormat(kStreamWidth, kStreamHeight, kStreamWidth * 4)) {
    const int status = errno;
    close();
    return Error{"", status, "the video device " + device_.string() + " refuses 1920 × 1080 BGRA: " +
                                 std::strerror(status)};
  }
  return std::nullopt;
}

bool LoopbackSource::setFormat(std::uint32_t width, std::uint32_t height, std::uint32_t bytesPerRow) {
  v4l2_format format{};
  format.type = V4L2_BUF_TYPE_VIDEO_OUTPUT;
  format.fmt.pix.width = width;
  format.fmt.pix.height = height;
  // Blue, green, red, alpha in memory: the camera's own pixels.
  format.fmt.pix.pixelformat = V4L2_PIX_FMT_ABGR32;
  format.fmt.pix.field = V4L2_FIELD_NONE;
  format.fmt.pix.bytesperline = bytesPerRow;
  format.fmt.pix.sizeimage = bytesPerRow * height;
  format.fmt.pix.colorspace = V4L2_COLORSPACE_SRGB;
  if (ioctlRetrying(fd_, VIDIOC_S_FMT, &format) != 0) return false;
  // A driver may answer VIDIOC_S_FMT with success and a format adjusted to its liking, so the
  // returned values decide. Callers print errno, hence the EINVAL.
  if (format.fmt.pix.width != width || format.fmt.pix.height != height ||
      format.fmt.pix.pixelformat != V4L2_PIX_FMT_ABGR32) {
    errno = EINVAL;
    return false;
  }
  // Stored only on success: after a refusal the old size stays, and the next picture of the
  // refused size asks again.
  width_ = width;
  height_ = height;
  // The driver may lengthen the rows; zero is taken as rows without padding.
  bytesPerRow_ = format.fmt.pix.bytesperline != 0 ? format.fmt.pix.bytesperline : width * 4;
  return true;
}

void LoopbackSource::send(const SampleBuffer& sample, std::uint64_t) {
  const PixelBufferRef& picture = sample.imageBuffer;
  if (fd_ < 0 || picture == nullptr || picture->pixelFormat != kPixelFormatBGRA) return;
  if ((picture->width != width_ || picture->height != height_) &&
      !setFormat(picture->width, picture->height, picture->width * 4)) {
    // The flag is shared with the write below and never cleared, so a failure repeated at frame
    // rate prints one line in this object's life.
    if (!reportedFailure_) {
      std::fprintf(stderr, "orvelune: camera: %s refuses %u × %u pictures: %s\n", device_.c_str(), picture->width,
                   picture->height, std::strerror(errno));
      reportedFailure_ = true;
    }
    return;
  }
  // The device wants its own row length; pictures with other rows are packed.
  std::vector<std::uint8_t> packed;
  const std::uint8_t* bytes = picture->bytes.data();
  if (picture->bytesPerRow != bytesPerRow_) {
    packed.assign(std::size_t(bytesPerRow_) * height_, 0);
    // The shorter length bounds the copy on both sides. A picture 1366 wide has 5,464 bytes of
    // pixels a row; if the device's rows are 5,504 long, the last 40 bytes stay zero.
    const std::size_t row = std::min<std::size_t>(bytesPerRow_, picture->width * 4u);
    for (std::uint32_t y = 0; y < height_; ++y) std::memcpy(&packed[y * std::size_t(bytesPerRow_)], picture->row(y), row);
    bytes = packed.data();
  }
  const std::size_t size = std::size_t(bytesPerRow_) * height_;
  if (::write(fd_, bytes, size) != ssize_t(size) && !reportedFailure_) {
    std::fprintf(stderr, "orvelune: camera: writing to %s failed: %s\n", device_.c_str(), std::strerror(errno));
    reportedFailure_ = true;
  }
}

void LoopbackSource::close() {
  if (fd_ >= 0) ::close(fd_);
  // Makes a second close harmless, such as the destructor's after an explicit one: the old number
  // may belong to another file by then.
  fd_ = -1;
}

}  // namespace orvelune::camera
