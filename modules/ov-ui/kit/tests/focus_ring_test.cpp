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

double standing_out(const FocusRingLines& lines, const QColor& ground) {
  return std::max(contrast(lines.edge, ground), contrast(lines.accent, ground));
}

// The picture under the viewer's keys, a pad's thumbnail, a tinted key: any
// colour at all.
TEST(FocusRingLines, OneStandsOutAt3To1OnAnyColour) {
  for (const QColor& accent : {focus_color(), knob_accent()}) {
    const FocusRingLines lines = focus_ring_lines(accent);
    double worst = 21;
    QColor where;
    for (int r = 0; r <= 255; r += 5)
      for (int g = 0; g <= 255; g += 5)
        for (int b = 0; b <= 255; b += 5)
          if (const double seen = standing_out(lines, QColor(r, g, b)); seen < worst) {
            worst = seen;
            where = QColor(r, g, b);
          }
    EXPECT_GE(worst, 3) << accent.name().toStdString() << " at its faintest on " << where.name().toStdString();
    EXPECT_EQ(lines.accent.rgb(), accent.rgb()) << "the ring keeps its hue";
    EXPECT_EQ(lines.accent.alphaF(), 1) << "and is opaque";
  }
}

// Every pixel of every surface a ring lies on, as the finish paints it.
TEST(FocusRingLines, StandOutOnEverySurfaceOfBothFinishes) {
  testing::require_fonts();
  for (const Finish finish : {Finish::Silver, Finish::Black}) {
    Theme::set_finish(finish);
    std::vector<std::pair<std::string, std::unique_ptr<QWidget>>> surfaces;
    surfaces.emplace_back("faceplate", std::make_unique<surfaces::Faceplate>());
    surfaces.emplace_back("inset panel", std::make_unique<surfaces::InsetPanel>());
    surfaces.emplace_back("smoked glass", std::make_unique<surfaces::SmokedGlass>());
    surfaces.emplace_back("key face", std::make_unique<keys::KeyCap>());
    surfaces.emplace_back("latched key face", std::make_unique<keys::KeyCap>(keys::KeyCap::Props{.color = std::nullopt, .pressed = true}));
    auto panel = std::make_unique<popover::OverlayPanel>();
    panel->set_surface(popover::panel_surface(is_dark(finish)), 3);
    surfaces.emplace_back("popover panel", std::move(panel));
    for (auto& [name, surface] : surfaces) {
      surface->resize(80, 40);
      const QImage face = testing::render(*surface);
      int faint = 0;
      for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x) {
          const QColor ground = face.pixelColor(x, y);
          if (ground.alpha() < 255) continue;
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
    scope = std::make_unique<ElementScope>(window.get(), nullptr);
    focus_next = on_action<FocusNext>(window.get(), [this](const FocusNext&, DispatchContext&) {
      move_focus(window.get(), true);
    });
  }

  void render() {
    scope->begin();
    int at = 0;
    const auto place = [&](QWidget& control) {
      if (layout->indexOf(&control) < 0) layout->addWidget(&control, at / 3, at % 3, Qt::AlignCenter);
      ++at;
    };
    {
      auto& key = scope->child<keys::Key>("kit/key");
      key.set({.id = "kit/key", .label = "Key", .on_click = [] {}});
      place(key);
    }
    {
      auto& toggle = scope->child<keys::ToggleKey>("kit/toggle");
      toggle.set({.id = "kit/toggle", .label = "Toggle", .on_change = [](bool) {}});
      place(toggle);
    }
    {
      auto& selector = scope->child<keys::SelectorKeys>("kit/selector");
      keys::SelectorKeys::Props props;
      props.id = "kit/selector";
      props.label = "Pick";
      props.options = {{.label = "One"}, {.label = "Two"}};
      props.on_select = [](std::size_t) {};
      selector.set(std::move(props));
      place(selector);
    }
    {
      auto& button = scope->child<rack::PanelButton>("kit/button");
      rack::PanelButton::Props props;
      props.id = "kit/button";
      props.label = "Button";
      props.on_click = [] {};
      button.set(std::move(props));
      place(button);
    }
    {
      auto& choice = scope->child<rack::RackChoice>("kit/choice");
      rack::RackChoice::Props props;
      props.id = "kit/choice";
      props.label = "Choice";
      props.options = {{"First", {}, {}, 0}, {"Second", {}, {}, 1}};
      props.on_change = [](std::uint32_t) {};
      choice.set(std::move(props));
      place(choice);
    }
    {
      auto& knob = scope->child<Knob>("kit/knob");
      Knob::Props props;
      props.id = "kit/knob";
      props.label = "Knob";
      props.value = 0.3;
      knob.set(std::move(props));
      place(knob);
    }
    {
      auto& entry = scope->child<numeric_entry::NumericEntry>("kit/entry");
      numeric_entry::NumericEntry::Props props;
      props.id = "kit/entry";
      props.label = "Entry";
      props.range = {0, 1};
      props.value = 0.5;
      entry.set(std::move(props));
      place(entry);
    }
    {
      auto& hex = scope->child<hex_entry::HexEntry>("kit/hex");
      hex_entry::HexEntry::Props props;
      props.id = "kit/hex";
      props.text = "#336699";
      props.on_change = [](std::uint32_t) {};
      hex.set(std::move(props));
      place(hex);
    }
    {
      auto& surface = scope->child<surface::Surface>("kit/surface");
      surface::Surface::Props props;
      props.id = "kit/surface";
      props.label = "Surface";
      props.width = 120;
      props.height = 24;
      surface.set(std::move(props));
      place(surface);
    }
    scope->end();
  }

  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  surfaces::Faceplate* face = nullptr;
  QGridLayout* layout = nullptr;
  std::unique_ptr<ElementScope> scope;
  Subscription focus_next;
};

TEST_F(RingedControls, EachControlWearsARingThatStandsOutAllRound) {
  for (const Finish finish : {Finish::Silver, Finish::Black}) {
    SCOPED_TRACE(finish_name(finish));
    Theme::set_finish(finish);
    render();
    refinish_all();
    if (!window->isVisible()) ov_ui_testing::show_active(window.get());
    std::vector<std::string> reached;
    for (int i = 0; i < 20; ++i) {
      ov_ui_testing::key_click(window.get(), "tab");
      QWidget* stop = window->focusWidget();
      ASSERT_NE(stop, nullptr);
      const std::string id = stop->objectName().toStdString();
      if (!reached.empty() && id == reached.front()) break;
      reached.push_back(id);
      const ov_ui_testing::SeenRing seen = ov_ui_testing::seen_ring(stop);
      EXPECT_TRUE(seen.around()) << id << ": " << seen;
    }
    EXPECT_GE(reached.size(), 10u) << "every control is a stop";
  }
}

}  // namespace
}  // namespace ov_ui::deck
