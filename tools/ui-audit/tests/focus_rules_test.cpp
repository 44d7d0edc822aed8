// The focus rules over small recorded rounds: each rule finds its fault on
// a bad fixture and stays quiet on a good one.
#include "ui_audit/focus_rules.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <filesystem>
#include <fstream>

namespace {

using ui_audit::Json;

// An empty value stands for a control that tells none, so the knob cases differ only in this last
// argument: "30" passes and "" is a finding.
Json heard(const char* role, const char* name, Json states = Json::array(), const char* value = "") {
  return Json{{"role", role}, {"name", name}, {"value", value}, {"states", std::move(states)}};
}

// A null row means the control is not one of a row of choices. Otherwise the row carries the row's
// own name and, in some cases, the legend printed on the key.
struct HeardCase {
  const char* what;
  Json heard;
  Json row;
  const char* found;  // the start of the finding; "" for none
};

// The cases come in near pairs, so each finding hangs on one difference. A name of two spaces
// counts as no name. "Off" with a checkable state still fails in an unnamed row, yet passes once
// the row has a name or the key's own name says "Loop seam Off".
TEST(Name, AStopSaysWhatItIs) {
  const std::vector<HeardCase> cases = {
      {"a named key", heard("push button", "Play"), nullptr, ""},
      {"a key with no name", heard("push button", "  "), nullptr, "a screen reader hears no name"},
      {"an unnamed filler the size of its window", heard("filler", ""), nullptr, "heard as a filler with no name"},
      {"a panel, named", heard("panel", "Deck"), nullptr, "heard as a bare panel \"Deck\""},
      {"a field named by its placeholder alone", heard("text", ""), nullptr, "a screen reader hears no name"},
      {"a knob with its value", heard("slider", "Glow", Json::array(), "30"), nullptr, ""},
      {"a knob with no value", heard("slider", "Glow"), nullptr, "a slider with no value"},
      {"a check box that tells no state", heard("check box", "Loop"), nullptr, "a check box that tells no checked"},
      {"a choice that tells no state", heard("push button", "Off"), Json{{"name", "Loop seam"}},
       "one of a row of choices, heard as \"Off\" with no checked state"},
      {"a bare choice in an unnamed row", heard("push button", "Off", {"checkable"}),
       Json{{"name", ""}, {"legend", "OFF"}}, "one of a row of choices, heard as a bare \"Off\""},
      {"a choice in a named row", heard("push button", "Off", {"checkable", "checked"}),
       Json{{"name", "Loop seam"}, {"legend", "OFF"}}, ""},
      {"a choice that names its row itself", heard("push button", "Loop seam Off", {"checkable"}),
       Json{{"name", ""}, {"legend", "OFF"}}, ""},
      {"a tab that tells it is chosen", heard("page tab", "Library", {"selectable", "selected"}), Json{{"name", ""}},
       ""},
  };
  for (const auto& c : cases) {
    const auto found = ui_audit::unheard(c.heard, c.row);
    // An empty expectation demands no finding at all. Any other is matched as a prefix, so the
    // tail of the message may change freely. The test of found comes first because a missing
    // finding must fail the check, not be dereferenced.
    if (std::string(c.found).empty())
      EXPECT_FALSE(found) << c.what << ": " << found.value_or("");
    else
      EXPECT_TRUE(found && found->starts_with(c.found)) << c.what << ": " << found.value_or("(nothing)");
  }
}

// A key of 60 × 24 at (6, 6) in a crop 72 × 36 of `ground`.
struct Crops {
  // Both crops start out alike, so whatever a test then paints on one of them is the whole
  // difference ringless has to judge.
  QImage with{72, 36, QImage::Format_RGB32};
  QImage without{72, 36, QImage::Format_RGB32};
  // The 6 px margin leaves room for a default ring: a 2 px gap and 2 px of ring reach 4 px out,
  // which keeps 2 px of plain ground at the edge.
  QRect key{6, 6, 60, 24};
  explicit Crops(QColor ground, QColor face = QColor("#dcdad6")) {
    for (QImage* image : {&with, &without}) {
      image->fill(ground);
      // The temporary painter ends with this statement, so the image is no longer being painted on
      // when the next painter opens it.
      QPainter(image).fillRect(key, face);
    }
  }
  // A ring `width` px wide, 2 px outside the key.
  void ring(QColor color, int width = 2) {
    QPainter painter(&with);
    // With the default width this is 68 × 32 px starting at (2, 2). Less the 64 × 28 px inside it,
    // the ring covers 384 px.
    const QRect outer = key.adjusted(-2 - width, -2 - width, 2 + width, 2 + width);
    painter.fillRect(outer, color);
    // The order matters: the full block goes down first, then the gap, then the key, each covering
    // the middle of the last. The colours are read from the crop without a ring, at a corner pixel
    // for the ground and at the centre for the face, so gap and key match it exactly and only the
    // band differs.
    painter.fillRect(key.adjusted(-2, -2, 2, 2), without.pixel(1, 1));
    painter.fillRect(key, without.pixel(key.center()));
  }
};

// The same pale colour fails on silver and passes on black, so a ring is weighed against the
// pixels it replaced, not by its colour alone. The cases put the limit above 1.03:1 and no higher
// than the dark ring's 3.1:1.
TEST(Ring, ItMustStandOutFromWhatItReplaced) {
  struct Case {
    const char* what;
    QColor ground, ring;
    const char* found;
  };
  // #96D3CC on #C7C5C0 is 1.03:1; #0A7A70 on it 3.1:1; on #1C1D20 the
  // first is 10:1.
  for (const Case& c : {Case{"the pale ring on silver", QColor("#c7c5c0"), QColor("#96d3cc"),
                             "its ring stands at 1.03:1 against what it replaced (#96D3CC on #C7C5C0)"},
                        Case{"a dark ring on silver", QColor("#c7c5c0"), QColor("#0a7a70"), ""},
                        Case{"the pale ring on black", QColor("#1c1d20"), QColor("#96d3cc"), ""}}) {
    Crops crops(c.ground);
    crops.ring(c.ring);
    const auto found = ui_audit::ringless(crops.with, crops.without, crops.key);
    if (std::string(c.found).empty())
      EXPECT_FALSE(found) << c.what << ": " << found.value_or("");
    else
      EXPECT_TRUE(found && found->starts_with(c.found)) << c.what << ": " << found.value_or("(nothing)");
  }
}

TEST(Ring, NothingOrTooLittleChangingIsNoRing) {
  Crops none(QColor("#c7c5c0"));
  const auto nothing = ui_audit::ringless(none.with, none.without, none.key);
  ASSERT_TRUE(nothing);
  EXPECT_EQ(*nothing, "no ring: nothing on screen changes round it when it takes the keys");

  // A text caret alone: a line 14 px high.
  Crops caret(QColor("#c7c5c0"));
  // The caret lies inside the key and black stands out strongly from its face, so contrast cannot
  // be what fails it. Its 1 × 14 px are simply too few to count.
  QPainter(&caret.with).fillRect(QRect(10, 11, 1, 14), Qt::black);
  const auto thin = ui_audit::ringless(caret.with, caret.without, caret.key);
  ASSERT_TRUE(thin);
  EXPECT_TRUE(thin->starts_with("no ring: 14 px change")) << *thin;
}

// Nothing changes outside the key here, but its whole face of 60 × 24 = 1440 px does. A change
// within the key therefore counts as showing the keys, provided it is large enough.
TEST(Ring, AKeyLitWholeShowsWhereTheKeysAre) {
  Crops lit(QColor("#c7c5c0"));
  QPainter(&lit.with).fillRect(lit.key, QColor("#0d5c56"));
  EXPECT_FALSE(ui_audit::ringless(lit.with, lit.without, lit.key));
}

// The next stop's own ring, drawn where the keys went, is not this stop's.
TEST(Ring, TheRingOfTheStopWithTheKeysNowIsLeftOut) {
  Crops crops(QColor("#c7c5c0"));
  // The strip goes on the crop without the keys, as another stop's ring would. It covers the top
  // three rows, clear of the key that begins at row 6.
  QPainter(&crops.without).fillRect(QRect(0, 0, 72, 3), QColor("#0a7a70"));
  EXPECT_FALSE(ui_audit::ringless(crops.with, crops.without, crops.key, {})) << "taken for a ring of its own";
  // The same two crops now give the opposite answer. With the strip's rectangle passed as an area
  // to ignore, no changed pixel is left to take for a ring.
  const auto left_out = ui_audit::ringless(crops.with, crops.without, crops.key, {QRect(0, 0, 72, 3)});
  ASSERT_TRUE(left_out);
  EXPECT_TRUE(left_out->starts_with("no ring: nothing")) << *left_out;
}

// The order is x, y, width, height, as in QRect, and not two corners.
Json box(int x, int y, int w, int h) { return Json::array({x, y, w, h}); }

TEST(Inside, AStopIsWholeInItsWindowAndPanel) {
  const QRect screen(0, 0, 1280, 800);
  struct Case {
    const char* what;
    Json stop;
    const char* found;
  };
  // What is visible is the shown box cut again by the screen. The stop at x 1250 claims all its 60
  // px as shown, but the screen ends at 1280, so 30 px remain. An empty shown box gets its own
  // message, and a covered stop is a finding even when its box is whole.
  const std::vector<Case> cases = {
      {"whole", Json{{"rect", box(10, 10, 60, 24)}, {"shown", box(10, 10, 60, 24)}}, ""},
      {"cut by its panel", Json{{"rect", box(1100, 10, 200, 24)}, {"shown", box(1100, 10, 130, 24)}},
       "cut by its window or the panel round it: 130 × 24 of 200 × 24 shown"},
      {"scrolled out of its panel", Json{{"rect", box(10, 900, 60, 24)}, {"shown", Json::array({0, 0, 0, 0})}},
       "it takes the keys out of sight"},
      {"past the screen", Json{{"rect", box(1250, 10, 60, 24)}, {"shown", box(1250, 10, 60, 24)}},
       "cut by its window or the panel round it: 30 × 24"},
      {"under another view", Json{{"rect", box(10, 10, 60, 24)}, {"shown", box(10, 10, 60, 24)}, {"covered_by", "sheet"}},
       "under sheet"},
  };
  for (const auto& c : cases) {
    const auto found = ui_audit::cut_stop(c.stop, screen);
    if (std::string(c.found).empty())
      EXPECT_FALSE(found) << c.what << ": " << found.value_or("");
    else
      EXPECT_TRUE(found && found->starts_with(c.found)) << c.what << ": " << found.value_or("(nothing)");
  }
}

TEST(Order, TabFollowsTheReadingOrder) {
  struct Case {
    const char* what;
    std::vector<QRect> boxes;
    // These are indexes into boxes, each naming the stop arrived at, not the one left.
    std::vector<int> out_of_order;  // the stops Tab comes to against it
  };
  // The header as laid out: Undo, Redo, Input, MIDI, Picture only, Setup.
  const QRect undo(10, 30, 30, 24), redo(44, 30, 30, 24), input(880, 30, 90, 24), midi(980, 30, 64, 24),
      picture(1054, 30, 36, 24), setup(1098, 30, 36, 24);
  // Each step is judged from the stop just before it. Going back from Setup to Input reports index
  // 3, but MIDI then lies right of Input and is not reported. Moving up is fine towards a column
  // further right, as from (10, 140) to (300, 100). The corner key at x 1250 still overlaps the
  // box spanning 960 to 1260, so moving up to it is a fault.
  const std::vector<Case> cases = {
      {"along the header", {undo, redo, input, midi, picture, setup}, {}},
      {"the header going back to Input", {undo, picture, setup, input, midi}, {3}},
      {"down a column, then the next column's top", {QRect(10, 100, 200, 30), QRect(10, 140, 200, 30),
                                                     QRect(300, 100, 200, 30)}, {}},
      {"up the column to the corner key", {QRect(960, 150, 300, 60), QRect(1250, 84, 14, 12)}, {1}},
      {"into a panel that holds it", {QRect(0, 0, 1280, 800), QRect(300, 30, 60, 24)}, {}},
      {"from the last stop back to the first", {undo, setup}, {}},
  };
  for (const auto& c : cases) {
    std::vector<int> found;
    for (const auto& f : ui_audit::against_reading(c.boxes)) found.push_back(f.stop);
    EXPECT_EQ(found, c.out_of_order) << c.what;
  }
}

TEST(Order, EveryControlOnScreenIsAStop) {
  const Json stops = Json::array({Json{{"id", "guide/choose"}, {"rect", box(10, 10, 100, 24)}},
                                  Json{{"id", "reference/focus/menu"}, {"rect", box(12, 52, 90, 20)}}});
  // No stop has the id "reference/focus", but the stop "reference/focus/menu" extends that id and
  // lies within its box, so the control counts as reached. "guide/apply" has no such stop and is
  // the one finding.
  const Json controls = Json::array({Json{{"id", "guide/choose"}, {"rect", box(10, 10, 100, 24)}, {"name", "CHOOSE"}},
                                     Json{{"id", "reference/focus"}, {"rect", box(10, 50, 100, 24)}, {"name", "Focus"}},
                                     Json{{"id", "guide/apply"}, {"rect", box(10, 90, 100, 24)}, {"name", "APPLY"}}});
  const auto found = ui_audit::unreached(stops, controls);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].who, "guide/apply \"APPLY\"");
  EXPECT_EQ(found[0].detail, "Tab never reaches it");
}

