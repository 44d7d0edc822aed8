/*
 * Tests the look library's preview pictures against a test host that records each render request
 * as a batch and leaves the reply to the test. Opening the library sends the first batch. A test
 * then replies through `answer`, which runs the stored callback on another thread and settles, and
 * checks the tiles, the error line and the batch that followed. Batches are addressed by their
 * index in the host's list, and answering one moves its callback out, so each is answered at most
 * once and usually the newest is next.
 */
#include <QAccessible>
#include <QBuffer>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <set>

#include "library_fixture.h"
#include "ov_views/perform/cue_previews.h"
#include "ov_views/shell/command_palette/command_palette.h"
#include "ov_views/model_host/thumbnail_cache.h"

namespace ov_views::shell::library::testing {
namespace {

using ov_host::HostError;
using ov_host::HostErrorKind;

// Encodes a solid 16 by 9 image in memory, so a reply carries real PNG bytes. The buffer writes
// straight into `bytes`, which is copied out as the plain byte vector a reply holds.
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
    // The callback leaves the batch before it runs, because handling the reply can append the next
    // batch to the same list. Joining the thread before settling means the reply has been
    // delivered by the time its effects are checked.
    auto done = std::move(thumbnail_host->batches.at(n).done);
    std::thread([&] { done(std::move(result)); }).join();
    settle();
  }
  Images pictures(std::size_t count) {
    // Only even positions get a picture; with a count of 5 that is 0, 2 and 4, and the odd ones
    // keep their default value. Position 0 is filled whenever the count is not zero, so tests can
    // rely on the first tile's look having a picture.
    Images out(count);
    for (std::size_t i = 0; i < count; i += 2) out[i] = png(Qt::red);
    return out;
  }
};

// The values of the looks the tiles at `slots` show, in order.
std::vector<ov_host::Values> slot_values(const LookLibrary& library, const ov_model::model::Model& model,
                                         std::size_t first, std::size_t count) {
  // Stops at the last tile, so the result can be shorter than `count`. Values rather than ids are
  // collected because a batch's `sets` holds values, and the two can then be compared directly.
  std::vector<ov_host::Values> out;
  const auto& slots = library.tile_slots();
  for (std::size_t i = first; i < first + count && i < slots.size(); ++i)
    out.push_back(model.looks[slots[i].look_index].values);
  return out;
}

TEST_F(ThumbnailTest, TilesOnScreenComeFirstAndFillAsTheirRequestsReturn) {
  auto& library = open();
  const auto& model = model_host->model();
  ASSERT_FALSE(thumbnail_host->batches.empty());
  // One small request at a time, 144 high, 16:9 without media.
  ASSERT_EQ(thumbnail_host->batches.size(), 1u);
  // A copy, since the host's list grows as replies come in and `first` is needed again at the end.
  const auto first = thumbnail_host->batches[0].sets;
  EXPECT_EQ(thumbnail_host->batches[0].width, 256u);
  EXPECT_EQ(thumbnail_host->batches[0].height, 144u);
  EXPECT_EQ(first.size(), model_host::ThumbnailCache::kOnScreenBatch);
  EXPECT_EQ(first, slot_values(library, model, 0, first.size())) << "the first tiles in reading order";

  const std::string& shown = model.looks[library.tile_slots()[0].look_index].id;
  // The tile just past the first batch, so it must still be waiting after that batch has been
  // answered.
  const std::string& later = model.looks[library.tile_slots()[first.size()].look_index].id;
  // A waiting tile says so, to the eye and to assistive technology alike.
  const auto said = [this](const std::string& id) {
    // Looked up again at each call, so the text is that of the tile as it is now; a missing tile
    // gives "no tile" and fails the comparison instead of crashing.
    QWidget* tile = element("look/" + id);
    return tile ? QAccessible::queryAccessibleInterface(tile)->text(QAccessible::Value) : QString("no tile");
  };
  EXPECT_TRUE(library.thumbnail_waiting(shown));
  EXPECT_EQ(library.thumbnail(shown), nullptr);
  EXPECT_EQ(said(shown), "Rendering preview");
  answer(0, pictures(first.size()));
  EXPECT_NE(library.thumbnail(shown), nullptr) << "a tile fills when its own request returns";
  EXPECT_FALSE(library.thumbnail_waiting(shown));
  EXPECT_EQ(said(shown), "Preview");
  EXPECT_TRUE(library.thumbnail_waiting(later));
  EXPECT_EQ(said(later), "Rendering preview");
  ASSERT_EQ(thumbnail_host->batches.size(), 2u);

  // Every look is asked for in the end, each once.
  std::set<ov_host::Values> asked;
  // Starts at 1 because batch 0 is already answered. The size is read again on each round, since a
  // reply can add a batch; the cap of 200 ends the loop if requests never stop.
  for (std::size_t n = 1; n < 200 && n < thumbnail_host->batches.size(); ++n) {
    const auto sets = thumbnail_host->batches[n].sets;
    // The insert reports false for values already in the set, so a look requested twice in these
    // batches fails here.
    for (const auto& values : sets) EXPECT_TRUE(asked.insert(values).second);
    answer(n, pictures(sets.size()));
  }
  // Batch 0 was left out of the loop, so its values are added before the comparison with the whole
  // model.
  for (const auto& values : first) asked.insert(values);
  std::set<ov_host::Values> every;
  for (const auto& look : model.looks) every.insert(look.values);
  EXPECT_EQ(asked, every);
  EXPECT_FALSE(library.thumbnail_waiting(later));
  EXPECT_FALSE(library.thumbnail_cache().in_flight());
}

