/*
 * Captures a display or a single window over X and delivers it as frames of a fixed size. create()
 * opens a connection, checks the pixel layout, sets up Composite and shared memory where offered,
 * and starts a thread last. run() then paces the grabs, skips pictures equal to the previous one,
 * fits the rest into a small ring of reused buffers and delivers them. stop() sets a flag under
 * the mutex and joins the thread. The output size is settled at creation, so a window resized
 * later is fitted in, with black bars where its shape differs.
 */
#include "orvelune/live/screen_source.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xcb/composite.h>
#include <xcb/shm.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "orvelune/log.h"
#include "x11.h"

namespace orvelune::live {
namespace {

constexpr double kMaxCaptureSide = 3840;
constexpr int kMinCaptureSide = 16;

bool latencyBaseline() { return std::getenv("ORVELUNE_LATENCY_BASELINE") != nullptr; }

// Rounds to the nearest even number: 1081 becomes 1082, and 10 is raised to 16.
int evenAtLeast16(double side) {
  return std::max(2 * int(std::lround(side / 2)), kMinCaptureSide);
}

// Takes eight bytes, two pixels, at a time; an odd width leaves four bytes for the second loop.
// Bytes past the pixels of a row are not read. memcpy allows the word to start at any address.
std::uint64_t pictureHash(const std::uint8_t* pixels, int width, int height, std::size_t bytesPerRow) {
  std::uint64_t hash = 1469598103934665603ull;
  const std::size_t rowBytes = std::size_t(width) * 4;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = pixels + std::size_t(y) * bytesPerRow;
    std::size_t x = 0;
    for (; x + 8 <= rowBytes; x += 8) {
      std::uint64_t word;
      std::memcpy(&word, row + x, 8);
      hash = (hash ^ word) * 1099511628211ull;
    }
    for (; x < rowBytes; ++x) hash = (hash ^ row[x]) * 1099511628211ull;
  }
  return hash;
}

}  // namespace

// Shrinks but never enlarges beyond the minimum side: 5120x2880 is scaled by 0.75 to 3840x2160,
// while 1920x1080 stays as it is. The 1.0 in the maximum avoids a division by zero for an empty
// target.
OVLCaptureSize screenCaptureSize(double width, double height) {
  const double scale = std::min(kMaxCaptureSide / std::max({width, height, 1.0}), 1.0);
  return {evenAtLeast16(width * scale), evenAtLeast16(height * scale)};
}

// The fastest refresh wins, with 60 as the floor: 60 and 144 give 144, a lone 50 gives 60. The
// environment variable pins the rate to 60.
double screenCaptureFrameRate(const std::vector<double>& refreshRates) {
  double rate = 60;
  if (latencyBaseline()) return rate;
  for (double refresh : refreshRates) rate = std::max(rate, refresh);
  return rate;
}

int screenCaptureQueueDepth() { return latencyBaseline() ? 5 : 3; }

