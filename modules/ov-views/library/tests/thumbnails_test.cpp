#include <QBuffer>
#include <QImage>

#include "library_fixture.h"

namespace ov_views::shell::library::testing {
namespace {

using ov_host::HostError;
using ov_host::HostErrorKind;

std::vector<std::uint8_t> png(QColor colour) {
  QImage image(16, 9, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return {bytes.begin(), bytes.end()};
}

class ThumbnailTest : public LibraryTest {
 protected:
  // Answers batch `n` as the engine would, from its own thread.
  void answer(std::size_t n, ov_host::HostResult<Images> result) {
    auto done = std::move(thumbnail_host->batches.at(n).done);
    std::thread([&] { done(std::move(result)); }).join();
    settle();
  }
  Images pictures(std::size_t count) {
    Images out(count);
    for (std::size_t i = 0; i < count; i += 2) out[i] = png(Qt::red);
    return out;
  }
};

TEST_F(ThumbnailTest, ABatchOfEveryLookFillsTheTiles) {
  auto& library = open();
  // Without media one batch 391 × 220 follows the first render.
  ASSERT_EQ(thumbnail_host->batches.size(), 1u);
  const auto& batch = thumbnail_host->batches[0];
  EXPECT_EQ(batch.count, model_host->model().looks.size());
  EXPECT_EQ(batch.width, 391u);
  EXPECT_EQ(batch.height, 220u);
  answer(0, pictures(batch.count));
  const auto& looks = model_host->model().looks;
  EXPECT_EQ(library.thumbnails().size(), (looks.size() + 1) / 2);
  EXPECT_TRUE(library.thumbnails().count(looks[0].id));
  EXPECT_FALSE(library.thumbnails().count(looks[1].id));
  EXPECT_FALSE(library.batches().in_flight());
}

TEST_F(ThumbnailTest, ChangesDuringABatchLeadToOneFreshBatch) {
  auto& library = open();
  ASSERT_EQ(thumbnail_host->batches.size(), 1u);
  for (const char* name : {"One", "Two", "Three"}) save_look(name);
  EXPECT_EQ(thumbnail_host->batches.size(), 1u);
  // The stale answer is dropped and the current looks go out once.
  answer(0, pictures(thumbnail_host->batches[0].count));
  EXPECT_TRUE(library.thumbnails().empty());
  ASSERT_EQ(thumbnail_host->batches.size(), 2u);
  EXPECT_EQ(thumbnail_host->batches[1].count, model_host->model().looks.size());
  answer(1, pictures(thumbnail_host->batches[1].count));
  EXPECT_FALSE(library.thumbnails().empty());
  EXPECT_EQ(thumbnail_host->batches.size(), 2u);
}

TEST_F(ThumbnailTest, FailuresKeepThePicturesAndShowTheirMessage) {
  auto& library = open();
  answer(0, pictures(thumbnail_host->batches[0].count));
  const std::size_t shown = library.thumbnails().size();
  struct Case {
    std::optional<HostError> error;  // none: the engine drops the reply
    std::string shown;
  };
  const Case cases[] = {
      {HostError{HostErrorKind::Cancelled, "thumbnail rendering cancelled"}, "thumbnail rendering cancelled"},
      {std::nullopt, "oneshot canceled"},
  };
  for (const Case& c : cases) {
    in_update([&] { library.refresh_thumbnails(true); });
    const std::size_t n = thumbnail_host->batches.size() - 1;
    if (c.error) answer(n, ov_core::err(*c.error));
    else {
      thumbnail_host->batches[n].done = nullptr;
      settle();
    }
    EXPECT_EQ(library.thumbnail_error(), c.shown);
    EXPECT_EQ(library.thumbnails().size(), shown);
  }
  // The next success clears the line.
  in_update([&] { library.refresh_thumbnails(true); });
  answer(thumbnail_host->batches.size() - 1, pictures(thumbnail_host->batches.back().count));
  EXPECT_EQ(library.thumbnail_error(), std::nullopt);
}

TEST_F(ThumbnailTest, RefusedCallsAndUnsupportedBuilds) {
  thumbnail_host->failures["render_thumbnails"] = {HostErrorKind::Unsupported, "not in this build"};
  auto& library = open();
  EXPECT_EQ(library.thumbnail_error(), std::nullopt);
  EXPECT_FALSE(library.batches().in_flight());
  thumbnail_host->failures["render_thumbnails"] = {HostErrorKind::Busy, "engine busy"};
  in_update([&] { library.refresh_thumbnails(true); });
  EXPECT_EQ(library.thumbnail_error(), "engine busy");
  EXPECT_FALSE(library.batches().in_flight());
}

TEST_F(ThumbnailTest, AMovieAsksOnceForARepresentativeFrame) {
  auto& library = open();
  answer(0, pictures(thumbnail_host->batches[0].count));
  thumbnail_host->media_to_load = {ov_host::MediaKind::Movie, 1080, 1920};
  dispatch(ov_model::intent::OpenMedia{"/tmp/clip.mov", {}});
  ASSERT_EQ(thumbnail_host->picks.size(), 1u);
  ASSERT_GE(thumbnail_host->batches.size(), 2u);
  EXPECT_EQ(thumbnail_host->batches.back().width, 124u);
  answer(thumbnail_host->batches.size() - 1, pictures(thumbnail_host->batches.back().count));
  const std::size_t before = thumbnail_host->batches.size();
  auto picked = std::move(thumbnail_host->picks[0]);
  std::thread([&] { picked(true); }).join();
  settle();
  EXPECT_EQ(thumbnail_host->batches.size(), before + 1);
  in_update([&] { library.refresh_thumbnails(false); });
  EXPECT_EQ(thumbnail_host->picks.size(), 1u);
}

}  // namespace
}  // namespace ov_views::shell::library::testing
