// The audit's checks over small drawn captures: each check finds its fault
// on a deliberately bad fixture and stays quiet on a good one.
#include "ui_audit/checks.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

using ui_audit::Json;

Json rect(int x, int y, int w, int h) { return Json::array({x, y, w, h}); }

// One window 200 × 100 at the origin on a 400 × 300 screen.
struct Capture {
  QImage screen{400, 300, QImage::Format_RGB32};
  Json window = Json{{"title", "Orvelune"}, {"frame", rect(0, 0, 200, 100)}, {"elements", Json::array()}};

  explicit Capture(QColor ground = Qt::white) { screen.fill(ground); }

  // An element; `parent` -1 for the window's own.
  int add(Json element, int parent = -1) {
    element["parent"] = parent;
    if (!element.contains("visible")) element["visible"] = element["rect"];
    if (!element.contains("enabled")) element["enabled"] = true;
    if (!element.contains("interactive")) element["interactive"] = false;
    window["elements"].push_back(std::move(element));
    return int(window["elements"].size()) - 1;
  }
  // Glyph-like strokes of `ink` inside the box.
  void ink(QRect box, QColor color) {
    QPainter painter(&screen);
    for (int x = box.left() + 2; x + 2 < box.right(); x += 5) painter.fillRect(QRect(x, box.top() + 3, 2, box.height() - 6), color);
  }
  std::vector<ui_audit::Finding> audit() const {
    Json dump{{"screen", rect(0, 0, 400, 300)}, {"ratio", 1}, {"windows", Json::array({window})}};
    return ui_audit::audit(dump, screen);
  }
};

std::vector<std::string> kinds(const std::vector<ui_audit::Finding>& findings) {
  std::vector<std::string> out;
  for (const auto& f : findings) out.push_back(f.kind);
  return out;
}

TEST(Contrast, RatiosFollowTheDefinition) {
  EXPECT_NEAR(ui_audit::contrast(qRgb(0, 0, 0), qRgb(255, 255, 255)), 21.0, 1e-9);
  EXPECT_NEAR(ui_audit::contrast(qRgb(118, 118, 118), qRgb(255, 255, 255)), 4.54, 0.01);
  EXPECT_DOUBLE_EQ(ui_audit::contrast(qRgb(40, 90, 200), qRgb(40, 90, 200)), 1.0);
}

struct ContrastCase {
  const char* name;
  QColor ground;
  QColor ink;
  double px;
  bool bold;
  bool known;  // the dump gives the text's colour
  bool enabled;
  bool fails;
};

class TextContrast : public ::testing::TestWithParam<ContrastCase> {};

TEST_P(TextContrast, FailsUnderTheRatioItsSizeNeeds) {
  const auto& c = GetParam();
  Capture capture(c.ground);
  Json text{{"id", "label"}, {"class", "DeckText"}, {"rect", rect(10, 10, 80, 20)}, {"text", "LOOK"},
            {"px", c.px}, {"bold", c.bold}, {"enabled", c.enabled}};
  if (c.known) text["color"] = c.ink.name().toStdString();
  capture.add(text);
  capture.ink(QRect(10, 10, 80, 20), c.ink);
  const auto found = capture.audit();
  EXPECT_EQ(kinds(found), c.fails ? std::vector<std::string>{"contrast"} : std::vector<std::string>{}) << c.name;
}

// #767676 on white is 4.54:1; #949494 is 3.03:1; #a0a0a0 2.6:1.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextContrast,
    ::testing::Values(ContrastCase{"black on white", Qt::white, Qt::black, 11, false, true, true, false},
                      ContrastCase{"light on near-white", QColor("#f4f4f2"), QColor("#d8d8d8"), 11, false, true, true, true},
                      ContrastCase{"just enough for body text", Qt::white, QColor("#767676"), 12, false, true, true, false},
                      ContrastCase{"large text needs 3:1", Qt::white, QColor("#949494"), 18, false, true, true, false},
                      ContrastCase{"the same grey is too light small", Qt::white, QColor("#949494"), 17, false, true, true, true},
                      ContrastCase{"bold from 14 px counts as large", Qt::white, QColor("#949494"), 14, true, true, true, false},
                      ContrastCase{"under 3:1 even when large", Qt::white, QColor("#a0a0a0"), 24, false, true, true, true},
                      ContrastCase{"disabled controls are exempt", Qt::white, QColor("#d8d8d8"), 11, false, true, false, false},
                      ContrastCase{"dark rows on a dark popover, read from pixels", QColor("#202124"), QColor("#3a3b40"), 12, false, false, true, true},
                      ContrastCase{"light rows on a dark popover, read from pixels", QColor("#202124"), QColor("#e8e8e8"), 12, false, false, true, false}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& ch : name) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(Contrast, TextDrawnDimmerThanItsColourIsReadAsDrawn) {
  Capture capture;
  capture.add({{"id", "monitor/lamp/OSC"}, {"rect", rect(10, 10, 80, 20)}, {"text", "OSC"}, {"color", "#000000"}, {"px", 12}});
  capture.ink(QRect(10, 10, 80, 20), QColor("#c8c8c8"));
  const auto found = capture.audit();
  ASSERT_EQ(kinds(found), std::vector<std::string>{"contrast"});
  EXPECT_EQ(found[0].detail, "1.67:1 against the ground, needs 4.50:1");
}