// A round as the crawl writes it, its crops in a folder of its own.
class Round : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so tests of this fixture do not write their crops into
    // one another's folder.
    folder = std::filesystem::temp_directory_path() /
             ("ui-audit-round-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // The shown box equals the rect and the key has a role and a name, so a stop starts out whole
  // and named. It has no crops until a test adds them.
  Json stop(const char* id, Json rect, const char* name) {
    return Json{{"id", id}, {"window_handle", 1}, {"rect", rect}, {"shown", rect}, {"heard", heard("push button", name)}};
  }
  // The record keeps the bare file name, so judge_round must be given the folder as well. Both
  // boxes are in screen coordinates, and rect less crop gives the key's place in the image: 1187 -
  // 1181 = 6, as in Crops.
  Json crop(const char* file, const QImage& image, Json at, Json rect) {
    image.save(QString::fromStdString((folder / file).string()));
    return Json{{"file", file}, {"crop", at}, {"rect", rect}};
  }
  std::filesystem::path folder;
};

TEST_F(Round, EachStopIsJudgedFromItsCropsAndOrderFromWhereTheStopsWereTogether) {
  Crops pale(QColor("#c7c5c0"));
  pale.ring(QColor("#96d3cc"));
  Json first = stop("simple/bend/picker/4", box(1187, 600, 60, 24), "Glitch");
  first["with_keys"] = crop("a-with.png", pale.with, box(1181, 594, 72, 36), box(1187, 600, 60, 24));
  // The panel scrolled on as Tab went to the next stop: this stop stood
  // higher then, above the next one.
  first["without_keys"] = crop("a-without.png", pale.without, box(1181, 530, 72, 36), box(1187, 536, 60, 24));
  // Against the first stop's rect at y 600 this one would lie to its left on the same line, out of
  // order. Against the box at y 536, which ends at 560, it lies below, so the ring is the only
  // finding.
  Json second = stop("simple/footageCamera/menu", box(972, 594, 137, 30), "Shot On");
  const Json round{{"view", "crawl/simple"}, {"screen", box(0, 0, 1280, 800)}, {"stops", Json::array({first, second})}};
  const auto found = ui_audit::judge_round(round, folder);
  ASSERT_EQ(found.size(), 1u) << found.back().detail;
  EXPECT_EQ(found[0].rule, "ring");
  EXPECT_TRUE(ui_audit::format_stop(round, found[0]).starts_with("crawl/simple\tsimple/bend/picker/4 \"Glitch\"\tring\t"));
}

