/*
 * Turns images shared by another program into live source frames: the client's callback uploads
 * each new image to a fresh GPU texture and delivers it, while a directory observer ends the
 * source once its server retires. Both callbacks hold a weak pointer, so neither keeps the source
 * alive. stop() takes down the observer and the client, and the destructor calls it again.
 */
#include "orvelune/live/syphon_source.h"

namespace orvelune::live {

std::shared_ptr<OVLSyphonSource> OVLSyphonSource::create(const OVLFrameShareServerDescription& server,
                                                         std::string name, std::shared_ptr<gpu::Device> device,
                                                         OVLLiveError* error,
                                                         std::shared_ptr<OVLFrameShareDirectory> directory) {
  std::shared_ptr<OVLSyphonSource> source(new OVLSyphonSource());
  source->server_ = server;
  source->device_ = std::move(device);
  source->setName(std::move(name));
  source->setSrgb(true);
  source->setFrameRate(60);
  std::weak_ptr<OVLSyphonSource> weak = source;
  // Works on the client it is handed, not on client_, so it does not depend on the assignment
  // having finished.
  source->client_ = std::make_unique<OVLFrameShareClient>(server, [weak](OVLFrameShareClient& client) {
    auto self = weak.lock();
    if (self == nullptr || self->device_ == nullptr) return;
    media::PixelBufferRef picture = client.newFrameImage();
    if (picture == nullptr) return;
    gpu::TextureDescriptor descriptor;
    descriptor.format = gpu::PixelFormat::BGRA8Unorm;
    descriptor.width = std::uint32_t(picture->width());
    descriptor.height = std::uint32_t(picture->height());
    descriptor.usage = gpu::kTextureUsageShaderRead;
    descriptor.label = "Orvelune frame share";
    gpu::TextureHandle texture = self->device_->newTexture(descriptor);
    if (!texture) return;
    auto owned = std::make_shared<media::OVLOwnedTexture>(self->device_, texture);
    if (!self->device_->replaceRegion(texture, picture->planeData(0), picture->bytesPerRow(0)).ok()) return;
    auto frame = std::make_shared<media::OVLFrame>(texture, owned);
    frame->setCaptureTime(hostTimeNow());
    self->deliver(std::move(frame));
  });
  if (!source->client_->isValid()) {
    // With client_ and directory_ both null, the stop() run by the destructor has nothing to undo.
    source->client_.reset();
    if (error != nullptr) *error = liveError(message::kServerUnreachable);
    return nullptr;
  }
  source->directory_ = directory != nullptr ? std::move(directory) : OVLFrameShareDirectory::shared();
  // The uuid is copied because server is a reference that the observer can outlive.
  source->retireObserver_ = source->directory_->addRetireObserver([weak, uuid = server.uuid](const std::string& gone) {
    auto self = weak.lock();
    if (self != nullptr && gone == uuid) self->end(message::kServerClosed);
  });
  return source;
}

OVLSyphonSource::~OVLSyphonSource() { stop(); }

void OVLSyphonSource::stop() {
  // Zero means no observer is registered, which makes a second stop() skip the removal.
  if (directory_ != nullptr && retireObserver_ != 0) directory_->removeRetireObserver(retireObserver_);
  retireObserver_ = 0;
  if (client_ != nullptr) client_->stop();
  client_.reset();
}

std::shared_ptr<OVLLiveSource> OVLMakeSyphonSource(const OVLLiveSourceInfo& info, std::shared_ptr<gpu::Device> device,
                                                   OVLLiveError* error) {
  // get_if gives null when the payload holds another kind of source.
  const auto* server = std::get_if<OVLFrameShareServerDescription>(&info.payload());
  if (server == nullptr) {
    if (error != nullptr) *error = liveError(message::kServerGone);
    return nullptr;
  }
  return OVLSyphonSource::create(*server, info.name(), std::move(device), error);
}

}  // namespace orvelune::live
