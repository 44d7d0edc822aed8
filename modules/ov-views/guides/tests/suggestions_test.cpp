/*
 * Plays the renderer's part in a suggestion pass: begin_refresh hands out a render request, the
 * test makes up the frames that would come back, and complete turns them into ranked candidates or
 * a message. Striped images stand in for both footage and reference, so a frame with the
 * reference's band height is a perfect match. The fixture's tests keep one state through several
 * passes, and a pass has to be completed before begin can get the next request.
 */
#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include "model_fixture.h"
#include "ov_views/guides/suggestions.h"

namespace ov_views::shell::guides::reference {
namespace {

using ov_model::looks::Look;

// Horizontal bands `period` rows high, as PNG bytes.
std::vector<std::uint8_t> banded(int period) {
  QImage image(64, 48, QImage::Format_RGBA8888);
  // Integer division numbers the bands from the top and odd ones are white: with period 2, rows 0
  // and 1 are black, rows 2 and 3 white.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixelColor(x, y, (y / period) % 2 ? QColor(Qt::white) : QColor(Qt::black));
  QByteArray bytes;
  // The buffer writes through a pointer to bytes, so bytes is declared first and outlives it.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return {bytes.begin(), bytes.end()};
}

Look named(std::string id, std::string name) {
  Look look;
  look.id = std::move(id);
  look.name = std::move(name);
  return look;
}

TEST(Suggestions, CandidatesAreTheFirstExactMatchesInListOrder) {
  const std::vector<Look> looks = {named("a", "CRT RGB"), named("b", "crt composite"), named("c", "CRT Composite"),
                                   named("d", "CRT RGB")};
  // "b" differs in letter case and "d" repeats the name of "a", which comes first, so two of the
  // four looks remain.
  const auto found = candidate_looks(looks, ReferenceFocus::ScreenTexture);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].id, "c");  // the list's order, not the model's
  EXPECT_EQ(found[1].id, "a");
  EXPECT_TRUE(candidate_looks(looks, ReferenceFocus::CreativeBending).empty());
}

TEST(Suggestions, RankingIsByScoreThenByName) {
  // The two 0.5 scores stand in reverse name order, so a sort that ignored names would fail. If
  // the two zeros counted as equal, the name would put "VHS Tape" ahead of "Worn Dub".
  std::vector<Candidate> candidates = {{named("1", "CRT S-Video"), nullptr, 0.5},
                                       {named("2", "Pro Monitor"), nullptr, 0.25},
                                       {named("3", "CRT RGB"), nullptr, 0.5},
                                       {named("4", "Worn Dub"), nullptr, -0.0},
                                       {named("5", "VHS Tape"), nullptr, 0.0}};
  rank(candidates);
  std::vector<std::string> order;
  for (const Candidate& c : candidates) order.push_back(c.look.name);
  // −0 comes before +0 in the total order.
  EXPECT_EQ(order, (std::vector<std::string>{"Worn Dub", "VHS Tape", "Pro Monitor", "CRT RGB", "CRT S-Video"}));
  const ov_model::ReferenceTexture r{1, 2, 3, 4};
  // Against an all-zero texture the differences are the fields themselves, which lays the weights
  // bare: 1 + 2 + 1.5 + 1.4 = 5.9.
  EXPECT_DOUBLE_EQ(texture_distance(r, {0, 0, 0, 0}), 1 + 2 + 0.5 * 3 + 0.35 * 4);
}

class SuggestionPass : public ov_model::testing::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    make();
    model->media = ov_host::MediaInfo{.kind = ov_host::MediaKind::Movie, .width = 1920, .height = 1080};
    state.reference = reference_of(banded(2));
  }
  // The result of measure is dereferenced untested, so png has to be an image it can measure.
  static ov_model::ReferenceTexture reference_of(const std::vector<std::uint8_t>& png) {
    return *measure(QImage::fromData(png.data(), int(png.size())));
  }
  // Leaves the state as it is while frames are being rendered: begin_refresh makes the request,
  // then started() marks it as under way. ASSERT can't be used in a function that returns a value,
  // hence the empty request as a fallback.
  RenderRequest begin() {
    auto begun = state.begin_refresh(*model);
    EXPECT_TRUE(begun.render);
    state.started();
    return begun.render ? std::move(*begun.render) : RenderRequest{};
  }
  Suggestions state;
};

