// The export's decoder one frame ahead: every frame in order, the end told
// for good, and no hang when it goes with a frame decoded and never taken.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "export_fixture.h"
#include "export_internal.h"
#include "orvelune/media/media_input.h"

namespace orvelune::media::test {
namespace {

std::unique_ptr<detail::VideoDecoder> openClip() {
  std::string error;
  auto reader = detail::VideoDecoder::open(testClip(0.4, "64x48", "25", ""), 30, &error);
  EXPECT_TRUE(reader) << error;
  return reader;
}

TEST(DecoderAhead, GivesEveryFrameInOrderAndThenTheEndForGood) {
  std::vector<double> expected;
  auto plain = openClip();
  ASSERT_TRUE(plain);
  while (SampleRef sample = plain->next()) expected.push_back(sample->time);
  ASSERT_EQ(expected.size(), 10u);

  auto reader = openClip();
  ASSERT_TRUE(reader);
  exporting::DecoderAhead ahead(*reader);
  std::vector<double> times;
  while (SampleRef sample = ahead.next()) {
    ASSERT_TRUE(sample->image);
    times.push_back(sample->time);
  }
  EXPECT_EQ(times, expected);
  EXPECT_EQ(ahead.next(), nullptr);
  EXPECT_EQ(ahead.next(), nullptr);
  EXPECT_TRUE(reader->error().empty()) << reader->error();
}

TEST(DecoderAhead, GoesWhileAFrameWaitsUntaken) {
  auto reader = openClip();
  ASSERT_TRUE(reader);
  for (int taken : {0, 1, 9}) {
    SCOPED_TRACE(taken);
    ASSERT_TRUE(reader->restartAt(0));
    exporting::DecoderAhead ahead(*reader);
    for (int i = 0; i < taken; ++i) ASSERT_TRUE(ahead.next());
  }
}

}  // namespace
}  // namespace orvelune::media::test
