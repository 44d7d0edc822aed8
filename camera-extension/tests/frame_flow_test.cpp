// The frame flow on a hand-driven clock: the send timer, the choice between
// the newest picture and the closed card, and the input loop.
#include "camera_fixture.h"

namespace orvelune::camera {
namespace {

using testing::CameraTest;
using testing::kSecond;
using testing::solidPicture;

constexpr std::uint64_t kTick = kSecond / 30;
constexpr std::uint64_t kRetry = 20'000'000;

class FrameFlow : public CameraTest {
 protected:
  // What each sent sample showed, by the first byte of its picture.
  std::vector<int> shown() const {
    std::vector<int> values;
    for (const auto& sent : output->sent) values.push_back(sent.sample.imageBuffer->bytes[0]);
    return values;
  }
  void sendFrameAt(std::uint64_t time) {
    clock->set(time);
    device->sendFrame();
  }
  const PixelBufferRef& lastShown() const { return output->sent.back().sample.imageBuffer; }
};

TEST_F(FrameFlow, WithoutAPictureTheCardGoesOutOnEveryTick) {
  const std::uint64_t start = clock->nowNanoseconds();
  device->source()->startStream();
  queue->runUntil(start + kSecond - 1);
  ASSERT_EQ(output->sent.size(), 30u) << "30 a second, the first at once";
  EXPECT_EQ(queue->timerInterval, (MediaTime{1, 30}));
  EXPECT_EQ(queue->timerLeeway, 2'000'000u);
  for (std::size_t k = 0; k < output->sent.size(); ++k) {
    const auto& sent = output->sent[k];
    EXPECT_EQ(sent.sample.imageBuffer, card);
    const std::uint64_t tick = tickDeadline(start, {1, 30}, k);
    EXPECT_EQ(sent.hostTime, tick);
    EXPECT_EQ(sent.sample.timing.presentationTime, MediaTime::nanoseconds(tick));
    EXPECT_EQ(sent.sample.timing.duration, (MediaTime{1, 30}));
    EXPECT_FALSE(sent.sample.timing.decodeTime.valid());
  }
}

TEST_F(FrameFlow, StartingTheOutputTwiceAndStoppingItOnceStopsIt) {
  device->source()->startStream();
  device->source()->startStream();
  queue->runReady();
  EXPECT_EQ(queue->timersMade, 1);
  EXPECT_EQ(output->sent.size(), 1u);
  device->source()->stopStream();
  queue->advance(kSecond);
  EXPECT_EQ(output->sent.size(), 1u);
  device->source()->stopStream();  // stopping a stopped stream is harmless
  queue->runReady();
}

// The frame clock's thread can still be sending while the process closes the
// device: nothing reaches a closed output.
TEST_F(FrameFlow, AClosedDeviceSendsNothingMore) {
  device->source()->startStream();
  sendFrameAt(clock->nowNanoseconds() + kTick);
  const std::size_t before = output->sent.size();
  ASSERT_GT(before, 0u);
  device->device()->close();
  sendFrameAt(clock->nowNanoseconds() + kTick);
  EXPECT_EQ(output->sent.size(), before);
}

TEST_F(FrameFlow, APictureIsShownUntilItIsTwoSecondsOld) {
  connectProducer();
  const std::uint64_t arrived = clock->nowNanoseconds();
  input->answer(0, solidPicture(0x42), 7);
  queue->runReady();
  ASSERT_EQ(input->notified.size(), 1u);
  EXPECT_EQ(input->notified[0].sequenceNumber, 7u);
  EXPECT_EQ(input->notified[0].hostTime, arrived);

  struct Case {
    std::uint64_t age;
    int shows;
  };
  const Case cases[] = {{0, 0x42}, {kSecond, 0x42}, {2 * kSecond - 1, 0x42}, {2 * kSecond, 0x0a}, {5 * kSecond, 0x0a}};
  for (const Case& c : cases) {
    sendFrameAt(arrived + c.age);
    EXPECT_EQ(shown().back(), c.shows) << "at an age of " << c.age << " ns";
  }
}

TEST_F(FrameFlow, OnlyTheNewestPictureOfATickGoesOutAndASlowOneRepeats) {
  connectProducer();
  const std::uint64_t start = clock->nowNanoseconds();
  device->source()->startStream();
  queue->runReady();
  ASSERT_EQ(shown(), (std::vector<int>{0x0a}));

  // Three pictures within one tick: each answer asks again at once.
  for (std::uint8_t value = 1; value <= 3; ++value) {
    input->answer(value - 1, solidPicture(value), value);
    queue->runReady();
    EXPECT_EQ(input->requests.size(), std::size_t(value) + 1);
  }
  queue->runUntil(tickDeadline(start, {1, 30}, 1));
  EXPECT_EQ(shown(), (std::vector<int>{0x0a, 3}));

  // No picture for three ticks: the newest goes out again, each time with
  // the time of its tick.
  queue->runUntil(tickDeadline(start, {1, 30}, 4));
  EXPECT_EQ(shown(), (std::vector<int>{0x0a, 3, 3, 3, 3}));
  EXPECT_EQ(output->sent[3].sample.imageBuffer, output->sent[4].sample.imageBuffer) << "passed on, not copied";
  EXPECT_LT(output->sent[3].sample.timing.presentationTime.value, output->sent[4].sample.timing.presentationTime.value);
}

TEST_F(FrameFlow, AnAnswerWithoutAPictureIsAskedAgainAfter20Milliseconds) {
  connectProducer();
  for (std::size_t attempt = 0; attempt < 4; ++attempt) {
    ASSERT_EQ(input->requests.size(), attempt + 1);
    if (attempt % 2 == 0) {
      input->answer(attempt, nullptr);
    } else {
      input->requests[attempt].completion(std::nullopt, 0, 0, false, Error{"", 5, "failed"});
    }
    queue->advance(kRetry - 1);
    EXPECT_EQ(input->requests.size(), attempt + 1) << "not before 20 ms";
    queue->advance(1);
  }
  EXPECT_EQ(input->requests.size(), 5u) << "no limit on retries";
  EXPECT_TRUE(input->notified.empty());
}

TEST_F(FrameFlow, RestartingTheInputEndsTheOlderChain) {
  connectProducer();
  input->answer(0, nullptr);
  queue->runReady();  // a retry of the first chain waits

  device->sink()->stopStream();
  device->sink()->startStream();
  queue->runReady();
  ASSERT_EQ(input->requests.size(), 2u);
  EXPECT_EQ(device->sinkGeneration(), 3);
  queue->advance(kRetry);
  EXPECT_EQ(input->requests.size(), 2u) << "the old retry found a newer generation";

  // A request of the old chain still in flight: its picture is taken, but
  // nothing further is asked for it.
  device->sink()->stopStream();
  device->sink()->startStream();
  queue->runReady();
  ASSERT_EQ(input->requests.size(), 3u);
  input->answer(1, solidPicture(0x55), 9);
  queue->runReady();
  EXPECT_EQ(device->latest()->bytes[0], 0x55);
  EXPECT_EQ(input->requests.size(), 3u);
  ASSERT_EQ(input->notified.size(), 1u);
  EXPECT_EQ(input->notified[0].sequenceNumber, 9u);

  // Stopped, the loop asks for nothing more, and the newest picture stays.
  device->sink()->stopStream();
  queue->runReady();
  input->answer(2, solidPicture(0x66));
  queue->advance(kSecond);
  EXPECT_EQ(input->requests.size(), 3u);
  EXPECT_EQ(device->latest()->bytes[0], 0x66);
}

TEST_F(FrameFlow, TheSentFormatFollowsThePicturesFormat) {
  connectProducer();
  sendFrameAt(clock->nowNanoseconds());
  const FormatDescriptionRef cardFormat = device->sentFormat();
  ASSERT_NE(cardFormat, nullptr);
  EXPECT_EQ(cardFormat->width, 1920);

  // A picture of the same format keeps the description.
  input->answer(0, solidPicture(1));
  queue->runReady();
  device->sendFrame();
  EXPECT_EQ(device->sentFormat(), cardFormat);

  // 720p is sent as it is, under a description of its own.
  input->answer(1, solidPicture(2, 1280, 720));
  queue->runReady();
  device->sendFrame();
  EXPECT_EQ(lastShown()->width, 1280u);
  const FormatDescriptionRef small = device->sentFormat();
  EXPECT_EQ(small->width, 1280);
  EXPECT_EQ(small->height, 720);
  EXPECT_EQ(output->sent.back().sample.format, small);

  // The next card tick describes 1920 × 1080 again.
  sendFrameAt(clock->nowNanoseconds() + 2 * kSecond);
  EXPECT_EQ(lastShown(), card);
  EXPECT_EQ(device->sentFormat()->width, 1920);
  EXPECT_NE(device->sentFormat(), small);
}

TEST_F(FrameFlow, AnOutputRestartedWithinTwoSecondsShowsThePictureAgain) {
  connectProducer();
  const std::uint64_t arrived = clock->nowNanoseconds();
  input->answer(0, solidPicture(0x42));
  device->source()->startStream();
  queue->advance(kSecond / 2);
  device->source()->stopStream();
  queue->advance(kSecond / 2);
  const std::size_t beforeRestart = output->sent.size();
  device->source()->startStream();
  queue->runUntil(arrived + 2 * kSecond + kTick);
  const std::vector<int> values = shown();
  const std::vector<int> afterRestart(values.begin() + std::ptrdiff_t(beforeRestart), values.end());
  ASSERT_GE(afterRestart.size(), 30u);
  EXPECT_EQ(afterRestart.front(), 0x42);
  EXPECT_EQ(afterRestart.back(), 0x0a);
  // Exactly the ticks before the picture turned two seconds old show it.
  for (std::size_t i = beforeRestart; i < output->sent.size(); ++i) {
    const bool young = output->sent[i].hostTime - arrived < 2 * kSecond;
    EXPECT_EQ(values[i], young ? 0x42 : 0x0a) << i;
  }
}

TEST_F(FrameFlow, WithoutACardOnlyPicturesGoOut) {
  provider.reset();
  device.reset();
  make(false);
  EXPECT_EQ(device->card(), nullptr);
  device->source()->startStream();
  queue->advance(kSecond / 2);
  EXPECT_TRUE(output->sent.empty());
  connectProducer();
  input->answer(0, solidPicture(0x42));
  queue->advance(kTick);
  ASSERT_FALSE(output->sent.empty());
  EXPECT_EQ(shown().back(), 0x42);
}

TEST_F(FrameFlow, TicksAndAnswersAfterTheDeviceIsGoneDoNothing) {
  connectProducer();
  device->source()->startStream();
  queue->runReady();
  const std::size_t sent = output->sent.size();
  ConsumeCompletion pending = input->requests[0].completion;
  provider.reset();
  device.reset();
  queue->advance(kSecond);
  EXPECT_EQ(output->sent.size(), sent);
  pending(SampleBuffer{solidPicture(1), nullptr, {}}, 1, 0, false, std::nullopt);
  queue->advance(kSecond);
  EXPECT_TRUE(input->notified.empty());
}

}  // namespace
}  // namespace orvelune::camera