TEST_F(SuggestionPass, APassRendersNeutralThenEachLookAndRanksTheMeasuredOnes) {
  const RenderRequest request = begin();
  ASSERT_EQ(request.pass.looks.size(), 8u);
  // One set more than there are looks, because neutral takes index 0: set and frame i + 1 belong
  // to looks[i].
  ASSERT_EQ(request.sets.size(), 9u);
  EXPECT_EQ(request.sets[0], model->neutral_values);
  EXPECT_EQ(request.sets[3], request.pass.looks[2].values);
  // 1920x1080 scaled to a third each way, which keeps the 16:9 shape.
  EXPECT_EQ(request.size, (PixelSize{640, 360}));
  EXPECT_TRUE(state.rendering);

  // The fourth look matches the reference; the second can't be decoded and
  // the seventh rendered nothing: both are left out without a word.
  ov_host::RenderedImages frames(9, banded(8));
  frames[4] = banded(2);
  frames[2] = std::vector<std::uint8_t>{1, 2, 3};
  frames[7].reset();
  ASSERT_EQ(state.complete(request.pass, frames), Suggestions::Completed::Applied);
  EXPECT_FALSE(state.rendering);
  // Eight looks less the two without a usable frame.
  ASSERT_EQ(state.candidates.size(), 6u);
  EXPECT_EQ(state.candidates[0].look.id, request.pass.looks[3].id);
  // Frame and reference come from the same banded(2) bytes, so the distance is exactly 0 and needs
  // no tolerance.
  EXPECT_EQ(state.candidates[0].score, 0);
  EXPECT_EQ(state.selected, request.pass.looks[3].id);
  EXPECT_TRUE(state.original_image);
  EXPECT_FALSE(state.message);
}

TEST_F(SuggestionPass, FailuresBecomeTheMessage) {
  struct Case {
    const char* name;
    // An empty optional means that no answer came at all; otherwise the answer is an error or the
    // frames.
    std::optional<ov_host::HostResult<ov_host::RenderedImages>> reply;
    std::string message;
    bool original;
  } cases[] = {
      {"dropped", std::nullopt, "Frozen-frame previews are unavailable: oneshot canceled", false},
      {"engine error", ov_core::err(ov_host::HostError{.message = "thumbnail rendering cancelled"}),
       "Frozen-frame previews are unavailable: thumbnail rendering cancelled", false},
      {"only the neutral frame", ov_host::RenderedImages{banded(4)},
       "No previews could be rendered. Try again after your footage has loaded.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RenderRequest request = begin();
    // A failed reply still completes its pass as Applied, which lets the next case begin on the
    // same state.
    ASSERT_EQ(state.complete(request.pass, c.reply), Suggestions::Completed::Applied);
    EXPECT_EQ(state.message, c.message);
    EXPECT_TRUE(state.candidates.empty());
    EXPECT_FALSE(state.selected);
    // The neutral frame is kept even when no look could be rendered.
    EXPECT_EQ(bool(state.original_image), c.original);
  }
  state.refused("model host is shut down");
  EXPECT_EQ(state.message, "Frozen-frame previews are unavailable: model host is shut down");
}

TEST_F(SuggestionPass, NothingIsRenderedWithoutAReferenceOrFootage) {
  state.message = "old";
  state.reference.reset();
  auto begun = state.begin_refresh(*model);
  EXPECT_TRUE(begun.redraw);
  EXPECT_FALSE(begun.render);
  EXPECT_FALSE(state.message);

  // A default texture will do, since this pass stops at the missing footage.
  state.reference = ov_model::ReferenceTexture{};
  model->media = {};
  begun = state.begin_refresh(*model);
  EXPECT_FALSE(begun.render);
  EXPECT_EQ(state.message, "Load your footage before suggesting looks.");
  EXPECT_EQ(state.generation, 2u);  // passes that end early count too
}

TEST_F(SuggestionPass, RequestsDuringAPassCollapseIntoOneFreshPass) {
  const RenderRequest first = begin();
  for (auto focus : {ReferenceFocus::CameraAndTape, ReferenceFocus::CreativeBending, ReferenceFocus::CameraAndTape}) {
    state.focus = focus;
    EXPECT_FALSE(state.begin_refresh(*model).redraw);
  }
  // The frames are good, but requests came in meanwhile; the caller has to begin the fresh pass
  // itself, as the next begin() does.
  EXPECT_EQ(state.complete(first.pass, ov_host::RenderedImages(9, banded(2))), Suggestions::Completed::RefreshAgain);
  EXPECT_TRUE(state.candidates.empty());  // the overtaken result is thrown away
  const RenderRequest second = begin();
  // The fresh pass takes the focus set last, CameraAndTape, not the one the first pass began with.
  EXPECT_EQ(second.pass.looks.front().name, "VHS-C on CRT");
  EXPECT_EQ(state.complete(second.pass, ov_host::RenderedImages(9, banded(2))), Suggestions::Completed::Applied);

  // A pass overtaken by a newer one changes nothing.
  const std::uint64_t generation = state.generation;
  state.begin_refresh(*model);
  EXPECT_EQ(state.complete(first.pass, ov_host::RenderedImages(9, banded(2))), Suggestions::Completed::Dropped);
  // The one step comes from begin_refresh; the dropped completion adds none.
  EXPECT_EQ(state.generation, generation + 1);
}

}  // namespace
}  // namespace ov_views::shell::guides::reference
