// The keyboard focus ring: one of its two lines stands out at 3:1 or more on
// whatever it lies over, and every control of the kit wears it all round
// when Tab reaches it, on either finish's faceplate.
#include "ov_ui/deck/focus_ring.h"

#include <gtest/gtest.h>

#include <QGridLayout>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit_testing.h"
#include "ov_ui/deck/key_cap.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/knob.h"
#include "ov_ui/deck/knob_face.h"
#include "ov_ui/deck/palette.h"
#include "ov_ui/deck/rack_keys.h"
#include "ov_ui/deck/selector_keys.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/hex_entry/hex_entry.h"
#include "ov_ui/keys.h"
#include "ov_ui/numeric_entry/numeric_entry.h"
#include "ov_ui/popover/overlay.h"
#include "ov_ui/rack/panel_button.h"
#include "ov_ui/rack/rack_choice.h"
#include "ov_ui/surface/surface.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/ink.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/ring.h"

namespace ov_ui::deck {
namespace {

using ov_ui_testing::contrast;

const char* finish_name(Finish finish) { return finish == Finish::Black ? "black" : "silver"; }

// The ring is judged by the better of its two lines. On a ground close to one of them the other
// has to carry it, so neither needs to reach 3:1 alone.
double standing_out(const FocusRingLines& lines, const QColor& ground) {
  return std::max(contrast(lines.edge, ground), contrast(lines.accent, ground));
}

// The picture under the viewer's keys, a pad's thumbnail, a tinted key: any
// colour at all.
TEST(FocusRingLines, OneStandsOutAt3To1OnAnyColour) {
  for (const QColor& accent : {focus_color(), knob_accent()}) {
    const FocusRingLines lines = focus_ring_lines(accent);
    // 21 is the highest contrast there is, black against white, so the first ground that scores
    // lower replaces it and fills in where.
    double worst = 21;
    QColor where;
    // Steps of 5 give 52 values a channel, both 0 and 255 among them, so some 140,000 grounds are
    // tried for each accent.
    for (int r = 0; r <= 255; r += 5)
      for (int g = 0; g <= 255; g += 5)
        for (int b = 0; b <= 255; b += 5)
          if (const double seen = standing_out(lines, QColor(r, g, b)); seen < worst) {
            worst = seen;
            where = QColor(r, g, b);
          }
    EXPECT_GE(worst, 3) << accent.name().toStdString() << " at its faintest on " << where.name().toStdString();
    // The search for contrast may shape the edge line, but the accent must come out with the
    // colour it went in with.
    EXPECT_EQ(lines.accent.rgb(), accent.rgb()) << "the ring keeps its hue";
    EXPECT_EQ(lines.accent.alphaF(), 1) << "and is opaque";
  }
}

// Every pixel of every surface a ring lies on, as the finish paints it.
TEST(FocusRingLines, StandOutOnEverySurfaceOfBothFinishes) {
  testing::require_fonts();
  for (const Finish finish : {Finish::Silver, Finish::Black}) {
    // The finish is global, so it is set before the surfaces are made and painted. They are built
    // anew for each finish.
    Theme::set_finish(finish);
    std::vector<std::pair<std::string, std::unique_ptr<QWidget>>> surfaces;
    surfaces.emplace_back("faceplate", std::make_unique<surfaces::Faceplate>());
    surfaces.emplace_back("inset panel", std::make_unique<surfaces::InsetPanel>());
    surfaces.emplace_back("smoked glass", std::make_unique<surfaces::SmokedGlass>());
    surfaces.emplace_back("key face", std::make_unique<keys::KeyCap>());
    surfaces.emplace_back("latched key face", std::make_unique<keys::KeyCap>(keys::KeyCap::Props{.color = std::nullopt, .pressed = true}));
    auto panel = std::make_unique<popover::OverlayPanel>();
    // The panel is told its colours, unlike the other surfaces, so they have to be chosen for the
    // finish of this round.
    panel->set_surface(popover::panel_surface(is_dark(finish)), 3);
    surfaces.emplace_back("popover panel", std::move(panel));
    for (auto& [name, surface] : surfaces) {
      surface->resize(80, 40);
      const QImage face = testing::render(*surface);
      int faint = 0;
      for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x) {
          const QColor ground = face.pixelColor(x, y);
          // Skips pixels that are not opaque, such as cut corners: the ground there depends on
          // what lies underneath, which this picture does not hold.
          if (ground.alpha() < 255) continue;
          // A pixel is tried with both accents and may count twice; only zero passes, so the exact
          // sum does not matter.
          for (const QColor& accent : {focus_color(), knob_accent()})
            if (standing_out(focus_ring_lines(accent), ground) < 3) ++faint;
        }
      EXPECT_EQ(faint, 0) << name << ", " << finish_name(finish);
    }
  }
}

// One of each kind of control on a faceplate, reached with Tab.
class RingedControls : public testing::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    ov_ui_testing::kit();
    window->resize(560, 420);
    face = new surfaces::Faceplate(window.get());
    face->setGeometry(window->rect());
    auto* grid = new QGridLayout(window.get());
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setSpacing(16);
    layout = grid;
    // Keeps the controls by id from one render() to the next, so the second finish is tried on the
    // same widgets and not on a second set. Each render has to lie between begin() and end().
    scope = std::make_unique<ElementScope>(window.get(), nullptr);
    focus_next = on_action<FocusNext>(window.get(), [this](const FocusNext&, DispatchContext&) {
      move_focus(window.get(), true);
    });
  }

  // P has to be named at the call, since it cannot be deduced from a lambda. Naming it also gives
  // the lambda's auto parameter its type.
  template <class P>
  static P made(const std::function<void(P&)>& fill) {
    P props;
    fill(props);
    return props;
  }
  // One control of kind W, keyed by its props' id, in the next cell.
  template <class W, class P>
  void put(P props) {
    // Copied first, because the props are moved into the control two lines on.
    const std::string id = props.id;
    auto& control = scope->child<W>(id);
    control.set(std::move(props));
    // A control already in the grid keeps its cell. The count goes up either way, so cells are
    // filled in the order of the calls: with 4 placed, the next one goes to row 1, column 1.
    if (layout->indexOf(&control) < 0) layout->addWidget(&control, placed / 3, placed % 3, Qt::AlignCenter);
    ++placed;
  }

  void render() {
    scope->begin();
    placed = 0;
    put<keys::Key>(keys::Key::Props{.id = "kit/key", .label = "Key", .on_click = [] {}});
    put<keys::ToggleKey>(keys::ToggleKey::Props{.id = "kit/toggle", .label = "Toggle", .on_change = [](bool) {}});
    put<keys::SelectorKeys>(keys::SelectorKeys::Props{.options = {{.label = "One"}, {.label = "Two"}},
                                                      .id = "kit/selector",
                                                      .label = "Pick",
                                                      .on_select = [](std::size_t) {}});
    put<rack::PanelButton>(rack::PanelButton::Props{.on_click = [] {}, .label = "Button", .id = "kit/button"});
    put<rack::RackChoice>(made<rack::RackChoice::Props>([](auto& p) {
      p.options = {{"First", {}, {}, 0}, {"Second", {}, {}, 1}};
      p.id = "kit/choice";
      p.label = "Choice";
      p.on_change = [](std::uint32_t) {};
    }));
    put<Knob>(made<Knob::Props>([](auto& p) {
      p.id = "kit/knob";
      p.label = "Knob";
      p.value = 0.3;
    }));
    put<numeric_entry::NumericEntry>(made<numeric_entry::NumericEntry::Props>([](auto& p) {
      p.id = "kit/entry";
      p.label = "Entry";
      p.range = {0, 1};
      p.value = 0.5;
    }));
    put<hex_entry::HexEntry>(made<hex_entry::HexEntry::Props>([](auto& p) {
      p.id = "kit/hex";
      p.text = "#336699";
      p.on_change = [](std::uint32_t) {};
    }));
    put<surface::Surface>(made<surface::Surface::Props>([](auto& p) {
      p.id = "kit/surface";
      p.label = "Surface";
      p.width = 120;
      p.height = 24;
    }));
    scope->end();
  }

  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  surfaces::Faceplate* face = nullptr;
  QGridLayout* layout = nullptr;
  std::unique_ptr<ElementScope> scope;
  Subscription focus_next;
  int placed = 0;
};