TEST_F(ThumbnailTest, TheFinderAndTheSessionLooksShowTheLibrarysPictures) {
  auto& library = open();
  const auto& model = model_host->model();
  // Copied rather than referenced, because the intents dispatched below change the model.
  const std::string id = model.looks[library.tile_slots()[0].look_index].id;
  answer(0, pictures(thumbnail_host->batches[0].count));
  ASSERT_NE(library.thumbnail(id), nullptr);
  // Taken after the reply, so it already includes the batch that the reply set off; anything above
  // it at the end was asked for by the finder or the cue previews.
  const std::size_t asked = thumbnail_host->batches.size();

  const auto finder = command_palette::look_thumbnails(*model_host);
  const auto row = finder.thumbnail(id);
  ASSERT_TRUE(row.has_value()) << "the finder's row has the tile's picture at once";
  // Qt gives equal cache keys to copies that share the same pixel data, so this proves that the
  // picture is shared and not merely decoded again to the same look.
  EXPECT_EQ(row->cacheKey(), library.thumbnail(id)->cacheKey());

  // A session look of that look, unchanged: its step shows the same picture.
  dispatch(ov_model::intent::General{ov_model::intent::general::ApplyLookById{id}});
  dispatch(ov_model::intent::General{ov_model::intent::general::AddCue{"Verse"}});
  const auto steps = perform::preview::CuePreviews::create(*model_host);
  const auto& cue = model.state.session.cues->back();
  ASSERT_NE(steps->image(cue.id), nullptr);
  EXPECT_EQ(steps->image(cue.id)->cacheKey(), library.thumbnail(id)->cacheKey());
  // Lets queued work run before counting, so a late request would still be noticed.
  settle();
  EXPECT_EQ(thumbnail_host->batches.size(), asked) << "nothing was rendered twice";
}

TEST_F(ThumbnailTest, ScrollingPutsTheTilesNowInViewAhead) {
  auto& library = open(420);
  in_update([&] { library.choose_browse_filter("All"); });
  const auto& model = model_host->model();
  const std::size_t tiles = library.tile_slots().size();
  // Enough tiles that some lie out of view, and that the subtraction of 12 further down can't wrap
  // below zero.
  ASSERT_GT(tiles, 40u);
  auto* scroll = element<QScrollArea>("library/scroll");
  ASSERT_NE(scroll, nullptr);
  ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0);
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  settle();
  // The request in flight finishes; the next one holds the last tiles.
  answer(thumbnail_host->batches.size() - 1, pictures(thumbnail_host->batches.back().count));
  const auto next = thumbnail_host->batches.back();
  // The last 12 tiles: with 50 tiles these are slots 38 to 49. The batch may hold fewer, but
  // nothing from outside this range.
  const auto bottom = slot_values(library, model, tiles - 2 * 6, 2 * 6);
  for (const auto& values : next.sets)
    EXPECT_NE(std::ranges::find(bottom, values), bottom.end()) << "a tile out of view went first";
}

TEST_F(ThumbnailTest, ANewLookJoinsTheQueueWithoutASecondRequest) {
  auto& library = open();
  ASSERT_EQ(thumbnail_host->batches.size(), 1u);
  save_look("One");
  EXPECT_EQ(thumbnail_host->batches.size(), 1u) << "one request in flight";
  const auto& saved = model_host->model().looks.back();
  // The look counts as waiting from the moment it is queued, though no request holds it yet.
  EXPECT_TRUE(library.thumbnail_waiting(saved.id));
  answer(0, pictures(thumbnail_host->batches[0].count));
  EXPECT_EQ(thumbnail_host->batches.size(), 2u);
}