TEST(Contrast, ALoneSymbolIsAGraphicNotText) {
  for (const char* shown : {"\u25cf", "\u25b6", "1"}) {
    Capture capture;
    capture.add({{"id", "perform/beat"}, {"rect", rect(10, 10, 80, 20)}, {"text", shown}, {"color", "#d8d8d8"}, {"px", 11}});
    capture.ink(QRect(10, 10, 80, 20), QColor("#d8d8d8"));
    EXPECT_EQ(capture.audit().empty(), std::string(shown) != "1") << shown;
  }
}

// A push button's face shaded top to bottom inside a one-colour rim (a
// default button's accent): the rim is not what its text stands on.
TEST(Contrast, AControlsRimIsNotTheGroundOfItsText) {
  for (const bool dark_face : {false, true}) {
    Capture capture;
    const QRect button(10, 10, 80, 24);
    {
      QPainter painter(&capture.screen);
      painter.fillRect(button, QColor("#26709e"));
      for (int y = button.top() + 1; y < button.bottom(); ++y)
        painter.fillRect(QRect(button.left() + 1, y, button.width() - 2, 1),
                         dark_face ? QColor(0x30 + y - button.top(), 0x30, 0x30)
                                   : QColor(0xf8 - y + button.top(), 0xfa - y + button.top(), 0xfb - y + button.top()));
    }
    capture.add({{"id", "save-look/save"}, {"rect", rect(10, 10, 80, 24)}, {"text", "Save"}, {"color", "#000000"},
                 {"px", 12}, {"interactive", true}});
    capture.ink(QRect(30, 14, 40, 16), Qt::black);
    EXPECT_EQ(kinds(capture.audit()), dark_face ? std::vector<std::string>{"contrast"} : std::vector<std::string>{})
        << (dark_face ? "dark face" : "light face");
  }
}

TEST(Contrast, InkCoveringMostOfItsBoxIsNotTakenForTheGround) {
  Capture capture(QColor("#d0d0d0"));
  capture.add({{"id", "header/logotype"}, {"rect", rect(10, 10, 80, 20)}, {"text", "ORVELUNE"}, {"color", "#202020"},
               {"px", 20}, {"bold", true}});
  QPainter(&capture.screen).fillRect(QRect(10, 10, 70, 20), QColor("#202020"));
  EXPECT_TRUE(capture.audit().empty());
}

TEST(Hidden, AViewPaintedOverTheTextIsNamed) {
  Capture capture;
  capture.add({{"id", "header/title"}, {"rect", rect(10, 10, 80, 20)}, {"text", "ORVELUNE"}, {"color", "#000000"},
               {"px", 12}, {"covered_by", "monitor/engine-readouts"}});
  // The readout's own light text on its blue glass, where the title was.
  QPainter(&capture.screen).fillRect(QRect(10, 10, 80, 20), QColor("#3050a0"));
  capture.ink(QRect(10, 10, 80, 20), QColor("#e0e0e0"));
  const auto found = capture.audit();
  ASSERT_EQ(kinds(found), std::vector<std::string>{"hidden"});
  EXPECT_EQ(found[0].detail, "behind monitor/engine-readouts");
}

TEST(Hidden, ADecorationOverTheTextThatLeavesItReadableIsNotAFault) {
  Capture capture;
  capture.add({{"id", "simple/mix/label"}, {"rect", rect(10, 10, 80, 20)}, {"text", "MIX"}, {"color", "#000000"},
               {"px", 12}, {"covered_by", "midi/outline"}});
  capture.ink(QRect(10, 10, 80, 20), Qt::black);
  EXPECT_TRUE(capture.audit().empty());
}

