// Placing the preview among the application's views: attaching, moving and
// detaching, the frame, visibility and surround colour, and layout drags.
#include <memory>

#include "fake_toolkit.h"
#include "host.h"
#include "host_fixture.h"

namespace orvelune::capi::testing {
namespace {

// A window holding a superview with two children, and a second window.
class HostViewTest : public HostTest {
 protected:
  // The base SetUp makes the host; the rest wires up the views. top holds sibling and other in the
  // first window, otherTop holds otherSibling in the second, and loose has neither parent nor
  // window. Only the two tops carry a window pointer, because FakeView::windowOf() walks up the
  // parents to find it.
  void SetUp() override {
    HostTest::SetUp();
    top.window = &window;
    top.frame = {0, 0, 400, 300};
    sibling.parent = &top;
    sibling.frame = {10, 20, 380, 260};
    other.parent = &top;
    otherTop.window = &otherWindow;
    otherTop.frame = {0, 0, 200, 100};
    otherSibling.parent = &otherTop;
  }

  // NULL until a first attachment has made the view. The cast holds because the preview comes from
  // the fake toolkit, whose views are FakeViews.
  FakeView* preview() { return static_cast<FakeView*>(host->preview); }

  FakeWindow window, otherWindow;
  FakeView top, sibling, other, otherTop, otherSibling, loose;
  // Each record points at its view, and native() points into the record, so both have to stay in
  // place while the host may use them. As members they outlive TearDown, which destroys the host.
  FakeRecord topRecord{top}, siblingRecord{sibling}, otherRecord{other};
  FakeRecord otherTopRecord{otherTop}, otherSiblingRecord{otherSibling}, looseRecord{loose};
};

TEST_F(HostViewTest, AttachmentRefusesViewsItCannotUse) {
  // Two records that are toolkit views by kind but cannot be used: this one has no function table,
  // and the next states a size one byte short.
  ov_toolkit_view noOps{sizeof(ov_toolkit_view), 0, nullptr, &sibling};
  ov_toolkit_view shortRecord = siblingRecord.toolkit;
  shortRecord.size = sizeof(ov_toolkit_view) - 1;
  // Builds native views with a wrong size or kind, which FakeRecord::native() cannot produce.
  const auto native = [](const void* view, std::uint32_t kind = OV_NATIVE_VIEW_TOOLKIT,
                         std::uint32_t size = sizeof(ov_native_view)) { return ov_native_view{size, kind, view}; };
  FakeView unplaced;
  // A proper child of loose, so the parent check passes and the missing window is all that is left
  // to refuse: windowOf() climbs to loose and finds NULL there.
  unplaced.parent = &loose;
  FakeRecord unplacedRecord{unplaced};
  struct Case {
    const char* name;
    ov_native_view superview, sibling;
    const char* message;
  };
  const Case cases[] = {
      {"short record", native(&topRecord.toolkit, OV_NATIVE_VIEW_TOOLKIT, 15), siblingRecord.native(),
       "ov_native_view size is smaller than this version's"},
      {"another kind", topRecord.native(), native(&siblingRecord.toolkit, 1), "Linux attaches TOOLKIT views only"},
      {"no view", topRecord.native(), native(nullptr), "view pointer is NULL"},
      {"no functions", topRecord.native(), native(&noOps), "attachment pointers must be toolkit views"},
      {"short toolkit record", topRecord.native(), native(&shortRecord), "attachment pointers must be toolkit views"},
      {"not a child", topRecord.native(), otherSiblingRecord.native(), "sibling_above is not a child of superview"},
      {"no window", looseRecord.native(), unplacedRecord.native(), "superview is not in a window"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ov_host_attach(host, c.superview, c.sibling), OV_STATUS_INVALID_ARGUMENT) << c.name;
    EXPECT_EQ(lastError(), c.message) << c.name;
  }
  EXPECT_EQ(host->preview, nullptr);  // nothing was made
}

TEST_F(HostViewTest, AttachMoveAndDetachFollowThePlacementRules) {
  // Detaching or moving what was never attached.
  EXPECT_EQ(ov_host_detach(host), OV_STATUS_OK);
  // Unusable on purpose. The answer is still NOT_FOUND, so whether the host is attached is decided
  // before the views are looked at.
  const ov_native_view bad{0, 0, nullptr};
  EXPECT_EQ(ov_host_move_to_window(host, bad, bad), OV_STATUS_NOT_FOUND);
  EXPECT_EQ(lastError(), "the host is not attached");

  ASSERT_EQ(ov_host_attach(host, topRecord.native(), siblingRecord.native()), OV_STATUS_OK) << lastError();
  ASSERT_NE(preview(), nullptr);
  EXPECT_EQ(preview()->parent, &top);
  EXPECT_EQ(preview()->below, &sibling);
  EXPECT_EQ(host->renderer->view(), host->view);
  // The same pair again leaves everything as it was.
  EXPECT_EQ(ov_host_attach(host, topRecord.native(), siblingRecord.native()), OV_STATUS_OK);
  // Still 1: the second attach succeeded without placing the view again.
  EXPECT_EQ(preview()->placements, 1);
  // The superview is the same but the sibling is not, which already counts as another place.
  // Attaching never moves a placed preview.
  EXPECT_EQ(ov_host_attach(host, topRecord.native(), otherRecord.native()), OV_STATUS_BUSY);
  EXPECT_EQ(lastError(), "already attached elsewhere: use ov_host_move_to_window");
  EXPECT_EQ(preview()->below, &sibling);

  // A move to the place it already has succeeds without a new placement; the real move after it
  // raises the count to 2.
  EXPECT_EQ(ov_host_move_to_window(host, topRecord.native(), siblingRecord.native()), OV_STATUS_OK);
  EXPECT_EQ(preview()->placements, 1);
  EXPECT_EQ(ov_host_move_to_window(host, otherTopRecord.native(), otherSiblingRecord.native()), OV_STATUS_OK);
  EXPECT_EQ(preview()->parent, &otherTop);
  EXPECT_EQ(preview()->placements, 2);

  // Detached, the preview view is kept for the next attachment.
  FakeView* kept = preview();
  EXPECT_EQ(ov_host_detach(host), OV_STATUS_OK);
  EXPECT_EQ(kept->parent, nullptr);
  // The window watch ends with the attachment, so a detached preview keeps no callback into the
  // host.
  EXPECT_EQ(kept->windowChanged, nullptr);
  // A kept view does not count as attached: a move is still refused, and only attaching brings the
  // view back.
  EXPECT_EQ(ov_host_move_to_window(host, topRecord.native(), siblingRecord.native()), OV_STATUS_NOT_FOUND);
  EXPECT_EQ(ov_host_attach(host, topRecord.native(), siblingRecord.native()), OV_STATUS_OK);
  EXPECT_EQ(preview(), kept);
  // The counters belong to the shared toolkit and may include views of earlier tests, so only the
  // difference tells: one preview alive after two attachments.
  EXPECT_EQ(fakeToolkit().previewsMade - fakeToolkit().previewsDestroyed, 1);
}

TEST_F(HostViewTest, SettingsMadeWhileDetachedApplyAtAttachment) {
  const std::string frameMessage = "preview frame must be finite with w, h >= 0 and scale > 0";
  struct Frame {
    double x, y, w, h, scale;
  };
  // The rows fail in turn on a scale of 0, a negative width, a NaN origin and an infinite height.
  for (const Frame f : {Frame{0, 0, 1, 1, 0}, Frame{0, 0, -1, 1, 1}, Frame{NAN, 0, 1, 1, 1}, Frame{0, 0, 1, INFINITY, 1}}) {
    EXPECT_EQ(ov_host_set_preview_frame(host, f.x, f.y, f.w, f.h, f.scale), OV_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(lastError(), frameMessage);
  }
  // An empty frame is valid; only sizes below 0 are refused.
  EXPECT_EQ(ov_host_set_preview_frame(host, 0, 0, 0, 0, 1), OV_STATUS_OK);
  for (const double c : {1.2, -0.1, double(NAN)}) {
    EXPECT_EQ(ov_host_set_surround_color(host, 0.5, c, 0.5), OV_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(lastError(), "surround components must be finite sRGB values in [0, 1]");
  }

  // In the sibling's points, which lie at (10, 20) of the superview: snapped
  // outwards at scale 2, x 0.3 … 10.5 becomes 0 … 10.5.
  EXPECT_EQ(ov_host_set_preview_frame(host, 0.3, 0.2, 10.2, 5.05, 2), OV_STATUS_OK);
  EXPECT_EQ(ov_host_set_surround_color(host, 0.1, 0.2, 0.3), OV_STATUS_OK);
  // There is no view yet, so the host itself has to keep the frame and the colour until an
  // attachment can apply them.
  EXPECT_EQ(host->preview, nullptr);
  ASSERT_EQ(ov_host_attach(host, topRecord.native(), siblingRecord.native()), OV_STATUS_OK);
  // Downwards, y 0.2 … 5.25 is 0.4 … 10.5 in pixels, which grows to 0 … 11 and gives 0 … 5.5 in
  // points. The sibling's origin of (10, 20) is then added. The drawable's 21 by 11 pixels are the
  // same size at scale 2.
  const ov_rect frame = preview()->pictureFrame;
  EXPECT_DOUBLE_EQ(frame.x, 10.0);
  EXPECT_DOUBLE_EQ(frame.width, 10.5);
  EXPECT_DOUBLE_EQ(frame.y, 20.0);
  EXPECT_DOUBLE_EQ(frame.height, 5.5);
  EXPECT_EQ(preview()->pictureScale, 2.0);
  EXPECT_EQ(host->view->drawableSize(), (preview::PixelSize{21, 11}));
  EXPECT_EQ(preview()->surround, (std::array<double, 3>{0.1, 0.2, 0.3}));
  // The colour goes to two places: the toolkit's surround, and the clear colour of the host's own
  // view, where an alpha of 1 is added.
  EXPECT_EQ(host->view->clearColor(), (std::array<double, 4>{0.1, 0.2, 0.3, 1.0}));
}

TEST_F(HostViewTest, ThePreviewShowsWhileWantedAndItsWindowCanBeSeen) {
  ASSERT_EQ(ov_host_attach(host, topRecord.native(), siblingRecord.native()), OV_STATUS_OK);
  EXPECT_FALSE(preview()->pictureHidden);

  window.visible = false;  // minimised or covered
  // Changing the flag tells nobody; the host looks at the window again when this callback comes.
  windowChanged(*preview());
  EXPECT_TRUE(preview()->pictureHidden);
  EXPECT_TRUE(host->view->hidden());
  // Wanting the preview does not override a window that cannot be seen. Both have to hold before
  // the picture shows.
  EXPECT_EQ(ov_host_set_preview_visible(host, true), OV_STATUS_OK);
  EXPECT_TRUE(preview()->pictureHidden);

  window.visible = true;
  windowChanged(*preview());
  // The wish was kept while the window was hidden, so the picture returns with no further call.
  EXPECT_FALSE(preview()->pictureHidden);
  EXPECT_EQ(ov_host_set_preview_visible(host, false), OV_STATUS_OK);
  EXPECT_TRUE(preview()->pictureHidden);
  EXPECT_EQ(ov_host_set_preview_visible(host, true), OV_STATUS_OK);
  EXPECT_FALSE(preview()->pictureHidden);
}

TEST_F(HostViewTest, LayoutDragsNestAndPresentInStepWithTheLayout) {
  ASSERT_EQ(ov_host_attach(host, topRecord.native(), siblingRecord.native()), OV_STATUS_OK);
  EXPECT_EQ(ov_host_set_preview_frame(host, 0, 0, 40, 30, 1), OV_STATUS_OK);
  // Lets work queued by the attachment and the first frame run now, before the presents are
  // counted.
  pump();
  // A picture of the old size is still on the GPU as the drag begins.
  host->view->draw();
  const int presents = preview()->presents;

  EXPECT_EQ(ov_host_begin_layout_drag(host), OV_STATUS_OK);
  EXPECT_EQ(ov_host_begin_layout_drag(host), OV_STATUS_OK);
  EXPECT_TRUE(host->view->presentsWithTransaction());
  // The new frame is on screen when the call returns, shown after the one
  // before it.
  EXPECT_EQ(ov_host_set_preview_frame(host, 0, 0, 50, 40, 1), OV_STATUS_OK);
  // Two more at least: the picture still on the GPU when the drag began, then the one for the new
  // frame. The 50 by 40 pixels below, equal to the points at scale 1, show that the new one came
  // last.
  EXPECT_GE(preview()->presents, presents + 2);
  EXPECT_EQ(preview()->presentedWidth, 50u);
  EXPECT_EQ(preview()->presentedHeight, 40u);

  // Two begins need two ends: the first end leaves the view presenting with the layout, and the
  // second lets it go.
  EXPECT_EQ(ov_host_end_layout_drag(host), OV_STATUS_OK);
  EXPECT_TRUE(host->view->presentsWithTransaction());
  EXPECT_EQ(ov_host_end_layout_drag(host), OV_STATUS_OK);
  EXPECT_FALSE(host->view->presentsWithTransaction());
  EXPECT_EQ(ov_host_end_layout_drag(host), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "end_layout_drag without a matching begin");
  // The refused end must not count. At a depth of -1 the next begin would only reach 0, as if no
  // drag were under way.
  EXPECT_EQ(host->layoutDragDepth, 0);
}

TEST_F(HostViewTest, AToolkitThatCannotMakeThePreviewIsReported) {
  fakeToolkit().refusePreview = true;
  EXPECT_EQ(ov_host_attach(host, topRecord.native(), siblingRecord.native()), OV_STATUS_NATIVE_FAILURE);
  // The flag lives in the shared toolkit and would make attachments in later tests fail. The check
  // above is an EXPECT, so this line is reached even if it fails.
  fakeToolkit().refusePreview = false;
  EXPECT_FALSE(host->attached());
}

}  // namespace
}  // namespace orvelune::capi::testing