// The X side of a capture: grabs the target's pixels through shared memory
// when the server offers it, else through plain image requests.
struct OVLScreenSource::Capture {
  // X requests are made only on a working connection, and flushed, since they would otherwise wait
  // in the output buffer. The mapping belongs to this process and is released either way.
  ~Capture() {
    if (scaler != nullptr) sws_freeContext(scaler);
    if (x != nullptr && !x->failed()) {
      if (segment != 0) xcb_shm_detach(x->get(), segment);
      if (redirected) xcb_composite_unredirect_window(x->get(), target.window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
      xcb_flush(x->get());
    }
    if (memory != nullptr) munmap(memory, memoryBytes);
  }

  // The segment is replaced only by a larger one; a smaller picture reuses it. A failure leaves no
  // segment behind, and grab() then falls back to a plain image for that picture and tries again
  // at the next.
  bool prepareSharedMemory(std::size_t bytes) {
    if (bytes <= memoryBytes) return true;
    if (segment != 0) xcb_shm_detach(x->get(), segment);
    if (memory != nullptr) munmap(memory, memoryBytes);
    segment = 0;
    memory = nullptr;
    memoryBytes = 0;
    const int fd = memfd_create("orvelune-capture", MFD_CLOEXEC);
    if (fd < 0) return false;
    void* mapped = ftruncate(fd, off_t(bytes)) == 0
                       ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                       : MAP_FAILED;
    if (mapped == MAP_FAILED) {
      close(fd);
      return false;
    }
    const xcb_shm_seg_t id = xcb_generate_id(x->get());
    // xcb closes the descriptor once sent.
    x11::Reply<xcb_generic_error_t> error(xcb_request_check(x->get(), xcb_shm_attach_fd_checked(x->get(), id, fd, 0)));
    if (error) {
      munmap(mapped, bytes);
      return false;
    }
    segment = id;
    memory = static_cast<std::uint8_t*>(mapped);
    memoryBytes = bytes;
    return true;
  }

  // The current picture of the target; false with the X error code (0 for
  // a vanished window) when there is none.
  bool grab(int* width, int* height, std::uint8_t* depth, int* errorCode) {
    *errorCode = 0;
    xcb_connection_t* c = x->get();
    xcb_drawable_t drawable = x->root();
    int left = target.x;
    int top = target.y;
    *width = target.width;
    *height = target.height;
    xcb_pixmap_t pixmap = XCB_NONE;
    if (target.window != 0) {
      // Asked anew for each picture, because a window can be resized. A missing answer leaves
      // errorCode at 0, which run() takes as a reason to wait.
      x11::Reply<xcb_get_geometry_reply_t> geometry(
          xcb_get_geometry_reply(c, xcb_get_geometry(c, target.window), nullptr));
      if (!geometry) return false;
      *width = geometry->width;
      *height = geometry->height;
      left = top = 0;
      drawable = target.window;
      if (redirected) {
        // The pixmap is named again for each grab: the server gives a redirected window a new one
        // when it is resized or mapped again, and an older name would keep showing the old
        // contents.
        pixmap = xcb_generate_id(c);
        x11::Reply<xcb_generic_error_t> error(
            xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, target.window, pixmap)));
        if (error) return false;  // unmapped or gone
        drawable = pixmap;
      }
    }
    bool ok = false;
    const std::size_t bytes = std::size_t(*width) * std::size_t(*height) * 4;
    if (useShm && prepareSharedMemory(bytes)) {
      xcb_generic_error_t* raw = nullptr;
      x11::Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
          c,
          xcb_shm_get_image(c, drawable, std::int16_t(left), std::int16_t(top), std::uint16_t(*width),
                            std::uint16_t(*height), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0),
          &raw));
      x11::Reply<xcb_generic_error_t> error(raw);
      if (reply) {
        pixels = memory;
        *depth = reply->depth;
        ok = true;
      } else if (error) {
        *errorCode = error->error_code;
      }
    } else {
      xcb_generic_error_t* raw = nullptr;
      plainImage.reset(xcb_get_image_reply(
          c,
          xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, std::int16_t(left), std::int16_t(top),
                        std::uint16_t(*width), std::uint16_t(*height), ~0u),
          &raw));
      x11::Reply<xcb_generic_error_t> error(raw);
      // A reply shorter than four bytes per pixel counts as no picture, since later code reads
      // width * height * 4 bytes.
      if (plainImage && std::size_t(xcb_get_image_data_length(plainImage.get())) >= bytes) {
        pixels = xcb_get_image_data(plainImage.get());
        *depth = plainImage->depth;
        ok = true;
      } else if (error) {
        *errorCode = error->error_code;
      }
    }
    if (pixmap != XCB_NONE) xcb_free_pixmap(c, pixmap);
    return ok;
  }

  // Fits the grabbed picture into `out` (black around it, opaque).
  bool scaleInto(media::PixelBuffer& out, int width, int height, bool keepAlpha) {
    const int outWidth = out.width();
    const int outHeight = out.height();
    // The smaller ratio keeps the whole picture visible: 800x600 in 1920x1080 has the ratios 2.4
    // and 1.8, becomes 1440x1080 and starts at left 240.
    const double scale = std::min(double(outWidth) / width, double(outHeight) / height);
    const int fitWidth = std::clamp(int(std::lround(width * scale)), 1, outWidth);
    const int fitHeight = std::clamp(int(std::lround(height * scale)), 1, outHeight);
    const int left = (outWidth - fitWidth) / 2;
    const int top = (outHeight - fitHeight) / 2;
    const std::size_t stride = out.bytesPerRow(0);
    // Buffers are reused, so without this the bars would show parts of an earlier picture. An
    // exact fit overwrites every pixel and skips it.
    if (fitWidth != outWidth || fitHeight != outHeight) {
      for (int y = 0; y < outHeight; ++y) {
        std::uint32_t* row = reinterpret_cast<std::uint32_t*>(out.row(0, y));
        std::fill(row, row + outWidth, 0xFF000000u);
      }
    }
    std::uint8_t* destination = out.planeData(0) + std::size_t(top) * stride + std::size_t(left) * 4;
    const std::size_t sourceStride = std::size_t(width) * 4;
    if (fitWidth == width && fitHeight == height) {
      for (int y = 0; y < height; ++y) {
        std::memcpy(destination + std::size_t(y) * stride, pixels + std::size_t(y) * sourceStride, sourceStride);
      }
    } else {
      // Hands back the same context while the sizes hold and replaces it when they change, so the
      // result must be stored over the old pointer.
      scaler = sws_getCachedContext(scaler, width, height, AV_PIX_FMT_BGRA, fitWidth, fitHeight, AV_PIX_FMT_BGRA,
                                    SWS_BILINEAR, nullptr, nullptr, nullptr);
      if (scaler == nullptr) return false;
      const std::uint8_t* sourcePlanes[1] = {pixels};
      const int sourceStrides[1] = {int(sourceStride)};
      std::uint8_t* destinationPlanes[1] = {destination};
      const int destinationStrides[1] = {int(stride)};
      sws_scale(scaler, sourcePlanes, sourceStrides, 0, height, destinationPlanes, destinationStrides);
    }
    // At depth 24 the fourth byte carries no defined value, so it is set opaque. The bars already
    // are.
    if (!keepAlpha) {
      for (int y = top; y < top + fitHeight; ++y) {
        std::uint8_t* row = out.row(0, y) + std::size_t(left) * 4;
        for (int i = 0; i < fitWidth; ++i) row[i * 4 + 3] = 0xFF;
      }
    }
    return true;
  }

  std::unique_ptr<x11::Connection> x;
  Target target;
  bool redirected = false;
  bool useShm = false;
  xcb_shm_seg_t segment = 0;
  std::uint8_t* memory = nullptr;
  std::size_t memoryBytes = 0;
  x11::Reply<xcb_get_image_reply_t> plainImage;
  // Borrowed from memory or plainImage, and valid until the next grab().
  const std::uint8_t* pixels = nullptr;
  SwsContext* scaler = nullptr;
  std::vector<media::PixelBufferRef> ring;
  std::uint64_t lastHash = 0;
  bool hasPicture = false;
};