TEST(Hidden, WhatAnOpenPopoverCoversIsNotChecked) {
  Capture capture;
  capture.add({{"id", "deck/a"}, {"rect", rect(10, 10, 80, 20)}, {"text", "A"}, {"color", "#eeeeee"}, {"px", 12},
               {"under_overlay", true}, {"interactive", true}, {"wider", true}});
  capture.add({{"id", "popover/row"}, {"rect", rect(10, 10, 80, 20)}, {"interactive", true}});
  EXPECT_TRUE(capture.audit().empty());
}

TEST(Clipped, TextWiderThanItsBoxIsReported) {
  for (const bool wider : {false, true}) {
    Capture capture;
    capture.add({{"id", "simple/summary"}, {"rect", rect(10, 10, 80, 20)}, {"text", "A long summary"},
                 {"color", "#000000"}, {"px", 12}, {"wider", wider}});
    capture.ink(QRect(10, 10, 80, 20), Qt::black);
    EXPECT_EQ(kinds(capture.audit()), wider ? std::vector<std::string>{"clipped"} : std::vector<std::string>{});
  }
}

struct OverlapCase {
  const char* name;
  QRect first;
  QRect second;
  bool nested;  // the second inside the first's tree
  bool second_interactive;
  bool fails;
};

class Overlap : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(Overlap, InteractiveSiblingsMustNotShareSpace) {
  const auto& c = GetParam();
  Capture capture;
  const auto box = [](QRect r) { return rect(r.x(), r.y(), r.width(), r.height()); };
  const int first = capture.add({{"id", "finder/scope/controls"}, {"rect", box(c.first)}, {"interactive", true}});
  capture.add({{"id", "finder/scope/looks"}, {"rect", box(c.second)}, {"interactive", c.second_interactive}},
              c.nested ? first : -1);
  EXPECT_EQ(kinds(capture.audit()), c.fails ? std::vector<std::string>{"overlap"} : std::vector<std::string>{})
      << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Overlap,
    ::testing::Values(OverlapCase{"drawn over each other", {10, 10, 60, 20}, {50, 10, 60, 20}, false, true, true},
                      OverlapCase{"side by side", {10, 10, 60, 20}, {70, 10, 60, 20}, false, true, false},
                      OverlapCase{"touching by a pixel", {10, 10, 60, 20}, {69, 10, 60, 20}, false, true, false},
                      OverlapCase{"a control inside another", {10, 10, 100, 40}, {20, 20, 20, 10}, true, true, false},
                      OverlapCase{"over a label", {10, 10, 60, 20}, {50, 10, 60, 20}, false, false, false}));

struct CutCase {
  const char* name;
  QRect rect;
  QRect visible;
  std::optional<QRect> scroll;  // the enclosing scroll area's viewport
  bool sideways;                // it has a sideways scroll bar
  bool fails;
  std::optional<QRect> in_view = {};  // what all enclosing scroll areas show
};

class Cut : public ::testing::TestWithParam<CutCase> {};

TEST_P(Cut, ControlsLieInsideWhatTheirContainersShow) {
  const auto& c = GetParam();
  Capture capture;
  const auto box = [](QRect r) { return rect(r.x(), r.y(), r.width(), r.height()); };
  Json key{{"id", "simple/next"}, {"rect", box(c.rect)}, {"visible", box(c.visible)}, {"interactive", true}};
  if (c.scroll) {
    key["scroll"] = box(*c.scroll);
    key["scroll_x"] = c.sideways;
    if (c.in_view) key["scroll_shown"] = box(*c.in_view);
  }
  capture.add(key);
  EXPECT_EQ(kinds(capture.audit()), c.fails ? std::vector<std::string>{"outside"} : std::vector<std::string>{})
      << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Cut,
    ::testing::Values(CutCase{"whole", {10, 10, 60, 20}, {10, 10, 60, 20}, {}, false, false},
                      CutCase{"cut at the column's right edge", {300, 10, 60, 20}, {300, 10, 32, 20}, {}, false, true},
                      CutCase{"cut at the bottom", {10, 90, 60, 20}, {10, 90, 60, 10}, {}, false, true},
                      CutCase{"scrolled half out of view", {10, 90, 60, 20}, {10, 90, 60, 10}, QRect(0, 0, 200, 100), false, false},
                      CutCase{"wider than a scroll area without a sideways bar", {150, 10, 80, 20}, {150, 10, 50, 20}, QRect(0, 0, 200, 100), false, true},
                      CutCase{"wider than a scroll area that scrolls sideways", {150, 10, 80, 20}, {150, 10, 50, 20}, QRect(0, 0, 200, 100), true, false},
                      // A list's last row below the page's fold: the page scrolls.
                      CutCase{"in its list, scrolled out of the page's view", {10, 99, 60, 20}, {10, 99, 60, 1}, QRect(0, 50, 200, 150), false, false, QRect(0, 50, 200, 50)},
                      CutCase{"in view of the page, cut by something else", {10, 60, 60, 20}, {10, 60, 60, 10}, QRect(0, 50, 200, 150), false, true, QRect(0, 50, 200, 50)}));

