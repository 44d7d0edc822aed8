// The camera's answers to the system: the provider, the device with the
// frame flow between its two streams, and the two stream sources.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "extension.h"
#include "frame_queue.h"

namespace orvelune::camera {

class StreamSource;
class StreamSink;

// What the camera runs on: its clock, its frame queue, the transports of
// its streams and the drawing of the closed card.
struct CameraEnvironment {
  std::shared_ptr<const Clock> clock;
  std::function<std::shared_ptr<FrameQueue>(const std::string& label)> makeQueue;
  StreamTransports transports;
  std::function<PixelBufferRef()> drawCard;
};

// A thing made at start, or the message the process ends with.
template <typename T>
struct Made {
  std::shared_ptr<T> value;
  std::string failure;
};

class DeviceSource final : public DeviceSourceProtocol, public std::enable_shared_from_this<DeviceSource> {
 public:
  static Made<DeviceSource> create(const std::string& name, CameraEnvironment environment);
  // Closes the streams' transports first: nothing calls in afterwards.
  ~DeviceSource() override;
  DeviceSource(const DeviceSource&) = delete;
  DeviceSource& operator=(const DeviceSource&) = delete;

  PropertySet availableProperties() const override;
  DeviceProperties deviceProperties(const PropertySet& requested) const override;
  std::optional<Error> setDeviceProperties(const DeviceProperties& properties) override;

  // These return at once; the work runs on the frame queue.
  void startSource();
  void stopSource();
  void startSink(const ClientRef& client);
  void stopSink();
  // Frame queue only.
  void sendFrame();
  void consume(std::int64_t generation);

  const std::shared_ptr<Device>& device() const { return device_; }
  const std::shared_ptr<StreamSource>& source() const { return source_; }
  const std::shared_ptr<StreamSink>& sink() const { return sink_; }
  const std::shared_ptr<FrameQueue>& queue() const { return queue_; }
  const FormatDescriptionRef& format() const { return format_; }
  // Frame queue only.
  const PixelBufferRef& card() const { return card_; }
  const PixelBufferRef& latest() const { return latest_; }
  std::int64_t sinkGeneration() const { return sinkGeneration_; }
  const FormatDescriptionRef& sentFormat() const { return sentFormat_; }

 private:
  explicit DeviceSource(CameraEnvironment environment);
  PixelBufferRef closedCard() const;
  void handleAnswer(std::int64_t generation, std::optional<SampleBuffer> sample, std::uint64_t sequenceNumber);

  CameraEnvironment environment_;
  std::shared_ptr<Device> device_;
  std::shared_ptr<StreamSource> source_;
  std::shared_ptr<StreamSink> sink_;
  std::shared_ptr<FrameQueue> queue_;
  // From here on: frame queue only.
  std::shared_ptr<QueueTimer> timer_;
  FormatDescriptionRef format_;
  PixelBufferRef latest_;
  std::uint64_t latestAt_ = 0;
  PixelBufferRef card_;
  ClientRef sinkClient_;
  bool sinking_ = false;
  std::int64_t sinkGeneration_ = 0;
  FormatDescriptionRef sentFormat_;
};

// The output stream, which other programs read.
class StreamSource final : public StreamSourceProtocol {
 public:
  StreamSource(StreamFormat format, std::weak_ptr<DeviceSource> owner);

  std::vector<StreamFormat> formats() const override;
  PropertySet availableProperties() const override;
  StreamProperties streamProperties(const PropertySet& requested) const override;
  std::optional<Error> setStreamProperties(const StreamProperties& properties) override;
  bool authorizedToStartStream(const ClientRef& client) override;
  std::optional<Error> startStream() override;
  std::optional<Error> stopStream() override;

  std::shared_ptr<Stream> stream;

 private:
  StreamFormat format_;
  std::weak_ptr<DeviceSource> owner_;
};

// The input stream, into which the application pushes its picture.
class StreamSink final : public StreamSourceProtocol {
 public:
  StreamSink(StreamFormat format, std::weak_ptr<DeviceSource> owner);

  std::vector<StreamFormat> formats() const override;
  PropertySet availableProperties() const override;
  StreamProperties streamProperties(const PropertySet& requested) const override;
  std::optional<Error> setStreamProperties(const StreamProperties& properties) override;
  // Remembers the client (the last one wins) and lets it start.
  bool authorizedToStartStream(const ClientRef& client) override;
  // Fails (code 1 of the camera's domain) before any client was authorised.
  std::optional<Error> startStream() override;
  std::optional<Error> stopStream() override;

  ClientRef client() const;

  std::shared_ptr<Stream> stream;

 private:
  StreamFormat format_;
  std::weak_ptr<DeviceSource> owner_;
  mutable std::mutex mutex_;
  ClientRef client_;
};

class ProviderSource final : public ProviderSourceProtocol {
 public:
  static Made<ProviderSource> create(CameraEnvironment environment);
  ProviderSource(const ProviderSource&) = delete;
  ProviderSource& operator=(const ProviderSource&) = delete;

  std::optional<Error> connectClient(const ClientRef& client) override;
  void disconnectClient(const ClientRef& client) override;
  PropertySet availableProperties() const override;
  ProviderProperties providerProperties(const PropertySet& requested) const override;
  std::optional<Error> setProviderProperties(const ProviderProperties& properties) override;

  Provider& provider() { return *provider_; }
  const std::shared_ptr<DeviceSource>& deviceSource() const { return deviceSource_; }

 private:
  ProviderSource() = default;
  std::unique_ptr<Provider> provider_;
  std::shared_ptr<DeviceSource> deviceSource_;
};

}  // namespace orvelune::camera