TEST_F(ThumbnailTest, FailuresKeepThePicturesAndShowTheirMessage) {
  auto& library = open();
  // Gives the first tile a picture, so the cases below can show that a failure doesn't take it
  // away.
  answer(0, pictures(thumbnail_host->batches[0].count));
  const auto& model = model_host->model();
  const std::string& kept = model.looks[library.tile_slots()[0].look_index].id;
  ASSERT_NE(library.thumbnail(kept), nullptr);
  struct Case {
    std::vector<std::optional<HostError>> replies;  // none: the engine drops the reply
    std::string shown;
  };
  const HostError cancelled{HostErrorKind::Cancelled, "thumbnail rendering cancelled"};
  const Case cases[] = {
      // Each look of a request another job cancelled is asked again once:
      // the first asked again with the looks not yet asked, then those.
      {{cancelled, cancelled, cancelled}, "thumbnail rendering cancelled"},
      {{std::nullopt}, "oneshot canceled"},
      {{HostError{HostErrorKind::Busy, "engine busy"}}, "engine busy"},
  };
  for (const Case& c : cases) {
    in_update([&] { library.refresh_thumbnails(true); });
    for (const auto& reply : c.replies) {
      // Worked out again for each reply, because a cancelled request is followed by a new batch
      // and the newest one is the one to answer.
      const std::size_t n = thumbnail_host->batches.size() - 1;
      if (reply) {
        answer(n, ov_core::err(*reply));
      } else {
        // Destroys the callback without calling it, which is how a dropped reply reaches the
        // library; it is reported as "oneshot canceled".
        thumbnail_host->batches[n].done = nullptr;
        settle();
      }
    }
    EXPECT_EQ(library.thumbnail_error(), c.shown);
    EXPECT_NE(library.thumbnail(kept), nullptr);
  }
  // The next success clears the line.
  in_update([&] { library.refresh_thumbnails(true); });
  answer(thumbnail_host->batches.size() - 1, pictures(thumbnail_host->batches.back().count));
  EXPECT_EQ(library.thumbnail_error(), std::nullopt);
}

TEST_F(ThumbnailTest, RefusedCallsAndUnsupportedBuilds) {
  // Set before `open`, because opening already makes the first request. An unsupported build shows
  // no message, whereas the busy refusal below does; neither leaves a request in flight.
  thumbnail_host->failures["render_thumbnails"] = {HostErrorKind::Unsupported, "not in this build"};
  auto& library = open();
  EXPECT_EQ(library.thumbnail_error(), std::nullopt);
  EXPECT_FALSE(library.thumbnail_cache().in_flight());
  thumbnail_host->failures["render_thumbnails"] = {HostErrorKind::Busy, "engine busy"};
  in_update([&] { library.refresh_thumbnails(true); });
  EXPECT_EQ(library.thumbnail_error(), "engine busy");
  EXPECT_FALSE(library.thumbnail_cache().in_flight());
}

TEST_F(ThumbnailTest, AMovieAsksOnceForARepresentativeFrame) {
  auto& library = open();
  answer(0, pictures(thumbnail_host->batches[0].count));
  thumbnail_host->media_to_load = {ov_host::MediaKind::Movie, 1080, 1920};
  dispatch(ov_model::intent::OpenMedia{"/tmp/clip.mov", {}});
  ASSERT_EQ(thumbnail_host->picks.size(), 1u);
  ASSERT_GE(thumbnail_host->batches.size(), 2u);
  // The 144 height is kept and the width follows the movie's shape: 144 * 1080 / 1920 = 81.
  EXPECT_EQ(thumbnail_host->batches.back().width, 81u);
  EXPECT_EQ(thumbnail_host->batches.back().height, 144u);
  const std::string& first = model_host->model().looks[library.tile_slots()[0].look_index].id;
  answer(thumbnail_host->batches.size() - 1, pictures(thumbnail_host->batches.back().count));
  ASSERT_NE(library.thumbnail(first), nullptr);
  // Counted after the last reply, so that only the batch caused by the picked frame is added to
  // it.
  const std::size_t before = thumbnail_host->batches.size();
  auto picked = std::move(thumbnail_host->picks[0]);
  std::thread([&] { picked(true); }).join();
  settle();
  // Every picture is made again over the new frame, the old one shown meanwhile.
  EXPECT_EQ(thumbnail_host->batches.size(), before + 1);
  EXPECT_EQ(thumbnail_host->batches.back().sets,
            slot_values(library, model_host->model(), 0, model_host::ThumbnailCache::kOnScreenBatch));
  EXPECT_TRUE(library.thumbnail_waiting(first));
  EXPECT_NE(library.thumbnail(first), nullptr);
  // A plain refresh must not ask for a representative frame again; the count of picks stays at
  // one.
  in_update([&] { library.refresh_thumbnails(false); });
  EXPECT_EQ(thumbnail_host->picks.size(), 1u);
}

}  // namespace
}  // namespace ov_views::shell::library::testing
