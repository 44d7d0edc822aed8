/*
 * Runs one camera as a live source: a thread of its own takes frames from the device, converts
 * them to BGRA and delivers them as textures. create() settles the format and starts the stream
 * before the thread begins, so the thread finds everything in place. stop() waits for the thread
 * and then stops the device. A camera that is lost while running ends the source with a message.
 */
#include "orvelune/live/camera_source.h"

#include <pthread.h>

#include <cerrno>

#include "orvelune/log.h"

namespace orvelune::live {

std::shared_ptr<OVLCameraSource> OVLCameraSource::create(std::unique_ptr<OVLCameraDevice> device, std::string name,
                                                         std::shared_ptr<media::OVLTextureCache> cache,
                                                         OVLLiveError* error) {
  auto fail = [&](const char* text) -> std::shared_ptr<OVLCameraSource> {
    if (error != nullptr) *error = liveError(text);
    return nullptr;
  };
  if (device == nullptr) return fail(message::kCameraInUse);
  std::shared_ptr<OVLCameraSource> source(new OVLCameraSource());
  source->cache_ = std::move(cache);
  source->setName(std::move(name));
  source->setSrgb(false);
  source->setFrameRate(cameraFrameRate(device->frameInterval()));
  std::optional<OVLCameraFormat> format = negotiateCameraFormat(*device);
  if (!format || format->width <= 0 || format->height <= 0) return fail(message::kCameraUnreadable);
  source->format_ = *format;
  if (const int status = device->start(); status != 0) {
    device->stop();
    return fail(status == EACCES || status == EPERM ? message::kCameraNotAllowed : message::kCameraInUse);
  }
  source->device_ = std::move(device);
  // Started last, since run() uses the device and the format. The raw pointer holds because the
  // destructor joins the thread through stop().
  source->thread_ = std::thread([raw = source.get()] { raw->run(); });
  log::write(log::Level::Info, "live", "camera %s at %.2f fps", source->name().c_str(), source->frameRate());
  return source;
}

OVLCameraSource::~OVLCameraSource() { stop(); }

void OVLCameraSource::stop() {
  if (stopping_.exchange(true)) return;
  // A thread cannot join itself, so a stop from within run() skips the wait. Otherwise the device
  // is stopped only once the thread has left it.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  if (device_ != nullptr) device_->stop();
}

void OVLCameraSource::run() {
  // Linux takes at most 15 characters for a thread name, and this one has exactly 15.
  pthread_setname_np(pthread_self(), "ovl.live.camera");
  OVLCameraConverter converter(format_);
  auto pool = media::PixelBufferPool::create(media::PixelFormat::BGRA8, format_.width, format_.height, 3);
  while (!stopping_.load()) {
    OVLCameraDevice::Buffer captured;
    // The limit of 100 ms lets the loop look at stopping_ regularly even when no frames come.
    const int status = device_->next(captured, 100);
    if (status == ETIMEDOUT) continue;
    if (status != 0) {
      if (!stopping_.load()) end(message::kCameraDisconnected);
      return;
    }
    media::PixelBufferRef picture = pool != nullptr ? pool->makeBuffer() : nullptr;
    const bool converted = picture != nullptr && converter.convert(captured.data, captured.bytes, *picture);
    const double captureTime = captured.timestamp;
    // The pixels have been copied by now, and the driver gets its buffer back even when the
    // conversion failed.
    device_->release(captured);
    if (!converted || cache_ == nullptr) continue;
    auto frame = cache_->frameForPixelBuffer(picture, gpu::kTextureUsageShaderRead);
    if (frame == nullptr) continue;
    if (captureTime > 0) frame->setCaptureTime(captureTime);
    deliver(std::move(frame));
  }
}

std::shared_ptr<OVLLiveSource> OVLMakeCameraSource(const OVLLiveSourceInfo& info,
                                                   std::shared_ptr<media::OVLTextureCache> cache, OVLLiveError* error) {
  // Lists the cameras afresh, so an identifier that is no longer present leads to the message
  // after the loop.
  for (const OVLCameraDescription& camera : enumerateCameras()) {
    if (camera.identifier != info.identifier()) continue;
    int status = 0;
    auto device = openV4L2Camera(camera.path, &status);
    if (device == nullptr) {
      if (error != nullptr) {
        *error = liveError(status == EACCES || status == EPERM ? message::kCameraNotAllowed : message::kCameraInUse);
      }
      return nullptr;
    }
    return OVLCameraSource::create(std::move(device), camera.name, std::move(cache), error);
  }
  if (error != nullptr) *error = liveError(message::kCameraGone);
  return nullptr;
}

}  // namespace orvelune::live
