/*
 * Fills a drawer state with four modulation routes through the test model and checks how
 * RouteListView grows and draws them. The fixture puts a port over the model and a DrawerState
 * over the port; the view reads that state, so routes and readings must be in place before it is
 * measured or grabbed. The picture is taken in both finishes and saved.
 */
#include "ov_views/shell/modulation/route_list_view.h"

#include <QImage>

#include <cmath>

#include "drawer_fixture.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_views/shell/modulation/drawer_state.h"

namespace ov_views::shell::modulation {
namespace {

// Hands intents straight to the model and drops feedback. It holds the model by reference, so the
// model has to outlive it.
class ModelPort : public DrawerPort {
 public:
  explicit ModelPort(ov_model::model::Model& model) : model_(model) {}
  const Model& model() const override { return model_; }
  void dispatch(ov_model::Intent intent) override { model_.dispatch(std::move(intent)); }
  void play_feedback(std::uint8_t) override {}

 private:
  ov_model::model::Model& model_;
};

class RouteList : public testing::DrawerTest {
 protected:
  void SetUp() override {
    DrawerTest::SetUp();
    model->dispatch(ov_model::intent::PickLook{"Clean Slate"});
    port = std::make_unique<ModelPort>(*model);
    state = std::make_unique<DrawerState>(*port);
  }
  void TearDown() override {
    // The state was built on the port and the port refers to the model, hence this order before
    // the base teardown.
    state.reset();
    port.reset();
    DrawerTest::TearDown();
  }
  // Four routes of both kinds and scopes, one bypassed, one without a
  // destination.
  void several_routes() {
    set_base("flicker", 0.6);
    route(0, false, "flicker", 0, 0.6);
    set(0, false, "Rate", 1.5);
    route(1, false, "flicker", 6, 0.4);
    set(1, false, "Audio", 7);
    route(2, false, "flicker", 1, -0.3);
    set(2, false, "Enabled", 0);
    route(4, true, "", 3, 0.5);
    model->state.session.audio_source = "off";
    // The second slot swings between 0.05 and 0.95 over 90 samples 0.03 apart, so rows have a
    // changing history to draw.
    for (int i = 0; i < 90; ++i) {
      model->perform.audio_state.slots = {0, 0.5 + 0.45 * std::sin(i * 0.4)};
      for (const auto& row : state->visible_rows()) state->sample_readings(row, i * 0.03);
    }
  }

  std::unique_ptr<ModelPort> port;
  std::unique_ptr<DrawerState> state;
};

TEST_F(RouteList, GrowsWithItsRowsAndDimsABypassedRoute) {
  RouteListView view(*state);
  const int empty = view.sizeHint().height();
  several_routes();
  // Four routes add three row steps, not four: the empty list already has the height of one row.
  EXPECT_EQ(view.sizeHint().height() - empty, 3 * (RouteListView::kRowHeight + 6));
  for (const auto finish : {ov_ui::deck::Finish::Silver, ov_ui::deck::Finish::Black}) {
    ov_ui::deck::Theme::set_finish(finish);
    view.resize(view.sizeHint());
    const auto image = ov_ui_testing::grab(&view);
    ov_ui_testing::save_png(&view, finish == ov_ui::deck::Finish::Black ? "drawer-routes-black"
                                                                        : "drawer-routes-silver");
    // The source chips of the first and the bypassed third row: the same glass,
    // drawn at 55% over the row.
    const int x = 60;
    // Both points lie at the same place within their rows, two row steps apart.
    const QColor on = image.pixelColor(x, 6 + 14 + 6 + 28);
    const QColor off = image.pixelColor(x, 6 + 2 * (RouteListView::kRowHeight + 6) + 14 + 6 + 28);
    EXPECT_NE(on, off) << "the bypassed row is dimmed";
  }
}

}  // namespace
}  // namespace ov_views::shell::modulation