TEST(Overlap, AFocusableContainerDoesNotOverlapItsOwnControlsNeighbours) {
  Capture capture;
  const int sheet = capture.add({{"id", "export/review"}, {"rect", rect(0, 0, 200, 100)}, {"interactive", true}});
  capture.add({{"id", "export/review/cancel"}, {"rect", rect(10, 10, 60, 20)}, {"interactive", true}}, sheet);
  capture.add({{"id", "transport/loop"}, {"rect", rect(150, 80, 40, 20)}, {"interactive", true}});
  EXPECT_TRUE(capture.audit().empty());
}

TEST(Stacking, WhatAWindowAboveCoversIsReadThereNotHere) {
  Capture capture(QColor("#202020"));
  capture.add({{"id", "deck/label"}, {"rect", rect(10, 10, 80, 20)}, {"text", "LOOKS"}, {"color", "#303030"}, {"px", 12}});
  capture.ink(QRect(10, 10, 80, 20), QColor("#303030"));
  Json dump{{"screen", rect(0, 0, 400, 300)}, {"ratio", 1}, {"windows", Json::array({capture.window})}};
  EXPECT_EQ(kinds(ui_audit::audit(dump, capture.screen)), std::vector<std::string>{"contrast"});
  dump["windows"].push_back(Json{{"title", "ORVELUNE Setup"}, {"frame", rect(0, 0, 150, 60)}, {"elements", Json::array()}});
  EXPECT_TRUE(ui_audit::audit(dump, capture.screen).empty());
}

// A menu open over the start of a wide label: the menu's pixels are not
// the label's; what the menu leaves of it is read as usual.
TEST(Stacking, AWindowOverPartOfATextLeavesTheRestToRead) {
  for (const bool faint_rest : {false, true}) {
    Capture capture(QColor("#202020"));
    const QColor color(faint_rest ? "#383838" : "#abaaa6");
    capture.add({{"id", "monitor/source-name"}, {"rect", rect(10, 10, 180, 20)}, {"text", "CLIP.MP4"},
                 {"color", color.name().toStdString()}, {"px", 9}});
    capture.ink(QRect(10, 10, 60, 20), color);
    {
      QPainter painter(&capture.screen);
      // A brushed faceplate's grain beside the menu, then the menu drawn
      // over the start of the label.
      for (int y = 0; y < 100; y += 3) painter.fillRect(QRect(80, y, 320, 1), QColor("#313132"));
      painter.fillRect(QRect(0, 0, 80, 90), QColor("#2a2b2e"));
    }
    // A label that runs on beside the menu, too faint on its ground.
    if (faint_rest) capture.ink(QRect(100, 10, 60, 20), color);
    Json dump{{"screen", rect(0, 0, 400, 300)}, {"ratio", 1}, {"windows", Json::array({capture.window})}};
    dump["windows"].push_back(Json{{"title", ""}, {"frame", rect(0, 0, 80, 90)}, {"elements", Json::array()}});
    EXPECT_EQ(kinds(ui_audit::audit(dump, capture.screen)),
              faint_rest ? std::vector<std::string>{"contrast"} : std::vector<std::string>{})
        << (faint_rest ? "faint text beside the menu" : "only the menu over the text");
  }
}

TEST(Outside, AWindowPastTheScreenIsReported) {
  Capture capture;
  capture.window["frame"] = rect(300, 250, 200, 100);
  EXPECT_EQ(kinds(capture.audit()), std::vector<std::string>{"outside"});
}

TEST(Format, OneLineAFindingWithTheTextQuoted) {
  EXPECT_EQ(ui_audit::format({"clipped", "Orvelune", "simple/summary", "Two\nlines", "wider than its box of 80 px"}),
            "clipped\tOrvelune\tsimple/summary\t\"Two lines\"\twider than its box of 80 px");
}

}  // namespace