TEST_F(Round, EachRunOfStopsAPressBroughtIsReadFromTheStopBeforeIt) {
  // The stops a press brought lie in two runs: under the key pressed, and
  // an undo key far off on the same line. Each run is gone over from the
  // stop Tab comes to it from; the step from where the first run left to
  // where the second begins is no step of Tab's.
  struct Case {
    const char* what;
    Json undo;
    std::vector<std::string> found;  // the stops found out of order
  };
  // The stop before it spans x 10 to 50. An undo key at 60 follows it in reading order, while one
  // at 2 lies to its left and is reported.
  const std::vector<Case> cases = {
      {"the undo key right of the stop before it", box(60, 30, 30, 24), {}},
      {"the undo key left of the stop before it", box(2, 30, 6, 24), {"header/undo"}},
  };
  for (const auto& c : cases) {
    Json pressed = stop("inspector/stage/crt", box(400, 30, 60, 24), "CRT");
    pressed["boundary"] = true;
    // The run flag marks the stop a run is read from, and boundary marks the stops around a run
    // that the press did not bring. The step from Tape at x 480 back to Menu at x 10 would count
    // against the order if Menu did not start a run of its own.
    pressed["run"] = true;
    Json left = stop("inspector/stage/tape", box(480, 30, 60, 24), "Tape");
    left["boundary"] = true;
    Json before = stop("header/menu", box(10, 30, 40, 24), "Menu");
    before["boundary"] = true;
    before["run"] = true;
    Json undo = stop("header/undo", c.undo, "Undo");
    const Json round{{"view", "crawl/full › crt"},
                     {"screen", box(0, 0, 1280, 800)},
                     {"stops", Json::array({pressed, stop("inspector/crt/glow", box(420, 60, 60, 24), "Glow"), left,
                                            before, undo})}};
    std::vector<std::string> found;
    // Only order findings matter here, so those of other rules are passed over. The index is
    // turned back into an id so that a failure names the stop.
    for (const auto& f : ui_audit::judge_round(round, folder))
      if (f.rule == "order") found.push_back(round["stops"][f.stop].value("id", std::string()));
    EXPECT_EQ(found, c.found) << c.what;
  }
}

}  // namespace
