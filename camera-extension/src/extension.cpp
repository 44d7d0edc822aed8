/*
 * Connects stream sources with the transports that carry their samples. `Device::addStream` opens
 * the output for a source stream or the input for a sink stream and hands it to the stream, which
 * passes samples and requests on to it. Before that, a sent sample is dropped and a request is
 * answered with an error. Starting and stopping the service acts on the source streams of the
 * provider's devices.
 */
#include "extension.h"

#include <algorithm>

namespace orvelune::camera {

Stream::Stream(std::string localizedName, std::string streamID, StreamDirection direction, ClockType clockType,
               StreamSourceProtocol& source)
    : localizedName_(std::move(localizedName)), streamID_(std::move(streamID)), direction_(direction),
      clockType_(clockType), source_(source) {}

void Stream::send(const SampleBuffer& sample, std::uint32_t, std::uint64_t hostTimeNanoseconds) {
  // Held during the whole send, so `Device::close` on another thread cannot close the output in
  // the middle of a sample.
  std::lock_guard lock(outputLock_);
  if (output_ != nullptr) output_->send(sample, hostTimeNanoseconds);
}

void Stream::consumeSampleBuffer(const ClientRef& client, ConsumeCompletion completion) {
  if (input_ == nullptr) {
    // The completion runs even without an input, before this call returns, so the caller's chain
    // of requests gets its answer.
    completion(std::nullopt, 0, 0, false, Error{"", 0, "the stream takes no samples"});
    return;
  }
  input_->consume(client, std::move(completion));
}

void Stream::notifyScheduledOutputChanged(std::uint64_t sequenceNumber, std::uint64_t hostTimeNanoseconds) {
  if (input_ != nullptr) input_->notifyScheduledOutputChanged(sequenceNumber, hostTimeNanoseconds);
}

Device::Device(std::string localizedName, std::string deviceID, std::string legacyDeviceID,
               DeviceSourceProtocol& source, StreamTransports transports)
    : localizedName_(std::move(localizedName)), deviceID_(std::move(deviceID)),
      legacyDeviceID_(std::move(legacyDeviceID)), source_(source), transports_(std::move(transports)) {}

Device::~Device() { close(); }

std::optional<Error> Device::addStream(const std::shared_ptr<Stream>& stream) {
  if (stream == nullptr || std::find(streams_.begin(), streams_.end(), stream) != streams_.end()) {
    return Error{"", 0, "the stream is missing or already added"};
  }
  if (stream->direction() == StreamDirection::source) {
    if (transports_.output == nullptr) return Error{"", 0, "the device has no output for a source stream"};
    // The transport is opened before the stream receives it. On failure the stream stays unlisted,
    // so the duplicate test does not stop a later attempt.
    if (auto failure = transports_.output->open()) return failure;
    std::lock_guard lock(stream->outputLock_);
    stream->output_ = transports_.output;
  } else {
    if (transports_.input == nullptr) return Error{"", 0, "the device has no input for a sink stream"};
    if (auto failure = transports_.input->open(stream->source())) return failure;
    stream->input_ = transports_.input;
  }
  streams_.push_back(stream);
  return std::nullopt;
}

// Can run twice, once from the device's source and once from the destructor. The output is cleared
// after closing, but the input is kept, so its `close` must bear a repeated call.
void Device::close() {
  for (const auto& stream : streams_) {
    if (stream->input_ != nullptr) stream->input_->close();
    std::lock_guard lock(stream->outputLock_);
    if (stream->output_ != nullptr) stream->output_->close();
    stream->output_ = nullptr;
  }
}

Provider::Provider(ProviderSourceProtocol& source) : source_(source) {}

std::optional<Error> Provider::addDevice(const std::shared_ptr<Device>& device) {
  if (device == nullptr || std::find(devices_.begin(), devices_.end(), device) != devices_.end()) {
    return Error{"", 0, "the device is missing or already added"};
  }
  devices_.push_back(device);
  return std::nullopt;
}

void startServiceWithProvider(Provider& provider) {
  for (const auto& device : provider.devices()) {
    for (const auto& stream : device->streams()) {
      // Sink streams are passed over because they start only for an authorised client, and none is
      // known here.
      if (stream->direction() == StreamDirection::source) stream->source().startStream();
    }
  }
}

void stopServiceWithProvider(Provider& provider) {
  for (const auto& device : provider.devices()) {
    for (const auto& stream : device->streams()) {
      if (stream->direction() == StreamDirection::source) stream->source().stopStream();
    }
  }
}

}  // namespace orvelune::camera
