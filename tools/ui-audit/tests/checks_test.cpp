// The audit's checks over small drawn captures: each check finds its fault
// on a deliberately bad fixture and stays quiet on a good one.
#include "ui_audit/checks.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>

namespace {

using ui_audit::Json;

// Four numbers in the order x, y, width, height, never right and bottom edges: rect(10, 10, 80,
// 20) covers columns 10 to 89 and rows 10 to 29.
Json rect(int x, int y, int w, int h) { return Json::array({x, y, w, h}); }

// One window 200 × 100 at the origin on a 400 × 300 screen.
struct Capture {
  // A QImage made from a size alone holds undefined pixels, so the constructor has to fill it
  // before any check reads it.
  QImage screen{400, 300, QImage::Format_RGB32};
  // The elements list starts as an empty array, so a capture without elements is still well
  // formed. Tests may change the window, its frame for instance, up to the moment audit() copies
  // it into the dump.
  Json window = Json{{"title", "Orvelune"}, {"frame", rect(0, 0, 200, 100)}, {"elements", Json::array()}};

  // Fills the whole screen, not just the window's 200 × 100, so pixels outside the window show the
  // same ground.
  explicit Capture(QColor ground = Qt::white) { screen.fill(ground); }
  std::string finish;  // in force as the capture was taken; empty: not told

