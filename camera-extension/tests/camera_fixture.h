// A camera on a hand-driven clock and queue, with recording streams and a
// small stand-in for the closed card.
#pragma once

#include <gtest/gtest.h>

#include "camera_sources.h"
#include "fake_streams.h"

namespace orvelune::camera::testing {

inline constexpr std::uint64_t kSecond = 1'000'000'000;

// A BGRA picture whose every byte is `value`.
inline PixelBufferRef solidPicture(std::uint8_t value, std::uint32_t width = 1920, std::uint32_t height = 1080) {
  auto picture = PixelBuffer::create(width, height);
  std::fill(picture->bytes.begin(), picture->bytes.end(), value);
  return picture;
}

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override { make(); }

  void make(bool withCard = true) {
    CameraEnvironment environment;
    environment.clock = clock;
    environment.makeQueue = [this](const std::string& label) {
      queueLabel = label;
      return queue;
    };
    environment.transports = {output, input};
    environment.drawCard = [withCard, card = card]() { return withCard ? card : nullptr; };
    Made<ProviderSource> made = ProviderSource::create(std::move(environment));
    ASSERT_NE(made.value, nullptr) << made.failure;
    provider = std::move(made.value);
    device = provider->deviceSource();
  }

  // Lets the application's process start the input stream.
  void connectProducer() {
    ASSERT_TRUE(device->sink()->authorizedToStartStream(producer));
    ASSERT_FALSE(device->sink()->startStream());
    queue->runReady();
  }

  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1000 * kSecond);
  std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>(clock);
  std::shared_ptr<RecordingOutput> output = std::make_shared<RecordingOutput>();
  std::shared_ptr<RecordingInput> input = std::make_shared<RecordingInput>();
  PixelBufferRef card = solidPicture(0x0a);
  ClientRef producer = std::make_shared<Client>(Client{4242, 1000, 1});
  std::string queueLabel;
  std::shared_ptr<ProviderSource> provider;
  std::shared_ptr<DeviceSource> device;
};

}  // namespace orvelune::camera::testing
