// The camera extension interface of this system: a provider publishes
// devices, a device publishes streams, and each of them answers the system's
// calls through a source object of the extension's own. Behind a stream, a
// transport carries its frames to and from other programs: a source stream's
// readers, or the application that feeds a sink stream.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "media.h"

namespace orvelune::camera {

enum class Property {
  providerManufacturer,
  deviceTransportType,
  deviceModel,
  streamActiveFormatIndex,
  streamFrameDuration,
  streamSinkBufferQueueSize,
  streamSinkBuffersRequiredForStartup,
  streamSinkBufferUnderrunCount,
  streamSinkEndOfData,
};
using PropertySet = std::set<Property>;

struct ProviderProperties {
  std::optional<std::string> manufacturer;
};

struct DeviceProperties {
  std::optional<std::uint32_t> transportType;
  std::optional<std::string> model;
};

struct StreamProperties {
  std::optional<std::int64_t> activeFormatIndex;
  std::optional<MediaTime> frameDuration;
  std::optional<std::uint32_t> sinkBufferQueueSize;
  std::optional<std::uint32_t> sinkBuffersRequiredForStartup;
  std::optional<std::uint32_t> sinkBufferUnderrunCount;
  std::optional<bool> sinkEndOfData;
};

struct Error {
  std::string domain;
  std::int64_t code = 0;
  std::string description;
};

// A program the system lets use a stream, known by what the kernel says of it.
struct Client {
  std::int32_t pid = 0;
  std::uint32_t uid = 0;
  std::uint64_t identifier = 0;
};
using ClientRef = std::shared_ptr<const Client>;

enum class StreamDirection { source, sink };
enum class ClockType { hostTime };

struct StreamFormat {
  FormatDescriptionRef formatDescription;
  MediaTime maxFrameDuration;
  MediaTime minFrameDuration;
  std::vector<MediaTime> validFrameDurations;
};

class ProviderSourceProtocol {
 public:
  virtual ~ProviderSourceProtocol() = default;
  virtual std::optional<Error> connectClient(const ClientRef& client) = 0;
  virtual void disconnectClient(const ClientRef& client) = 0;
  virtual PropertySet availableProperties() const = 0;
  virtual ProviderProperties providerProperties(const PropertySet& requested) const = 0;
  virtual std::optional<Error> setProviderProperties(const ProviderProperties& properties) = 0;
};

class DeviceSourceProtocol {
 public:
  virtual ~DeviceSourceProtocol() = default;
  virtual PropertySet availableProperties() const = 0;
  virtual DeviceProperties deviceProperties(const PropertySet& requested) const = 0;
  virtual std::optional<Error> setDeviceProperties(const DeviceProperties& properties) = 0;
};

class StreamSourceProtocol {
 public:
  virtual ~StreamSourceProtocol() = default;
  virtual std::vector<StreamFormat> formats() const = 0;
  virtual PropertySet availableProperties() const = 0;
  virtual StreamProperties streamProperties(const PropertySet& requested) const = 0;
  virtual std::optional<Error> setStreamProperties(const StreamProperties& properties) = 0;
  virtual bool authorizedToStartStream(const ClientRef& client) = 0;
  virtual std::optional<Error> startStream() = 0;
  virtual std::optional<Error> stopStream() = 0;
};

// The answer to a request for a sink stream's next sample: the sample (or
// none), its sequence number, discontinuity flags, whether more wait, and the
// error (or none). Called on a thread of the transport's.
using ConsumeCompletion = std::function<void(std::optional<SampleBuffer> sample, std::uint64_t sequenceNumber,
                                             std::uint32_t discontinuity, bool hasMoreSampleBuffers,
                                             std::optional<Error> error)>;

// Hands a source stream's samples to the programs that read it.
class SourceTransport {
 public:
  virtual ~SourceTransport() = default;
  virtual std::optional<Error> open() = 0;
  virtual void send(const SampleBuffer& sample, std::uint64_t hostTimeNanoseconds) = 0;
  virtual void close() = 0;
};

// Takes a sink stream's samples from the program that feeds it, and tells
// the stream's source when a client may start and stops.
class SinkTransport {
 public:
  virtual ~SinkTransport() = default;
  virtual std::optional<Error> open(StreamSourceProtocol& streamSource) = 0;
  virtual void consume(const ClientRef& client, ConsumeCompletion completion) = 0;
  virtual void notifyScheduledOutputChanged(std::uint64_t sequenceNumber, std::uint64_t hostTimeNanoseconds) = 0;
  // No call of the stream's source follows once this returns.
  virtual void close() = 0;
};

class Stream {
 public:
  Stream(std::string localizedName, std::string streamID, StreamDirection direction, ClockType clockType,
         StreamSourceProtocol& source);
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  const std::string& localizedName() const { return localizedName_; }
  const std::string& streamID() const { return streamID_; }
  StreamDirection direction() const { return direction_; }
  ClockType clockType() const { return clockType_; }
  StreamSourceProtocol& source() const { return source_; }