TEST_F(RingedControls, EachControlWearsARingThatStandsOutAllRound) {
  for (const Finish finish : {Finish::Silver, Finish::Black}) {
    SCOPED_TRACE(finish_name(finish));
    Theme::set_finish(finish);
    render();
    // On the second round the controls already exist in the other finish and have to take on the
    // new one before their rings are looked at.
    refinish_all();
    if (!window->isVisible()) ov_ui_testing::show_active(window.get());
    std::vector<std::string> reached;
    // An upper bound only, so the loop ends even if Tab never comes round.
    for (int i = 0; i < 20; ++i) {
      ov_ui_testing::key_click(window.get(), "tab");
      QWidget* stop = window->focusWidget();
      ASSERT_NE(stop, nullptr);
      const std::string id = stop->objectName().toStdString();
      // The round is complete when the first stop comes up again. It is compared with the first
      // one reached, since the second finish starts from wherever the focus was left.
      if (!reached.empty() && id == reached.front()) break;
      reached.push_back(id);
      // Looked at while the stop has the focus from a key press; the next Tab takes its ring away.
      const ov_ui_testing::SeenRing seen = ov_ui_testing::seen_ring(stop);
      EXPECT_TRUE(seen.around()) << id << ": " << seen;
    }
    // Nine controls are put in the grid, so ten stops means that at least one of them has more
    // than one.
    EXPECT_GE(reached.size(), 10u) << "every control is a stop";
  }
}

}  // namespace
}  // namespace ov_ui::deck