std::shared_ptr<OVLScreenSource> OVLScreenSource::create(const Target& target, std::string name,
                                                         std::shared_ptr<media::OVLTextureCache> cache,
                                                         OVLLiveError* error) {
  auto fail = [&](const std::string& text) -> std::shared_ptr<OVLScreenSource> {
    if (error != nullptr) *error = text == message::kScreenGone ? liveError(text) : OVLLiveError{"xcb", 1, text};
    return nullptr;
  };
  std::string why;
  auto x = x11::Connection::open(target.xDisplay, &why);
  if (x == nullptr) return fail(why);
  const xcb_setup_t* setup = xcb_get_setup(x->get());
  // Hashing, copying and scaling take a pixel as four bytes with the lowest byte first. Displays
  // whose root depth is stored in another way are refused here, before a thread exists.
  bool thirtyTwoBits = false;
  for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0; xcb_format_next(&formats)) {
    if (formats.data->depth == x->screen()->root_depth) thirtyTwoBits = formats.data->bits_per_pixel == 32;
  }
  if (!thirtyTwoBits || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
    return fail("The X display's pixel layout can't be captured.");
  }

  auto capture = std::make_unique<Capture>();
  capture->target = target;
  double width = target.width;
  double height = target.height;
  if (target.window != 0) {
    x11::Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(x->get(), xcb_get_geometry(x->get(), target.window), nullptr));
    if (!geometry) return fail(message::kScreenGone);
    width = geometry->width;
    height = geometry->height;
    if (x->hasExtension("Composite")) {
      x11::Reply<xcb_composite_query_version_reply_t> version(xcb_composite_query_version_reply(
          x->get(), xcb_composite_query_version(x->get(), 0, 2), nullptr));
      // Automatic redirection keeps the window drawn on screen and also gives it a pixmap of its
      // own, so parts covered by other windows can be read. If it is refused, or the extension is
      // older than 0.2, grab() reads the window directly.
      x11::Reply<xcb_generic_error_t> refused(xcb_request_check(
          x->get(),
          xcb_composite_redirect_window_checked(x->get(), target.window, XCB_COMPOSITE_REDIRECT_AUTOMATIC)));
      capture->redirected = version && (version->major_version > 0 || version->minor_version >= 2) && !refused;
    }
  } else if (width <= 0 || height <= 0) {
    return fail(message::kScreenGone);
  }
  if (x->hasExtension("MIT-SHM")) {
    x11::Reply<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(x->get(), xcb_shm_query_version(x->get()), nullptr));
    // Passing a descriptor to the server, as prepareSharedMemory() does, came with version 1.2.
    capture->useShm = version && (version->major_version > 1 || version->minor_version >= 2);
  }
  std::vector<double> refreshRates;
  for (const x11::Output& output : x11::outputs(*x)) refreshRates.push_back(output.refreshRate);
  capture->x = std::move(x);

  std::shared_ptr<OVLScreenSource> source(new OVLScreenSource());
  source->cache_ = std::move(cache);
  source->setName(std::move(name));
  source->setSrgb(true);
  source->setFrameRate(screenCaptureFrameRate(refreshRates));
  source->size_ = screenCaptureSize(width, height);
  source->queueDepth_ = screenCaptureQueueDepth();
  source->capture_ = std::move(capture);
  // Started last, because run() reads capture_, size_, queueDepth_, cache_ and the frame rate
  // without a lock. The raw pointer relies on the destructor joining the thread.
  source->thread_ = std::thread([raw = source.get()] { raw->run(); });
  log::write(log::Level::Info, "live", "screen %s at %.0fx%.0f", source->name().c_str(), double(source->size_.width),
             double(source->size_.height));
  return source;
}

