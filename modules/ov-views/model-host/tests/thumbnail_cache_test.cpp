// The shared thumbnail cache over a real model host: what it asks the engine
// for, in which order, and what a view gets back.
#include <QBuffer>
#include <QImage>

#include "model_host_fixture.h"
#include "ov_model/model/model.h"
#include "ov_views/model_host/thumbnail_cache.h"

namespace ov_views::model_host::testing {
namespace {

using ov_host::Values;
using Urgency = ThumbnailCache::Urgency;
using State = ThumbnailCache::State;

std::vector<std::uint8_t> png() {
  QImage image(16, 9, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return {bytes.begin(), bytes.end()};
}

// Distinct looks, told apart by their first value.
Values look(double n) {
  Values values{};
  values[0] = n;
  return values;
}

class ThumbnailCacheTest : public ModelHostTest {
 protected:
  struct Request {
    std::vector<Values> sets;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ov_host::RenderedImagesDone done;
  };
  void SetUp() override {
    ModelHostTest::SetUp();
    make();
    cache = ThumbnailCache::create(*model_host, [this](std::span<const Values> sets, std::uint32_t width,
                                                       std::uint32_t height, ov_host::RenderedImagesDone done) {
      requests.push_back({{sets.begin(), sets.end()}, width, height, std::move(done)});
      return ov_host::HostResult<void>{};
    });
  }
  void want(const std::vector<Values>& sets, Urgency urgency) {
    ov_ui::update([&] { cache->want(sets, urgency); });
  }
  // Answers request `n` with a picture for every set.
  void answer(std::size_t n) {
    auto done = std::move(requests.at(n).done);
    done(ov_host::RenderedImages(requests[n].sets.size(), png()));
    scheduler->run_ready();
  }
  std::vector<double> firsts(std::size_t n) const {
    std::vector<double> out;
    for (const auto& values : requests.at(n).sets) out.push_back(values[0]);
    return out;
  }

  std::shared_ptr<ThumbnailCache> cache;
  std::vector<Request> requests;
};

TEST_F(ThumbnailCacheTest, WhatIsOnScreenGoesFirstAFewAtATime) {
  // A view's wants of one turn are ordered before a request goes out.
  ov_ui::update([&] {
    cache->want(std::vector{look(1), look(2), look(3), look(4), look(5), look(6)}, Urgency::Later);
    cache->want(std::vector{look(6), look(5)}, Urgency::Now);
  });
  ASSERT_EQ(requests.size(), 1u) << "one request in flight";
  // What is on screen goes alone, not kept waiting for looks nobody sees.
  EXPECT_EQ(firsts(0), (std::vector<double>{6, 5}));
  EXPECT_EQ(cache->state(look(6)), State::Waiting);
  EXPECT_EQ(cache->image(look(6)), nullptr);

  // Scrolled while it renders: the newly shown go ahead of the rest.
  want({look(4)}, Urgency::Now);
  answer(0);
  EXPECT_EQ(cache->state(look(6)), State::Ready);
  ASSERT_NE(cache->image(look(6)), nullptr);
  EXPECT_EQ(cache->image(look(6))->size(), QSize(16, 9));
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(firsts(1), (std::vector<double>{4}));
  answer(1);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(firsts(2), (std::vector<double>{1, 2, 3}));
  answer(2);
  EXPECT_EQ(requests.size(), 3u) << "nothing left to ask";
}

TEST_F(ThumbnailCacheTest, TilesNewlyOnScreenSetAsideARequestOfLooksNobodySees) {
  std::vector<Values> all;
  for (int n = 1; n <= 20; ++n) all.push_back(look(n));
  want(all, Urgency::Later);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_GT(requests[0].sets.size(), ThumbnailCache::kOnScreenBatch)
      << "the engine would take the looks nobody sees for tiles on screen";

  // Scrolled to the last looks: they go at once, the request in flight is
  // given up and its looks come right after them.
  want({look(19), look(20)}, Urgency::Now);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(firsts(1), (std::vector<double>{19, 20}));
  answer(0);
  EXPECT_EQ(cache->state(look(1)), State::Waiting) << "the answer of a request set aside is not taken";
  EXPECT_EQ(requests.size(), 2u);

  // Tiles on screen do not set each other aside.
  want({look(18)}, Urgency::Now);
  EXPECT_EQ(requests.size(), 2u);
  answer(1);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(firsts(2), (std::vector<double>{18}));
  answer(2);
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[3].sets, requests[0].sets);
  answer(3);
  EXPECT_EQ(cache->state(look(1)), State::Ready);
}

TEST_F(ThumbnailCacheTest, OneCacheServesEveryViewOfAHost) {
  const auto library = ThumbnailCache::of(*model_host);
  const auto finder = ThumbnailCache::of(*model_host);
  EXPECT_EQ(library, finder);
  EXPECT_NE(library, cache) << "a cache made on its own is not the shared one";
  // The same look in two views is asked for once.
  ov_ui::update([&] {
    cache->want(std::vector{look(1), look(2)}, Urgency::Later);
    cache->want(look(2), Urgency::Now);
  });
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(firsts(0), (std::vector<double>{2}));
  answer(0);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(firsts(1), (std::vector<double>{1}));
  answer(1);
  want({look(1), look(2)}, Urgency::Now);
  EXPECT_EQ(requests.size(), 2u) << "a picture had is not asked again";
}

TEST_F(ThumbnailCacheTest, SizeFollowsTheFrame) {
  using Size = std::pair<std::uint32_t, std::uint32_t>;
  struct Case {
    std::uint32_t width, height;
    Size size;
  };
  const Case cases[] = {
      {1920, 1080, {256, 144}}, {1080, 1920, {81, 144}},    {10, 1000, {8, 144}},
      {0, 1080, {256, 144}},    {100000, 10, {4096, 144}},
  };
  double n = 0;
  for (const Case& c : cases) {
    model().media.width = c.width;
    model().media.height = c.height;
    want({look(++n)}, Urgency::Now);
    EXPECT_EQ(cache->size(), c.size) << c.width << " x " << c.height;
    EXPECT_EQ(requests.back().width, c.size.first);
    EXPECT_EQ(requests.back().height, c.size.second);
  }
}

TEST_F(ThumbnailCacheTest, ANewSourceDropsTheAnswerInFlightAndAsksAgain) {
  want({look(1), look(2)}, Urgency::Later);
  answer(0);
  want({look(3)}, Urgency::Later);
  ASSERT_EQ(requests.size(), 2u);

  // A chosen frame: the old pictures show until their new ones come.
  ov_ui::update([&] { cache->renew(); });
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(cache->state(look(1)), State::Waiting);
  EXPECT_NE(cache->image(look(1)), nullptr);
  answer(1);  // rendered over the old frame
  EXPECT_EQ(cache->state(look(3)), State::Waiting);
  EXPECT_EQ(requests.size(), 3u);
  answer(2);
  // What was asked for last goes first, and alone.
  EXPECT_EQ(cache->state(look(3)), State::Ready);
  EXPECT_EQ(cache->state(look(1)), State::Waiting);
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(firsts(3), (std::vector<double>{1, 2}));
  answer(3);
  EXPECT_EQ(cache->state(look(1)), State::Ready);

  // New media: no picture of the old one is shown.
  model().media.generation += 1;
  want({look(1)}, Urgency::Now);
  EXPECT_EQ(cache->state(look(1)), State::Waiting);
  EXPECT_EQ(cache->image(look(1)), nullptr);
}

TEST_F(ThumbnailCacheTest, AnAnswerWithNothingDrawnIsAskedAgainALittleLater) {
  // The media is still opening: the engine has no frame to draw over yet.
  want({look(1), look(2)}, Urgency::Now);
  auto done = std::move(requests[0].done);
  done(ov_host::RenderedImages(2));
  scheduler->run_ready();
  EXPECT_EQ(cache->state(look(1)), State::Waiting) << "still waiting, not failed";
  EXPECT_EQ(requests.size(), 1u) << "not at once";
  run_for(ThumbnailCache::kEarlyWait);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(firsts(1), (std::vector<double>{1, 2}));
  // One picture drawn and one not: that look is one the engine cannot draw.
  done = std::move(requests[1].done);
  done(ov_host::RenderedImages{png(), std::nullopt});
  scheduler->run_ready();
  EXPECT_EQ(cache->state(look(1)), State::Ready);
  EXPECT_EQ(cache->state(look(2)), State::Failed);
}

TEST_F(ThumbnailCacheTest, FailuresAreToldAndAFailedLookIsAskedAgainOnlyWhenRetried) {
  want({look(1)}, Urgency::Later);
  auto done = std::move(requests[0].done);
  done(ov_core::err(ov_host::HostError{ov_host::HostErrorKind::Busy, "engine busy"}));
  scheduler->run_ready();
  EXPECT_EQ(cache->error(), "engine busy");
  EXPECT_EQ(cache->state(look(1)), State::Failed);
  want({look(1)}, Urgency::Now);
  EXPECT_EQ(requests.size(), 1u);
  ov_ui::update([&] { cache->retry(); });
  ASSERT_EQ(requests.size(), 2u);
  answer(1);
  EXPECT_EQ(cache->error(), std::nullopt);

  model_host->shutdown();
  want({look(2)}, Urgency::Now);
  EXPECT_EQ(requests.size(), 2u) << "nothing is asked after shut-down";
}

}  // namespace
}  // namespace ov_views::model_host::testing
