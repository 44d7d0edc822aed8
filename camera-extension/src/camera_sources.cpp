/*
 * Carries pictures from the sink stream, where a client pushes them, to the source stream, where
 * other programs read them. A chain of requests, `consume` to `handleAnswer` and back, keeps the
 * newest picture, while a repeating timer calls `sendFrame` to send that picture or, when it is
 * too old, the closed card. The two halves meet only in `latest_` and `latestAt_`, which need no
 * lock because the work on them is posted to the frame queue. The stream sources hold the device
 * weakly and forward starts and stops to it. A sink stream has to be authorised before it is
 * started, since the start uses the remembered client.
 */
#include "camera_sources.h"

#include "closed_card.h"
#include "identity.h"

namespace orvelune::camera {

namespace {

// A picture is shown while it is younger than two seconds.
constexpr std::uint64_t kNewestPictureAge = 1'999'999'999;
// Nanoseconds, so 20 ms: the pause before asking again after an answer without a picture.
constexpr std::uint64_t kConsumeRetryDelay = 20'000'000;
constexpr std::uint64_t kTimerLeeway = 2'000'000;

}  // namespace

// ---------------------------------------------------------------- device

DeviceSource::DeviceSource(CameraEnvironment environment) : environment_(std::move(environment)) {}

// The object must already belong to a `shared_ptr` when the streams are made, because they keep
// weak references to it; a constructor alone could not hand those out. On failure the value is
// null and the text says why.
Made<DeviceSource> DeviceSource::create(const std::string& name, CameraEnvironment environment) {
  std::shared_ptr<DeviceSource> self(new DeviceSource(std::move(environment)));
  self->queue_ = self->environment_.makeQueue(kFrameQueueLabel);
  self->device_ = std::make_shared<Device>(name, kDeviceIdentifier, kDeviceIdentifier, *self,
                                           self->environment_.transports);
  self->format_ = videoFormatDescription(kPixelFormatBGRA, kStreamWidth, kStreamHeight);
  const StreamFormat streamFormat{self->format_, kFrameDuration, kFrameDuration, {}};

  // Each stream source comes before its stream, which keeps a plain reference to it. The way back
  // to the device is weak, as a strong pointer would form a ring with `source_` and `sink_` and
  // nothing would be freed.
  self->source_ = std::make_shared<StreamSource>(streamFormat, self);
  self->source_->stream = std::make_shared<Stream>(kOutputStreamName, kOutputStreamIdentifier,
                                                   StreamDirection::source, ClockType::hostTime, *self->source_);
  self->sink_ = std::make_shared<StreamSink>(streamFormat, self);
  self->sink_->stream = std::make_shared<Stream>(kInputStreamName, kInputStreamIdentifier, StreamDirection::sink,
                                                 ClockType::hostTime, *self->sink_);
  // Adding a stream opens its transport. If either step fails, `self` is dropped on return and its
  // destructor closes what was already opened.
  std::optional<Error> failure = self->device_->addStream(self->source_->stream);
  if (!failure) failure = self->device_->addStream(self->sink_->stream);
  if (failure) return {nullptr, "Orvelune camera: couldn't add the streams: " + failure->description};

  // Drawn once and reused for each frame without a fresh picture. If it is null, `sendFrame` sends
  // nothing at such times.
  self->card_ = self->closedCard();
  return {self, {}};
}

DeviceSource::~DeviceSource() {
  // Closed explicitly because the provider's list also holds the device, so letting go of
  // `device_` here need not run its destructor.
  if (device_ != nullptr) device_->close();
}

PropertySet DeviceSource::availableProperties() const {
  return {Property::deviceTransportType, Property::deviceModel};
}

DeviceProperties DeviceSource::deviceProperties(const PropertySet& requested) const {
  DeviceProperties properties;
  if (requested.contains(Property::deviceTransportType)) properties.transportType = kTransportTypeVirtual;
  if (requested.contains(Property::deviceModel)) properties.model = kDeviceModel;
  return properties;
}

std::optional<Error> DeviceSource::setDeviceProperties(const DeviceProperties&) { return std::nullopt; }

PixelBufferRef DeviceSource::closedCard() const {
  return environment_.drawCard ? environment_.drawCard() : drawClosedCard(cardFontFile());
}

// A set `timer_` means running, so a second start changes nothing. Both closures hold the device
// weakly: the timer belongs to the device, and a strong pointer in its callback would keep the
// device alive for as long as the timer exists.
void DeviceSource::startSource() {
  queue_->async([weak = weak_from_this()] {
    const auto self = weak.lock();
    if (self == nullptr || self->timer_ != nullptr) return;
    self->timer_ = self->queue_->repeating(kFrameDuration, kTimerLeeway, [weak] {
      if (const auto owner = weak.lock()) owner->sendFrame();
    });
  });
}

void DeviceSource::stopSource() {
  queue_->async([weak = weak_from_this()] {
    const auto self = weak.lock();
    if (self == nullptr || self->timer_ == nullptr) return;
    self->timer_->cancel();
    // Emptying the pointer is what lets a later start make a new timer. `latest_` stays, so a
    // quick restart can still show a picture that is young enough.
    self->timer_.reset();
  });
}

void DeviceSource::sendFrame() {
  const std::uint64_t now = environment_.clock->nowNanoseconds();
  // The null test comes first, so `latestAt_` counts only once a picture has arrived. With
  // `latestAt_` at 5'000'000'000, a frame at 6'999'999'999 still shows the picture and one a
  // nanosecond later shows the card.
  const PixelBufferRef picture = latest_ != nullptr && now - latestAt_ <= kNewestPictureAge ? latest_ : card_;
  if (picture == nullptr) return;
  const SampleTiming timing{kFrameDuration, MediaTime::nanoseconds(environment_.clock->nowNanoseconds()), {}};
  // The description is kept between frames and made anew only when it no longer fits, for example
  // when the card gives way to a picture of another size.
  if (sentFormat_ == nullptr || !formatDescriptionMatchesImageBuffer(sentFormat_, picture)) {
    sentFormat_ = formatDescriptionForImageBuffer(picture);
  }
  if (sentFormat_ == nullptr) return;
  if (const auto sample = readySampleBuffer(picture, sentFormat_, timing)) source_->stream->send(*sample, 0, now);
}

// Each start takes a new generation number, which ends the request chain of an earlier one. If
// chain 1 awaits an answer when a second start makes the number 2, that answer's picture is still
// stored, but its `consume(1)` returns at once and only chain 2 goes on.
void DeviceSource::startSink(const ClientRef& client) {
  queue_->async([weak = weak_from_this(), client] {
    const auto self = weak.lock();
    if (self == nullptr) return;
    self->sinkClient_ = client;
    self->sinking_ = true;
    self->consume(++self->sinkGeneration_);
  });
}

void DeviceSource::stopSink() {
  queue_->async([weak = weak_from_this()] {
    const auto self = weak.lock();
    if (self == nullptr) return;
    self->sinking_ = false;
    self->sinkClient_.reset();
    // Raising the number here too keeps an answer or retry still under way from joining the chain
    // of a later start.
    ++self->sinkGeneration_;
  });
}

// Asks for one sample; the next request comes only from `handleAnswer`, so a chain has at most one
// request open.
void DeviceSource::consume(std::int64_t generation) {
  if (!sinking_ || generation != sinkGeneration_ || sinkClient_ == nullptr) return;
  // The answer comes on the transport's thread; only the frame queue touches
  // the fields, and an owner that is gone by then is not brought back.
  sink_->stream->consumeSampleBuffer(
      sinkClient_, [weak = weak_from_this(), queue = queue_, generation](
                       std::optional<SampleBuffer> sample, std::uint64_t sequenceNumber, std::uint32_t, bool,
                       std::optional<Error>) {
        // `expired` is used rather than `lock`, as a strong pointer taken here could become the
        // last one and run the destructor, which closes the transports, on the transport's own
        // thread. The closure carries the queue itself so that it need not reach through the
        // owner.
        if (weak.expired()) return;
        queue->async([weak, generation, sample = std::move(sample), sequenceNumber]() mutable {
          if (const auto self = weak.lock()) self->handleAnswer(generation, std::move(sample), sequenceNumber);
        });
      });
}

// A picture is stamped with its time of arrival, not a time from the sample, and the next request
// follows at once. An empty answer, an error or a sample without an image leaves the old picture
// in place.
void DeviceSource::handleAnswer(std::int64_t generation, std::optional<SampleBuffer> sample,
                                std::uint64_t sequenceNumber) {
  if (sample && sample->imageBuffer != nullptr) {
    latest_ = std::move(sample->imageBuffer);
    latestAt_ = environment_.clock->nowNanoseconds();
    sink_->stream->notifyScheduledOutputChanged(sequenceNumber, latestAt_);
    consume(generation);
    return;
  }
  // Without the pause, a stream that answers at once with nothing would keep the queue busy; 20 ms
  // limits this to about 50 requests a second.
  queue_->after(kConsumeRetryDelay, [weak = weak_from_this(), generation] {
    if (const auto self = weak.lock()) self->consume(generation);
  });
}

// ---------------------------------------------------------------- streams

namespace {

// Index 0 is the only format, since both streams offer a list of one. The shortest frame duration
// stands for the rate because the longest is set to the same value.
StreamProperties commonStreamProperties(const PropertySet& requested, const StreamFormat& format) {
  StreamProperties properties;
  if (requested.contains(Property::streamActiveFormatIndex)) properties.activeFormatIndex = 0;
  if (requested.contains(Property::streamFrameDuration)) properties.frameDuration = format.minFrameDuration;
  return properties;
}

}  // namespace

StreamSource::StreamSource(StreamFormat format, std::weak_ptr<DeviceSource> owner)
    : format_(std::move(format)), owner_(std::move(owner)) {}

std::vector<StreamFormat> StreamSource::formats() const { return {format_}; }

PropertySet StreamSource::availableProperties() const {
  return {Property::streamActiveFormatIndex, Property::streamFrameDuration};
}

StreamProperties StreamSource::streamProperties(const PropertySet& requested) const {
  return commonStreamProperties(requested, format_);
}

std::optional<Error> StreamSource::setStreamProperties(const StreamProperties&) { return std::nullopt; }

bool StreamSource::authorizedToStartStream(const ClientRef&) { return true; }

// Once the device is gone there is nothing to start, and the call still reports success.
std::optional<Error> StreamSource::startStream() {
  if (const auto owner = owner_.lock()) owner->startSource();
  return std::nullopt;
}

std::optional<Error> StreamSource::stopStream() {
  if (const auto owner = owner_.lock()) owner->stopSource();
  return std::nullopt;
}

StreamSink::StreamSink(StreamFormat format, std::weak_ptr<DeviceSource> owner)
    : format_(std::move(format)), owner_(std::move(owner)) {}

std::vector<StreamFormat> StreamSink::formats() const { return {format_}; }

PropertySet StreamSink::availableProperties() const {
  return {Property::streamActiveFormatIndex,           Property::streamFrameDuration,
          Property::streamSinkBufferQueueSize,         Property::streamSinkBuffersRequiredForStartup,
          Property::streamSinkBufferUnderrunCount,     Property::streamSinkEndOfData};
}

StreamProperties StreamSink::streamProperties(const PropertySet& requested) const {
  StreamProperties properties = commonStreamProperties(requested, format_);
  // One buffer is enough to start, which suits a device that keeps only the newest picture.
  if (requested.contains(Property::streamSinkBufferQueueSize)) properties.sinkBufferQueueSize = 1;
  if (requested.contains(Property::streamSinkBuffersRequiredForStartup)) properties.sinkBuffersRequiredForStartup = 1;
  return properties;
}

std::optional<Error> StreamSink::setStreamProperties(const StreamProperties&) { return std::nullopt; }

bool StreamSink::authorizedToStartStream(const ClientRef& client) {
  std::lock_guard lock(mutex_);
  client_ = client;
  return true;
}

std::optional<Error> StreamSink::startStream() {
  // The client is copied under the lock and the lock released before the device is called.
  const ClientRef authorised = client();
  if (authorised == nullptr) return Error{kErrorDomain, 1, {}};
  if (const auto owner = owner_.lock()) owner->startSink(authorised);
  return std::nullopt;
}

std::optional<Error> StreamSink::stopStream() {
  if (const auto owner = owner_.lock()) owner->stopSink();
  return std::nullopt;
}

// Returns a copy, so the caller's reference stays good if another client is authorised meanwhile.
ClientRef StreamSink::client() const {
  std::lock_guard lock(mutex_);
  return client_;
}

// ---------------------------------------------------------------- provider

Made<ProviderSource> ProviderSource::create(CameraEnvironment environment) {
  std::shared_ptr<ProviderSource> self(new ProviderSource());
  // The provider keeps a reference to this object, so it must not outlive it; owning it here
  // ensures that.
  self->provider_ = std::make_unique<Provider>(*self);
  Made<DeviceSource> device = DeviceSource::create(kDeviceName, std::move(environment));
  if (device.value == nullptr) return {nullptr, device.failure};
  self->deviceSource_ = std::move(device.value);
  // Members are destroyed in reverse order, so `deviceSource_` is let go before `provider_`, while
  // the provider still lists the device.
  if (const auto failure = self->provider_->addDevice(self->deviceSource_->device())) {
    return {nullptr, "Orvelune camera: couldn't add the device: " + failure->description};
  }
  return {self, {}};
}

std::optional<Error> ProviderSource::connectClient(const ClientRef&) { return std::nullopt; }

void ProviderSource::disconnectClient(const ClientRef&) {}

PropertySet ProviderSource::availableProperties() const { return {Property::providerManufacturer}; }

ProviderProperties ProviderSource::providerProperties(const PropertySet& requested) const {
  ProviderProperties properties;
  if (requested.contains(Property::providerManufacturer)) properties.manufacturer = kManufacturer;
  return properties;
}

std::optional<Error> ProviderSource::setProviderProperties(const ProviderProperties&) { return std::nullopt; }

}  // namespace orvelune::camera