OVLScreenSource::~OVLScreenSource() { stop(); }

void OVLScreenSource::stop() {
  {
    // Set under the mutex so that run() can't check the flag and then miss the wake-up.
    std::lock_guard guard(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // A thread can't join itself, so a call from the capture thread just sets the flag.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

bool OVLScreenSource::capturedWindowOnScreen() {
  if (windowID_ == 0) return true;
  if (capture_ == nullptr || capture_->x == nullptr || capture_->x->failed()) return true;
  return x11::windowViewable(*capture_->x, windowID_);
}

void OVLScreenSource::run() {
  pthread_setname_np(pthread_self(), "ovl.live.screen");
  Capture& capture = *capture_;
  const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(1.0 / frameRate()));
  auto next = std::chrono::steady_clock::now();
  bool started = false;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      // True means stopping; a timeout gives false and lets the next picture be taken. next begins
      // at the current time, so the first grab comes at once.
      if (wake_.wait_until(lock, next, [this] { return stopping_; })) return;
    }
    next += interval;
    // After a long delay the schedule restarts from now instead of catching up in a burst. At 60
    // per second, a check 40 ms after the planned time is past the limit of about 33 ms.
    if (std::chrono::steady_clock::now() > next + interval) next = std::chrono::steady_clock::now();

    int width = 0;
    int height = 0;
    int errorCode = 0;
    std::uint8_t depth = 24;
    const bool grabbed = capture.grab(&width, &height, &depth, &errorCode);
    const double captureTime = hostTimeNow();
    // Checked before grabbed, because a broken connection also makes the grab fail, and the loop
    // would go on waiting for a picture that can't come.
    if (capture.x->failed()) {
      end(message::kScreenCaptureStopped);
      return;
    }
    if (!grabbed) {
      // An X error is final only before the first good picture; later ones are waited out, as is a
      // failed grab without an error code.
      if (!started && errorCode != 0) {
        const std::string description = "The X server refused the capture (error " + std::to_string(errorCode) + ").";
        log::write(log::Level::Error, "live", "screen capture: %s", description.c_str());
        end(description);
        return;
      }
      continue;  // a window that is unmapped or gone sends nothing
    }
    started = true;
    const std::uint64_t hash = pictureHash(capture.pixels, width, height, std::size_t(width) * 4);
    if (capture.hasPicture && hash == capture.lastHash) continue;  // nothing changed

    // A buffer the consumers no longer hold, or a new one while fewer than
    // the queue depth exist; otherwise the frame is dropped.
    media::PixelBufferRef buffer;
    // A count of 1 means the ring alone holds the buffer. The loop takes a reference, as a copy
    // would raise the count to 2.
    for (auto& candidate : capture.ring) {
      if (candidate.use_count() == 1) {
        buffer = candidate;
        break;
      }
    }
    if (buffer == nullptr && int(capture.ring.size()) < queueDepth_) {
      buffer = media::PixelBuffer::create(media::PixelFormat::BGRA8, size_.width, size_.height);
      if (buffer != nullptr) capture.ring.push_back(buffer);
    }
    if (buffer == nullptr || !capture.scaleInto(*buffer, width, height, depth == 32)) continue;
    // Recorded only after scaling, so a picture dropped for want of a buffer is tried again even
    // if the screen stays still.
    capture.lastHash = hash;
    capture.hasPicture = true;
    auto frame = cache_ != nullptr ? cache_->frameForPixelBuffer(buffer, gpu::kTextureUsageShaderRead) : nullptr;
    if (frame == nullptr) continue;
    frame->setCaptureTime(captureTime);
    deliver(std::move(frame));
  }
}

std::shared_ptr<OVLLiveSource> OVLMakeScreenSource(const OVLLiveSourceInfo& info,
                                                   std::shared_ptr<media::OVLTextureCache> cache, OVLLiveError* error) {
  OVLScreenSource::Target target;
  // Payload and kind must agree. Window number 0 is refused in the second branch, because in
  // Target it stands for a display.
  if (const auto* display = std::get_if<OVLDisplayPayload>(&info.payload());
      display != nullptr && info.kind() == kLiveSourceDisplay) {
    target = {display->xDisplay, 0, display->x, display->y, display->width, display->height};
  } else if (const auto* window = std::get_if<OVLWindowPayload>(&info.payload());
             window != nullptr && info.kind() == kLiveSourceWindow && window->window != 0) {
    target = {window->xDisplay, window->window, 0, 0, window->width, window->height};
  } else {
    if (error != nullptr) *error = liveError(message::kScreenGone);
    return nullptr;
  }
  auto source = OVLScreenSource::create(target, info.name(), std::move(cache), error);
  if (source != nullptr && target.window != 0) source->setWindowID(target.window);
  return source;
}

}  // namespace orvelune::live