  // An element; `parent` -1 for the window's own.
  int add(Json element, int parent = -1) {
    // The parent is a position in the window's element list, which is what this method returns. A
    // holder must therefore be added before what it holds, and the first element added has index
    // 0.
    element["parent"] = parent;
    // By default the whole element shows. A test of something cut or lost has to pass a smaller
    // "visible" itself, with rect(0, 0, 0, 0) for nothing shown at all.
    if (!element.contains("visible")) element["visible"] = element["rect"];
    if (!element.contains("enabled")) element["enabled"] = true;
    // Elements count as plain labels unless a test says otherwise, so the checks on controls stay
    // out of the text fixtures.
    if (!element.contains("interactive")) element["interactive"] = false;
    window["elements"].push_back(std::move(element));
    return int(window["elements"].size()) - 1;
  }
  // Glyph-like strokes of `ink` inside the box.
  void ink(QRect box, QColor color) {
    QPainter painter(&screen);
    // Strokes are 2 px wide, one every 5 px, and keep 3 px off the top and bottom. In an 80 × 20
    // box at x 10 they start at 12, 17 and so on to 82: 15 strokes of 28 pixels, 420 of 1600, so
    // the ground stays the commoner colour as it does around real letters.
    for (int x = box.left() + 2; x + 2 < box.right(); x += 5) painter.fillRect(QRect(x, box.top() + 3, 2, box.height() - 6), color);
  }
  // Builds a new dump at each call and leaves the capture as it was. At ratio 1 the boxes in the
  // dump and the pixels drawn on the image use the same numbers. Tests that need a second window,
  // a pointer or a last input build their own dump instead.
  std::vector<ui_audit::Finding> audit() const {
    Json dump{{"screen", rect(0, 0, 400, 300)}, {"ratio", 1}, {"windows", Json::array({window})}};
    // An unset finish leaves the key out altogether, which is how a capture that does not tell its
    // finish looks to the audit.
    if (!finish.empty()) dump["finish"] = finish;
    return ui_audit::audit(dump, screen);
  }
};

// Keeps order and repeats. Comparing the result with a one-entry list thus asks for two things:
// the expected finding is there once, and no other check reports anything on the same fixture.
std::vector<std::string> kinds(const std::vector<ui_audit::Finding>& findings) {
  std::vector<std::string> out;
  for (const auto& f : findings) out.push_back(f.kind);
  return out;
}

TEST(Contrast, RatiosFollowTheDefinition) {
  // Black has luminance 0 and white 1, and the ratio adds 0.05 to each: 1.05 / 0.05 = 21, the
  // largest there is. Equal colours give exactly 1, the smallest.
  EXPECT_NEAR(ui_audit::contrast(qRgb(0, 0, 0), qRgb(255, 255, 255)), 21.0, 1e-9);
  EXPECT_NEAR(ui_audit::contrast(qRgb(118, 118, 118), qRgb(255, 255, 255)), 4.54, 0.01);
  EXPECT_DOUBLE_EQ(ui_audit::contrast(qRgb(40, 90, 200), qRgb(40, 90, 200)), 1.0);
}

// One text on one ground. The ink is both the colour drawn and, when known, the colour the dump
// declares, so the two agree here; a later test lets them differ.
struct ContrastCase {
  const char* name;
  QColor ground;
  QColor ink;
  // Size and weight choose the ratio needed: 4.5:1 for small text, 3:1 from 18 px, or from 14 px
  // when bold. The same #949494 on white, at 3.03:1, passes at 18 px and fails at 17.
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
  // Without this key the audit has only the pixels to tell ink from ground, which the two popover
  // cases rely on. QColor::name() writes the colour as #rrggbb.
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
      // Test names may hold only letters, digits and underscores and must differ within the suite,
      // so "large text needs 3:1" becomes "large_text_needs_3_1". The cast matters because
      // std::isalnum is undefined for a negative char.
      std::string name = info.param.name;
      for (char& ch : name) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// The declared black would give 21:1 on white, but the strokes are drawn in #c8c8c8. The 1.67:1
// expected below can only come from the pixels, so a declared colour does not excuse text that is
// drawn paler.
TEST(Contrast, TextDrawnDimmerThanItsColourIsReadAsDrawn) {
  Capture capture;
  capture.add({{"id", "monitor/lamp/OSC"}, {"rect", rect(10, 10, 80, 20)}, {"text", "OSC"}, {"color", "#000000"}, {"px", 12}});
  capture.ink(QRect(10, 10, 80, 20), QColor("#c8c8c8"));
  const auto found = capture.audit();
  // Has to be an ASSERT: it ends the test when the list is empty, before found[0] would read past
  // its end.
  ASSERT_EQ(kinds(found), std::vector<std::string>{"contrast"});
  EXPECT_EQ(found[0].detail, "1.67:1 against the ground, needs 4.50:1");
}

TEST(Contrast, ALoneSymbolIsAGraphicNotText) {
  // A dot, a play triangle and a digit, all in the same #d8d8d8 at about 1.4:1 on white. Only the
  // digit is text and must be reported; the two symbols must pass.
  for (const char* shown : {"\u25cf", "\u25b6", "1"}) {
    Capture capture;
    capture.add({{"id", "perform/beat"}, {"rect", rect(10, 10, 80, 20)}, {"text", shown}, {"color", "#d8d8d8"}, {"px", 11}});
    capture.ink(QRect(10, 10, 80, 20), QColor("#d8d8d8"));
    // The std::string makes this a comparison of characters; two const char pointers would compare
    // addresses.
    EXPECT_EQ(capture.audit().empty(), std::string(shown) != "1") << shown;
  }
}

// A push button's face shaded top to bottom inside a one-colour rim (a
// default button's accent): the rim is not what its text stands on.
TEST(Contrast, AControlsRimIsNotTheGroundOfItsText) {
  // The rim is the commonest single colour of the button: 204 pixels, against at most 78 for a
  // face row, as each row has its own shade. Black on the rim is about 3.9:1, under the 4.5:1
  // needed, so taking the rim for the ground would report the light face as well. The dark face
  // must be reported, which shows that the face itself is what is read.
  for (const bool dark_face : {false, true}) {
    Capture capture;
    const QRect button(10, 10, 80, 24);
    {
      // The block ends this painter before ink() opens another one on the same image, since a
      // QImage takes one active painter at a time.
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

// The dark ink fills 70 of the 80 columns, so the commonest colour in the box is the ink. The
// declared #202020 tells which of the two colours is the text, and against #d0d0d0 it stands at
// over 10:1.
TEST(Contrast, InkCoveringMostOfItsBoxIsNotTakenForTheGround) {
  Capture capture(QColor("#d0d0d0"));
  capture.add({{"id", "header/logotype"}, {"rect", rect(10, 10, 80, 20)}, {"text", "ORVELUNE"}, {"color", "#202020"},
               {"px", 20}, {"bold", true}});
  // The painter is a temporary that ends with this statement, so the image is free again when the
  // audit reads it.
  QPainter(&capture.screen).fillRect(QRect(10, 10, 70, 20), QColor("#202020"));
  EXPECT_TRUE(capture.audit().empty());
}

// A painted view that tells only its name: a wide row draws it, a small
// glyph key only stands for it, and a slider as wide as a row draws its
// groove and playhead instead.
TEST(Contrast, APaintedRowIsReadByItsNameFromThePixels) {
  // Every case draws the same faint strokes, which would fail if read as text, so a quiet result
  // means the name was not looked for in the pixels. Of the boxes, 160 × 24 is a row, while 18 ×
  // 18 and 60 × 60 are not. The 500 × 22 slider has a row's shape and is left out because it draws
  // a position.
  struct Case {
    const char* id;
    const char* name;
    QRect box;
    bool position;
    bool read;
  };
  for (const Case& c : {Case{"library/browse/Emulation", "Emulation", QRect(10, 10, 160, 24), false, true},
                        Case{"control-menu-key", "Control actions", QRect(10, 10, 18, 18), false, false},
                        Case{"simple/motion/knob", "Motion", QRect(10, 10, 60, 60), false, false},
                        Case{"transport/scrub", "Movie playhead", QRect(10, 10, 500, 22), true, false}}) {
    Capture capture(QColor("#1c1d20"));
    // No colour is declared, so the ink has to be found in the pixels. "estimated" marks a text
    // that was not told as painted, only taken from the name.
    capture.add({{"id", c.id}, {"rect", rect(c.box.x(), c.box.y(), c.box.width(), c.box.height())},
                 {"text", c.name}, {"px", 12}, {"estimated", true}, {"draws_position", c.position}});
    capture.ink(c.box, QColor("#404146"));
    EXPECT_EQ(kinds(capture.audit()), c.read ? std::vector<std::string>{"contrast"} : std::vector<std::string>{})
        << c.id;
  }
}

// The box holds light text that is readable on its blue ground, but it is another view's text. The
// black the title declares is nowhere in the pixels, so the finding must be "hidden" and not a
// contrast reading of the readout.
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

// The same "covered_by" as in the test before, but the declared black is there on the white
// ground. Being covered is not enough for a finding; the text must also be lost from the pixels.
TEST(Hidden, ADecorationOverTheTextThatLeavesItReadableIsNotAFault) {
  Capture capture;
  capture.add({{"id", "simple/mix/label"}, {"rect", rect(10, 10, 80, 20)}, {"text", "MIX"}, {"color", "#000000"},
               {"px", 12}, {"covered_by", "midi/outline"}});
  capture.ink(QRect(10, 10, 80, 20), Qt::black);
  EXPECT_TRUE(capture.audit().empty());
}

TEST(Hidden, WhatAnOpenPopoverCoversIsNotChecked) {
  Capture capture;
  // This one element invites three findings: a faint declared colour, text wider than its box, and
  // a control sharing its whole box with the popover's row. "under_overlay" has to silence them
  // all.
  capture.add({{"id", "deck/a"}, {"rect", rect(10, 10, 80, 20)}, {"text", "A"}, {"color", "#eeeeee"}, {"px", 12},
               {"under_overlay", true}, {"interactive", true}, {"wider", true}});
  capture.add({{"id", "popover/row"}, {"rect", rect(10, 10, 80, 20)}, {"interactive", true}});
  EXPECT_TRUE(capture.audit().empty());
}

TEST(Clipped, TextWiderThanItsBoxIsReported) {
  // Both rounds draw the same pixels and differ only in the flag. Whether a text is wider than its
  // box is told by the dump, not measured from the image.
  for (const bool wider : {false, true}) {
    Capture capture;
    capture.add({{"id", "simple/summary"}, {"rect", rect(10, 10, 80, 20)}, {"text", "A long summary"},
                 {"color", "#000000"}, {"px", 12}, {"wider", wider}});
    capture.ink(QRect(10, 10, 80, 20), Qt::black);
    EXPECT_EQ(kinds(capture.audit()), wider ? std::vector<std::string>{"clipped"} : std::vector<std::string>{});
  }
}

// Two boxes in one window. Whether sharing space counts depends on how they are related and on
// both being interactive, not on the geometry alone.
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
  // Added first so that its index can serve as the second one's parent in the nested case.
  const int first = capture.add({{"id", "finder/scope/controls"}, {"rect", box(c.first)}, {"interactive", true}});
  capture.add({{"id", "finder/scope/looks"}, {"rect", box(c.second)}, {"interactive", c.second_interactive}},
              c.nested ? first : -1);
  EXPECT_EQ(kinds(capture.audit()), c.fails ? std::vector<std::string>{"overlap"} : std::vector<std::string>{})
      << c.name;
}

// The first box covers columns 10 to 69. A neighbour from 50 shares 20 of them and is reported;
// one from 70 shares none. One from 69 shares a single column, which is let pass, so borders drawn
// on top of each other are no finding.
INSTANTIATE_TEST_SUITE_P(
    Cases, Overlap,
    ::testing::Values(OverlapCase{"drawn over each other", {10, 10, 60, 20}, {50, 10, 60, 20}, false, true, true},
                      OverlapCase{"side by side", {10, 10, 60, 20}, {70, 10, 60, 20}, false, true, false},
                      OverlapCase{"touching by a pixel", {10, 10, 60, 20}, {69, 10, 60, 20}, false, true, false},
                      OverlapCase{"a control inside another", {10, 10, 100, 40}, {20, 20, 20, 10}, true, true, false},
                      OverlapCase{"over a label", {10, 10, 60, 20}, {50, 10, 60, 20}, false, false, false}));

// A control's full box beside the part of it that shows. A smaller visible part is a finding
// unless scrolling can bring the rest into view.
struct CutCase {
  const char* name;
  QRect rect;
  QRect visible;
  std::optional<QRect> scroll;  // the enclosing scroll area's viewport
  bool sideways;                // it has a sideways scroll bar
  bool fails;
  // The default lets most cases leave this out. It matters for a list inside a scrolling page,
  // where the list's own viewport may itself be partly out of view.
  std::optional<QRect> in_view = {};  // what all enclosing scroll areas show
};

class Cut : public ::testing::TestWithParam<CutCase> {};

TEST_P(Cut, ControlsLieInsideWhatTheirContainersShow) {
  const auto& c = GetParam();
  Capture capture;
  const auto box = [](QRect r) { return rect(r.x(), r.y(), r.width(), r.height()); };
  Json key{{"id", "simple/next"}, {"rect", box(c.rect)}, {"visible", box(c.visible)}, {"interactive", true}};
  // The scroll keys go in together or not at all. Without them nothing can scroll the control into
  // view, so any cut is reported.
  if (c.scroll) {
    key["scroll"] = box(*c.scroll);
    key["scroll_x"] = c.sideways;
    if (c.in_view) key["scroll_shown"] = box(*c.in_view);
  }
  capture.add(key);
  EXPECT_EQ(kinds(capture.audit()), c.fails ? std::vector<std::string>{"outside"} : std::vector<std::string>{})
      << c.name;
}

// Direction decides. In a 200 × 100 viewport a control at y 120 can be scrolled to, but one at x
// 230 cannot without a sideways bar. For the nested pair the page shows rows 50 to 99: a control
// from row 99 rightly shows one row, while one on rows 60 to 79 should show whole, so its 10
// visible rows mean that something else cuts it.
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
                      CutCase{"in view of the page, cut by something else", {10, 60, 60, 20}, {10, 60, 60, 10}, QRect(0, 50, 200, 150), false, true, QRect(0, 50, 200, 50)},
                      // A rack choice laid out past a list's right edge: nothing of it shows.
                      CutCase{"wholly past the side of its scroll area", {230, 10, 60, 20}, {0, 0, 0, 0}, QRect(0, 0, 200, 100), false, true},
                      CutCase{"wholly scrolled out of view", {10, 120, 60, 20}, {0, 0, 0, 0}, QRect(0, 0, 200, 100), false, false},
                      CutCase{"wholly cut by its container", {10, 40, 60, 20}, {0, 0, 0, 0}, {}, false, true}));

// What holds a lost control is reported, not each thing inside it.
TEST(Cut, AControlLostWithItsHolderIsReportedOnce) {
  Capture capture;
  // The key starts at x 210, past the window's 200, and shows nothing. Its legend is lost with it,
  // but the parent index links the two, so one finding on the key stands for both.
  const int key = capture.add({{"id", "monitor/looks"}, {"rect", rect(210, 10, 60, 20)}, {"visible", rect(0, 0, 0, 0)},
                               {"interactive", true}});
  capture.add({{"id", "monitor/looks/legend"}, {"rect", rect(220, 14, 40, 12)}, {"visible", rect(0, 0, 0, 0)},
               {"text", "LOOKS"}, {"color", "#000000"}, {"px", 10}},
              key);
  EXPECT_EQ(kinds(capture.audit()), std::vector<std::string>{"outside"});
}

TEST(Overlap, AFocusableContainerDoesNotOverlapItsOwnControlsNeighbours) {
  Capture capture;
  // The sheet fills the window and so covers transport/loop, which is not inside it. Between two
  // plain controls that would be an overlap; here the sheet holds a control of its own and acts as
  // a container.
  const int sheet = capture.add({{"id", "export/review"}, {"rect", rect(0, 0, 200, 100)}, {"interactive", true}});
  capture.add({{"id", "export/review/cancel"}, {"rect", rect(10, 10, 60, 20)}, {"interactive", true}}, sheet);
  capture.add({{"id", "transport/loop"}, {"rect", rect(150, 80, 40, 20)}, {"interactive", true}});
  EXPECT_TRUE(capture.audit().empty());
}

TEST(Stacking, WhatAWindowAboveCoversIsReadThereNotHere) {
  Capture capture(QColor("#202020"));
  capture.add({{"id", "deck/label"}, {"rect", rect(10, 10, 80, 20)}, {"text", "LOOKS"}, {"color", "#303030"}, {"px", 12}});
  capture.ink(QRect(10, 10, 80, 20), QColor("#303030"));
  // The windows are listed from the bottom up, so one pushed later lies over those before it. The
  // image stays the same through this test; only what the dump says of the windows changes.
  Json dump{{"screen", rect(0, 0, 400, 300)}, {"ratio", 1}, {"windows", Json::array({capture.window})}};
  EXPECT_EQ(kinds(ui_audit::audit(dump, capture.screen)), std::vector<std::string>{"contrast"});
  // Its frame covers columns 0 to 149 and rows 0 to 59, with the whole label inside, so the faint
  // pixels there are no longer the label's to answer for.
  dump["windows"].push_back(Json{{"title", "ORVELUNE Setup"}, {"frame", rect(0, 0, 150, 60)}, {"elements", Json::array()}});
  EXPECT_TRUE(ui_audit::audit(dump, capture.screen).empty());
  // Under a window manager its title bar, above the window's own frame,
  // covers the label too.
  dump["windows"][1]["frame"] = rect(0, 40, 150, 60);
  // The frame now starts at row 40, below the label's rows 10 to 29, so on its own it would leave
  // the label bare. The outer box, from row 0, covers it, which shows that the outer box counts
  // when it is given.
  dump["windows"][1]["outer"] = rect(0, 0, 150, 100);
  EXPECT_TRUE(ui_audit::audit(dump, capture.screen).empty());
}

// A menu open over the start of a wide label: the menu's pixels are not
// the label's; what the menu leaves of it is read as usual.
TEST(Stacking, AWindowOverPartOfATextLeavesTheRestToRead) {
  for (const bool faint_rest : {false, true}) {
    Capture capture(QColor("#202020"));
    const QColor color(faint_rest ? "#383838" : "#abaaa6");
    // The label runs from column 10 to 189 and the menu covers it up to column 79. Only the rest,
    // from column 80 on, may be judged.
    capture.add({{"id", "monitor/source-name"}, {"rect", rect(10, 10, 180, 20)}, {"text", "CLIP.MP4"},
                 {"color", color.name().toStdString()}, {"px", 9}});
    capture.ink(QRect(10, 10, 60, 20), color);
    {
      // Ended by its block for the same reason as above, as ink() may draw on the image again
      // afterwards.
      QPainter painter(&capture.screen);
      // A brushed faceplate's grain beside the menu, then the menu drawn
      // over the start of the label.
      for (int y = 0; y < 100; y += 3) painter.fillRect(QRect(80, y, 320, 1), QColor("#313132"));
      // Painted after the first strokes, which lie in columns 10 to 69, so it wipes out all of
      // them. Without faint text beside it, only the grain is left in the label's box, and grain
      // must not be taken for dim letters.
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
  // Columns 300 to 499 and rows 250 to 349 leave the 400 × 300 screen on two sides, yet the window
  // is reported once. It has no elements, so the finding is about the window itself.
  capture.window["frame"] = rect(300, 250, 200, 100);
  EXPECT_EQ(kinds(capture.audit()), std::vector<std::string>{"outside"});
}

// A text shown with an ellipsis. It is a finding when the whole text would have fitted, and in
// order when there was no room.
struct ShortenedCase {
  const char* name;
  // A fraction, since text widths are not whole pixels: 84.5 does not fit into a room of 84.
  double whole_width;  // the whole text as it would be drawn
  int room;            // its width and the free space after it in its row
  bool told;           // the widget tells its whole text
  bool fails;
};

class Shortened : public ::testing::TestWithParam<ShortenedCase> {};

TEST_P(Shortened, AnEllipsisOnlyWhereTheWholeTextHasNoRoom) {
  const auto& c = GetParam();
  Capture capture;
  Json label{{"id", "simple/look-strength/caption"}, {"rect", rect(10, 10, 60, 20)}, {"text", "LOOK STRE\u2026"},
             {"color", "#000000"}, {"px", 12}};
  // The three keys come together. When the widget does not tell its whole text, the ellipsis alone
  // proves nothing and no finding is expected.
  if (c.told) {
    label["whole"] = "LOOK STRENGTH";
    label["whole_width"] = c.whole_width;
    label["room"] = c.room;
  }
  capture.add(label);
  capture.ink(QRect(10, 10, 60, 20), Qt::black);
  EXPECT_EQ(kinds(capture.audit()), c.fails ? std::vector<std::string>{"shortened"} : std::vector<std::string>{})
      << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Shortened,
    ::testing::Values(ShortenedCase{"150 px free beside it", 84, 210, true, true},
                      ShortenedCase{"exactly the room it needs", 84, 84, true, true},
                      ShortenedCase{"a pixel short", 84.5, 84, true, false},
                      ShortenedCase{"the row is full", 84, 60, true, false},
                      ShortenedCase{"no whole text told", 0, 0, false, false}));

// A popover's panel in the window's overlay host, with its ink and the
// ground its pixels show.
struct SurfaceCase {
  const char* name;
  QRect panel;
  QColor ground;
  QColor ink;
  bool menu_bar;  // the window has a menu bar along its top
  std::vector<std::string> found;
};

class Surface : public ::testing::TestWithParam<SurfaceCase> {};

TEST_P(Surface, APopoverLiesInItsWindowInItsOwnFinish) {
  const auto& c = GetParam();
  Capture capture(QColor("#c8c8c4"));
  const auto box = [](QRect r) { return rect(r.x(), r.y(), r.width(), r.height()); };
  if (c.menu_bar) capture.add({{"class", "QMenuBar"}, {"rect", rect(0, 0, 200, 20)}});
  {
    QPainter painter(&capture.screen);
    // Of a 100 × 60 panel, the dark field drawn next takes 80 × 40, which is 3200 of 6000 pixels.
    // The commonest colour is therefore the field's even on a silver panel, and the ground has to
    // be found in the 10 px border around it.
    painter.fillRect(c.panel, c.ground);
    // Its content: a wide field of the finish's dark glass, which is no
    // ground of the panel.
    painter.fillRect(c.panel.adjusted(10, 10, -10, -10) & QRect(0, 0, 200, 100), QColor("#101010"));
  }
  // The visible part is cut to the window, as a real capture would tell it. The declared ink is
  // set against the ground the pixels show: dark ink on a dark ground, or light on light, means
  // that panel and ink come from different finishes.
  capture.add({{"id", "library/browse-popover"}, {"class", "ov_ui::popover::OverlayPanel"}, {"rect", box(c.panel)},
               {"visible", box(c.panel & QRect(0, 0, 200, 100))}, {"surface", "popover"},
               {"ink", c.ink.name().toStdString()}});
  EXPECT_EQ(kinds(capture.audit()), c.found) << c.name;
}

// The two "outside" cases each break one edge: a panel from row 30 and 120 tall ends at row 149 of
// a window 100 tall, and one from row 10 lies over a menu bar that is 20 px tall.
INSTANTIATE_TEST_SUITE_P(
    Cases, Surface,
    ::testing::Values(
        SurfaceCase{"dark panel, light ink", {40, 30, 100, 60}, QColor("#1c1d20"), QColor("#e6e4df"), true, {}},
        SurfaceCase{"silver panel, dark ink", {40, 30, 100, 60}, QColor("#e4e3df"), QColor("#202124"), true, {}},
        SurfaceCase{"dark panel under silver ink", {40, 30, 100, 60}, QColor("#1c1d20"), QColor("#2a2b2e"), false,
                    {"finish"}},
        SurfaceCase{"stock grey list under light ink", {40, 30, 100, 60}, QColor("#efefef"), QColor("#e6e4df"), false,
                    {"finish"}},
        SurfaceCase{"below the window's bottom", {40, 30, 100, 120}, QColor("#1c1d20"), QColor("#e6e4df"), false,
                    {"outside"}},
        SurfaceCase{"over the menu bar", {40, 10, 100, 60}, QColor("#1c1d20"), QColor("#e6e4df"), true, {"outside"}}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& ch : name) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// A deck whose inspector did not render again when the finish switched to
// black: its plate, a printed box and a knob are still silver, the deck's own
// plate and the library's glass are black.
TEST(StaleFinish, AViewLeftInTheOldFinishIsReportedOnceByItsName) {
  struct Case {
    const char* name;
    std::string finish;
    std::string inspector;  // the finish the inspector's parts were drawn in
    bool inspector_shown;
    std::vector<std::string> found;
  };
  // An expected line holds kind, window, id, quoted text and detail, with tabs between them. The
  // three stale parts must come out as one line under the inspector's name, not as a line each.
  const std::vector<Case> cases{
      {"all in the finish in force", "black", "black", true, {}},
      {"the inspector left silver", "black", "silver", true,
       {"finish\tOrvelune\tinspector\t\"\"\t3 parts drawn for the silver finish under the black one, first inspector"}},
      {"left silver but hidden", "black", "silver", false, {}},
      {"a capture that does not tell the finish", "", "silver", true, {}},
  };
  for (const Case& c : cases) {
    Capture capture(QColor("#1c1d20"));
    capture.finish = c.finish;
    capture.add({{"id", "deck"}, {"class", "ov_ui::deck::surfaces::Faceplate"}, {"rect", rect(0, 0, 200, 100)},
                 {"drawn_finish", "black"}});
    capture.add({{"id", "library/glass"}, {"class", "ov_ui::deck::surfaces::SmokedGlass"},
                 {"rect", rect(0, 0, 60, 100)}, {"drawn_finish", "black"}});
    // An empty visible box stands for a hidden inspector. Its parts keep the silver finish in the
    // dump, but nobody sees them, so they must not be reported.
    const Json shown = c.inspector_shown ? rect(100, 0, 100, 100) : rect(0, 0, 0, 0);
    // Tells no finish of its own; it is the named holder that the stale parts below it are
    // gathered under.
    const int panel = capture.add({{"id", "inspector"}, {"class", "ov_views::shell::inspector::Controls"},
                                   {"rect", rect(100, 0, 100, 100)}, {"visible", shown}});
    // Has no id, so a finding about it needs a name from an element above it, here the inspector.
    capture.add({{"class", "ov_ui::deck::surfaces::Faceplate"}, {"rect", rect(100, 0, 100, 100)}, {"visible", shown},
                 {"drawn_finish", c.inspector}},
                panel);
    const int box = capture.add({{"id", "inspector/section/tape"}, {"class", "ov_ui::deck::surfaces::PrintedBox"},
                                 {"rect", rect(110, 10, 80, 80)}, {"visible", shown}, {"drawn_finish", c.inspector}},
                                panel);
    // Sits inside the printed box, two levels below the inspector, yet it must count among the
    // same 3 parts.
    capture.add({{"id", "inspector/tape.saturation"}, {"class", "ov_ui::deck::Knob"}, {"rect", rect(120, 20, 30, 30)},
                 {"visible", shown}, {"drawn_finish", c.inspector}},
                box);
    std::vector<std::string> lines;
    // Keeps the finish lines only, so whatever other checks may say of these stacked boxes does
    // not decide the test.
    for (const auto& finding : capture.audit())
      if (finding.kind == "finish") lines.push_back(ui_audit::format(finding));
    EXPECT_EQ(lines, c.found) << c.name;
  }
}

// A lit menu row has to be explained by the pointer lying on it or by a key as the last input.
struct HighlightCase {
  const char* name;
  std::string last_input;
  QPoint pointer;
  bool fails;
};

class Highlight : public ::testing::TestWithParam<HighlightCase> {};

TEST_P(Highlight, AMenuRowIsLitOnlyUnderThePointerOrByAKey) {
  const auto& c = GetParam();
  Capture capture;
  capture.add({{"id", "monitor/context-menu/fit"}, {"rect", rect(20, 20, 100, 20)}, {"highlighted", true}});
  // Built by hand because Capture::audit() tells neither the pointer nor the last input. The row
  // covers columns 20 to 119 and rows 20 to 39: a pointer at 60, 30 is on it, one at 396, 296 is
  // not.
  Json dump{{"screen", rect(0, 0, 400, 300)}, {"ratio", 1}, {"windows", Json::array({capture.window})},
            {"pointer", Json::array({c.pointer.x(), c.pointer.y()})}, {"last_input", c.last_input}};
  EXPECT_EQ(kinds(ui_audit::audit(dump, capture.screen)),
            c.fails ? std::vector<std::string>{"highlight"} : std::vector<std::string>{})
      << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Highlight,
    ::testing::Values(HighlightCase{"opened by a click, the pointer gone", "pointer", {396, 296}, true},
                      HighlightCase{"nothing pressed yet", "", {396, 296}, true},
                      HighlightCase{"under the pointer", "pointer", {60, 30}, false},
                      HighlightCase{"moved there by a key", "key", {396, 296}, false}));

TEST(Highlight, APaintedRowOfAMenuIsReadLikeAWidget) {
  Capture capture;
  // The rows are not elements of their own but entries in the menu's "rows". With no pointer and
  // no last input told, nothing explains the lit one, so it is reported; the row without the flag
  // is not.
  capture.add({{"id", "menu-file"}, {"class", "QMenu"}, {"rect", rect(0, 0, 120, 80)},
               {"rows", Json::array({Json{{"text", "Open…"}, {"rect", rect(0, 0, 120, 20)}, {"highlighted", true}},
                                     Json{{"text", "Save"}, {"rect", rect(0, 20, 120, 20)}}})}});
  EXPECT_EQ(kinds(capture.audit()), std::vector<std::string>{"highlight"});
}

// The X server's stacking: a question the program waits on under another
// of its windows cannot be answered.
struct ModalCase {
  const char* name;
  bool dialog_on_top;
  bool popup_above;  // a tip or a menu over the dialog
  bool fails;
};

class Modal : public ::testing::TestWithParam<ModalCase> {};

TEST_P(Modal, ADialogToAnswerIsNotUnderAnotherWindow) {
  const auto& c = GetParam();
  Capture capture;
  // Its box, columns 40 to 159 and rows 20 to 79, lies wholly within the deck's 200 × 100, so
  // whichever of the two is listed later covers the other.
  const Json dialog{{"title", "Save changes?"}, {"frame", rect(40, 20, 120, 60)}, {"modal", true},
                    {"elements", Json::array()}};
  Json windows = Json::array();
  if (c.dialog_on_top) {
    windows.push_back(capture.window);
    windows.push_back(dialog);
  } else {
    windows.push_back(dialog);
    windows.push_back(capture.window);
  }
  // Pushed last and so on top of the dialog, but marked as a popup. A tip or a menu goes away by
  // itself and must not count as hiding the question.
  if (c.popup_above)
    windows.push_back(Json{{"title", ""}, {"frame", rect(60, 40, 80, 20)}, {"popup", true}, {"elements", Json::array()}});
  Json dump{{"screen", rect(0, 0, 400, 300)}, {"ratio", 1}, {"windows", windows}};
  const auto found = ui_audit::audit(dump, capture.screen);
  EXPECT_EQ(kinds(found), c.fails ? std::vector<std::string>{"hidden"} : std::vector<std::string>{}) << c.name;
  // The EXPECT above does not stop the test, so the list has to be checked before found[0] is
  // read.
  if (c.fails && !found.empty()) {
    EXPECT_EQ(found[0].detail, "the dialog to answer lies under Orvelune");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Modal,
                         ::testing::Values(ModalCase{"on top", true, false, false},
                                           ModalCase{"a tip over it", true, true, false},
                                           ModalCase{"under the deck", false, false, true}));

TEST(Tip, ATipLiesOverTheWindowItExplains) {
  // The tip past the edge covers columns 150 to 269: beyond the window's 200 but well within the
  // screen's 400. It is measured against the window it explains; the other one ends at column 179.
  for (const bool past_the_edge : {false, true}) {
    Capture capture;
    // The setup key's tip at the window's right edge.
    const Json tip{{"title", ""}, {"class", "ov_views::shell::theme::HelpTip"},
                   {"frame", past_the_edge ? rect(150, 30, 120, 30) : rect(60, 30, 120, 30)}, {"popup", true},
                   {"tip_card", true}, {"elements", Json::array()}};
    Json dump{{"screen", rect(0, 0, 400, 300)}, {"ratio", 1}, {"windows", Json::array({capture.window, tip})}};
    EXPECT_EQ(kinds(ui_audit::audit(dump, capture.screen)),
              past_the_edge ? std::vector<std::string>{"outside"} : std::vector<std::string>{});
  }
}

TEST(Tip, TheToolkitsStockTooltipIsNotTheDecksCard) {
  for (const bool stock : {false, true}) {
    Capture capture;
    // Both tips lie within the window and are marked as cards, so the place gives no cause for a
    // finding. They differ in their class and in the "stock_tip" flag added below.
    Json tip{{"title", ""}, {"class", stock ? "QTipLabel" : "ov_ui::hint::HintCard"}, {"frame", rect(50, 50, 80, 20)},
             {"popup", true}, {"tip_card", true}, {"elements", Json::array()}};
    if (stock) tip["stock_tip"] = true;
    Json dump{{"screen", rect(0, 0, 400, 300)}, {"ratio", 1}, {"windows", Json::array({capture.window, tip})}};
    EXPECT_EQ(kinds(ui_audit::audit(dump, capture.screen)),
              stock ? std::vector<std::string>{"tip"} : std::vector<std::string>{});
  }
}

struct LegendCase {
  const char* name;
  // No value means that no such element is in the dump; a box of no width means it is there but
  // shows nothing. Both leave the legend without its control.
  std::optional<QRect> control;  // where the control shows, if it is there
  bool fails;
};

class Legend : public ::testing::TestWithParam<LegendCase> {};

// A choices row of the inspector's search: the legend, then its rack choice.
TEST_P(Legend, ALegendShowsWithItsControl) {
  const auto& c = GetParam();
  Capture capture;
  const auto box = [](QRect r) { return rect(r.x(), r.y(), r.width(), r.height()); };
  const int row = capture.add({{"id", "inspector/search/choices/keyer.key"}, {"rect", rect(0, 10, 200, 40)}});
  const int legend = capture.add({{"id", "inspector/keyer.key/legend"}, {"rect", rect(4, 20, 60, 14)}}, row);
  // Interactive, but a part of the legend itself. It must not pass for the control, or the case
  // without one would go unnoticed.
  capture.add({{"id", "inspector/keyer.key/hint"}, {"rect", rect(10, 20, 50, 14)}, {"interactive", true}}, legend);
  if (c.control)
    capture.add({{"id", "inspector/keyer.key/control"}, {"rect", box(*c.control)}, {"interactive", true}}, row);
  EXPECT_EQ(kinds(capture.audit()), c.fails ? std::vector<std::string>{"legend"} : std::vector<std::string>{})
      << c.name;
}

// In the last case the control is 0 px wide at column 196. Exactly one "legend" finding is
// expected, so the empty control must not bring a second finding of its own.
INSTANTIATE_TEST_SUITE_P(Cases, Legend,
                         ::testing::Values(LegendCase{"with its rack choice", QRect(70, 14, 120, 32), false},
                                           LegendCase{"no control at all", std::nullopt, true},
                                           LegendCase{"its control squeezed to nothing", QRect(196, 14, 0, 32), true}));

TEST(Legend, AHeadingNamedLegendWithNoControlsPartsIsNoLegend) {
  Capture capture;
  // The id ends in "/legend" like the inspector's, but no control or hint goes with it. The name
  // alone must not demand a control, or each such heading would be reported.
  capture.add({{"id", "modulation/destination-picker/legend"}, {"rect", rect(10, 10, 80, 10)},
               {"text", "DESTINATION"}, {"color", "#000000"}, {"px", 12}});
  capture.ink(QRect(10, 10, 80, 10), Qt::black);
  EXPECT_TRUE(capture.audit().empty());
}

// A cell at the foot of the list: its legend peeks in, its knob is below
// the fold, to be scrolled to.
TEST(Legend, AControlScrolledOutOfViewIsThere) {
  for (const bool past_the_side : {false, true}) {
    Capture capture;
    const Json port = rect(0, 0, 200, 100);
    // The viewport ends at row 99, so 6 of the cell's 100 rows show, and the legend peeks in by
    // the same 6.
    const int cell = capture.add({{"id", "inspector/fmLines/cell"}, {"rect", rect(10, 94, 100, 100)},
                                  {"visible", rect(10, 94, 100, 6)}, {"scroll", port}});
    capture.add({{"id", "inspector/fmLines/legend"}, {"rect", rect(20, 94, 80, 11)}, {"visible", rect(20, 94, 80, 6)},
                 {"scroll", port}},
                cell);
    // At row 110 the knob is below the viewport and can be scrolled to, so the legend is in order.
    // At column 220 it is past the side, where no sideways bar reaches, and counts as missing.
    capture.add({{"id", "inspector/fmLines/control"}, {"rect", past_the_side ? rect(220, 110, 60, 60) : rect(30, 110, 60, 60)},
                 {"visible", rect(0, 0, 0, 0)}, {"interactive", true}, {"scroll", port}},
                cell);
    const auto found = kinds(capture.audit());
    // Counts one kind rather than comparing the whole list, because a control past the side of its
    // scroll area can bring an "outside" finding as well.
    EXPECT_EQ(std::count(found.begin(), found.end(), "legend"), past_the_side ? 1 : 0)
        << (past_the_side ? "past the side" : "below the fold");
  }
}

struct ScrollCase {
  const char* name;
  bool in_popover;
  bool menu_bar;
  // How far the list can be scrolled, in pixels. It is compared with the height the popover could
  // still have grown by.
  int scrolls_by;
  bool fails;
  int top = 0;  // the highest the popover was let reach; 0: none given
};

class Scroll : public ::testing::TestWithParam<ScrollCase> {};

// A popover 40 px tall in a window 100 px tall: what it scrolls must be more
// than the room the window has left it.
TEST_P(Scroll, APopoverScrollsOnlyWhatItsWindowHasNoRoomFor) {
  const auto& c = GetParam();
  Capture capture(QColor("#c8c8c4"));
  if (c.menu_bar) capture.add({{"class", "QMenuBar"}, {"rect", rect(0, 0, 200, 20)}});
  Json panel = {{"id", "source/picker"}, {"class", "ov_ui::popover::OverlayPanel"}, {"rect", rect(40, 30, 100, 40)},
                {"surface", "popover"}};
  // Left out when no top was given; the popover may then use the window up to its top or its menu
  // bar.
  if (c.top > 0) panel["top"] = c.top;
  // Both holders have the same box. Only the first is marked as a popover, and the list in the
  // other may scroll as it likes.
  const int holder = c.in_popover ? capture.add(panel)
                                  : capture.add({{"id", "library/list-holder"}, {"rect", rect(40, 30, 100, 40)}});
  capture.add({{"id", "source/list"}, {"class", "QScrollArea"}, {"rect", rect(42, 32, 96, 36)},
               {"scrolls_by", c.scrolls_by}},
              holder);
  EXPECT_EQ(kinds(capture.audit()), c.fails ? std::vector<std::string>{"scrolls"} : std::vector<std::string>{})
      << c.name;
}

// The room is the window's 100 less the panel's 40 and what is taken at the top. Under a 20 px
// menu bar that is 40: scrolling by 14 is reported, by 40 is not. Without the bar it is 60, so 40
// is reported. With a top of 50 only 10 are left, and scrolling by 14 is in order.
INSTANTIATE_TEST_SUITE_P(
    Cases, Scroll,
    ::testing::Values(ScrollCase{"a line's worth with room for it", true, true, 14, true},
                      ScrollCase{"more than the room under the menu bar", true, true, 40, false},
                      ScrollCase{"as much without a menu bar, which leaves room", true, false, 40, true},
                      ScrollCase{"a list of the window's own", false, true, 14, false},
                      // Kept below what it must leave in view (the deck's header).
                      ScrollCase{"a line's worth below the top it was given", true, true, 14, false, 50}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& ch : name) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// Painted text a screen reader does not hear matters in a popover, where
// it heads the rows under it; the deck's own is read by its controls.
TEST(Silent, APopoversPaintedTextIsHeard) {
  struct Case {
    const char* name;
    bool in_popover;
    bool unheard;
    bool fails;
  };
  for (const Case& c : {Case{"a silent heading in a popover", true, true, true},
                        Case{"a heading read as one", true, false, false},
                        Case{"a silent legend on the deck", false, true, false}}) {
    Capture capture(QColor("#1c1d20"));
    // The two holders have the same box, so only the popover mark separates them: the same silent
    // text is a finding in one and none on the deck.
    const int holder = c.in_popover ? capture.add({{"id", "library/browse-popover"}, {"rect", rect(40, 20, 120, 70)},
                                                   {"surface", "popover"}})
                                    : capture.add({{"id", "simple/knobs"}, {"rect", rect(40, 20, 120, 70)}});
    // Light on dark and drawn in its declared colour, so the contrast check has nothing to say and
    // "silent" can only come from the flag below.
    Json text{{"id", ""}, {"class", "ov_ui::deck::DeckText"}, {"rect", rect(50, 30, 80, 16)}, {"text", "USE CASE"},
              {"color", "#e6e4df"}, {"px", 12}};
    if (c.unheard) text["unheard"] = true;
    capture.add(text, holder);
    capture.ink({50, 30, 80, 16}, QColor("#e6e4df"));
    EXPECT_EQ(kinds(capture.audit()), c.fails ? std::vector<std::string>{"silent"} : std::vector<std::string>{})
        << c.name;
  }
}

TEST(Format, OneLineAFindingWithTheTextQuoted) {
  // The line break in the text becomes a space, since a break kept as it is would split the
  // finding over two lines. Tabs part the fields, in the order the finding holds them: kind,
  // window, id, text, detail.
  EXPECT_EQ(ui_audit::format({"clipped", "Orvelune", "simple/summary", "Two\nlines", "wider than its box of 80 px"}),
            "clipped\tOrvelune\tsimple/summary\t\"Two lines\"\twider than its box of 80 px");
}

}  // namespace