  // Source streams: hands a sample to the readers.
  void send(const SampleBuffer& sample, std::uint32_t discontinuity, std::uint64_t hostTimeNanoseconds);
  // Sink streams: asks for the client's next sample.
  void consumeSampleBuffer(const ClientRef& client, ConsumeCompletion completion);
  void notifyScheduledOutputChanged(std::uint64_t sequenceNumber, std::uint64_t hostTimeNanoseconds);

 private:
  friend class Device;
  std::string localizedName_;
  std::string streamID_;
  StreamDirection direction_;
  ClockType clockType_;
  StreamSourceProtocol& source_;
  // The frame clock's thread sends while the device may be closing: a
  // closed output takes no more samples.
  std::mutex outputLock_;
  std::shared_ptr<SourceTransport> output_;
  std::shared_ptr<SinkTransport> input_;
};

// The transports of a device's streams, one per direction.
struct StreamTransports {
  std::shared_ptr<SourceTransport> output;
  std::shared_ptr<SinkTransport> input;
};

class Device {
 public:
  Device(std::string localizedName, std::string deviceID, std::string legacyDeviceID, DeviceSourceProtocol& source,
         StreamTransports transports);
  // Closes the transports of its streams.
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  const std::string& localizedName() const { return localizedName_; }
  const std::string& deviceID() const { return deviceID_; }
  const std::string& legacyDeviceID() const { return legacyDeviceID_; }
  DeviceSourceProtocol& source() const { return source_; }
  const std::vector<std::shared_ptr<Stream>>& streams() const { return streams_; }

  // Opens the transport of the stream's direction; fails when it cannot be
  // opened or when the device has none for that direction.
  std::optional<Error> addStream(const std::shared_ptr<Stream>& stream);
  void close();

 private:
  std::string localizedName_;
  std::string deviceID_;
  std::string legacyDeviceID_;
  DeviceSourceProtocol& source_;
  StreamTransports transports_;
  std::vector<std::shared_ptr<Stream>> streams_;
};

class Provider {
 public:
  explicit Provider(ProviderSourceProtocol& source);
  Provider(const Provider&) = delete;
  Provider& operator=(const Provider&) = delete;

  ProviderSourceProtocol& source() const { return source_; }
  const std::vector<std::shared_ptr<Device>>& devices() const { return devices_; }
  std::optional<Error> addDevice(const std::shared_ptr<Device>& device);

 private:
  ProviderSourceProtocol& source_;
  std::vector<std::shared_ptr<Device>> devices_;
};

// What the system's camera service does once the provider is ready: the
// source streams start at once, since their readers are not known here.
void startServiceWithProvider(Provider& provider);
// Stops the source streams again, before the process ends.
void stopServiceWithProvider(Provider& provider);

}  // namespace orvelune::camera
