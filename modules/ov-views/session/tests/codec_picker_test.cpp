/*
 * Drives the codec picker with key strokes and clicks through an owner widget that feeds it its
 * state. The picker reports a choice through a callback; the owner records it, stores it as the
 * current codec and renders the picker again with the new value. The tests build their own owners
 * and check the highlight, the reported choices, whether the list is open and where the focus
 * sits.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "ov_ui/update.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_views/shell/session_ui/codec_picker.h"

namespace ov_views::shell::session_ui {
namespace {

// An owner that keeps the codec and renders the picker with it, as the
// review and the render queue do.
class Owner final : public QWidget {
 public:
  explicit Owner(bool enter_opens) : enter_opens_(enter_opens) {
    auto* layout = new QVBoxLayout(this);
    picker = new CodecPicker;
    picker->setObjectName("render-queue/codec");
    layout->addWidget(picker);
    resize(480, 240);
    render();
  }
  void render() {
    // The callback re-enters render, so the picker must bear being set again from inside its own
    // report.
    picker->set({[this](std::uint32_t chosen) {
                   choices.push_back(chosen);
                   codec = chosen;
                   render();
                 },
                 codec, enter_opens_});
  }
  CodecPicker* picker;
  // The tests count from this start: a freshly opened list highlights row 2.
  std::uint32_t codec = 2;
  std::vector<std::uint32_t> choices;

 private:
  bool enter_opens_;
};

class CodecPickerTest : public ::testing::Test {
 protected:
  void SetUp() override { ov_ui_testing::kit(); }
  std::unique_ptr<Owner> show(bool enter_opens) {
    auto owner = std::make_unique<Owner>(enter_opens);
    ov_ui_testing::show_active(owner.get());
    owner->picker->setFocus(Qt::TabFocusReason);
    return owner;
  }
  static void key(Owner& owner, const char* stroke) { ov_ui::update([&] { ov_ui_testing::key_click(&owner, stroke); }); }
};

TEST_F(CodecPickerTest, KeysThatOpenTheListOnTheTrigger) {
  const struct {
    const char* stroke;
    bool enter_opens;
    bool opens;
  } cases[] = {
      {"up", true, true},          {"down", false, true},       {"space", false, true},
      {"enter", true, true},       {"enter", false, false},     {"shift-space", true, false},
      {"secondary-down", true, false}, {"a", true, false},
  };
  for (const auto& c : cases) {
    // A new owner for each case, so that a list left open by one does not take the next one's key.
    auto owner = show(c.enter_opens);
    key(*owner, c.stroke);
    EXPECT_EQ(owner->picker->is_open(), c.opens) << c.stroke << " enter_opens " << c.enter_opens;
    if (c.opens) {
      EXPECT_EQ(owner->picker->highlighted(), 2u) << "the current codec";
      ASSERT_NE(owner->picker->list(), nullptr);
      EXPECT_TRUE(owner->picker->list()->hasFocus()) << "the list takes the keys";
    }
  }
}

TEST_F(CodecPickerTest, TheListMovesWithoutWrappingAndChoosesWithEnterOrSpace) {
  auto owner = show(true);
  owner->codec = 0;
  // Setting the field alone does not reach the picker; render hands the value over.
  owner->render();
  key(*owner, "space");
  key(*owner, "up");
  EXPECT_EQ(owner->picker->highlighted(), 0u) << "not below the first";
  // Five presses from row 0 are more than the four rows allow, so the highlight stops at 3.
  for (int i = 0; i < 5; ++i) key(*owner, "down");
  EXPECT_EQ(owner->picker->highlighted(), 3u) << "not past the last";
  key(*owner, "shift-up");
  EXPECT_EQ(owner->picker->highlighted(), 3u) << "modified keys are ignored";
  key(*owner, "enter");
  EXPECT_EQ(owner->choices, std::vector<std::uint32_t>{3});
  EXPECT_FALSE(owner->picker->is_open());
  EXPECT_TRUE(owner->picker->hasFocus()) << "back on the trigger";

  // Opens the list with the highlight on 3, the codec just chosen; space then reports 3 a second
  // time.
  key(*owner, "down");
  key(*owner, "space");
  EXPECT_EQ(owner->choices, (std::vector<std::uint32_t>{3, 3})) << "the current codec is reported again";
}

TEST_F(CodecPickerTest, OpeningHighlightsTheCurrentCodecAndEscapeChoosesNothing) {
  auto owner = show(true);
  key(*owner, "down");
  // The first press opened the list at 2; this one moves to 3.
  key(*owner, "down");
  EXPECT_EQ(owner->picker->highlighted(), 3u);
  key(*owner, "escape");
  EXPECT_FALSE(owner->picker->is_open());
  EXPECT_TRUE(owner->choices.empty());
  EXPECT_TRUE(owner->picker->hasFocus());
  key(*owner, "down");
  EXPECT_EQ(owner->picker->highlighted(), 2u) << "highlight starts at the current codec again";
}

TEST_F(CodecPickerTest, AClickOnARowChoosesIt) {
  auto owner = show(true);
  ov_ui::update([&] { ov_ui_testing::mouse_click(owner->picker, QPoint(20, 10)); });
  ASSERT_TRUE(owner->picker->is_open());
  // A row is found by the picker's object name followed by its index.
  QWidget* row = owner->picker->list()->findChild<QWidget*>("render-queue/codec/1");
  ASSERT_NE(row, nullptr);
  ov_ui::update([&] { ov_ui_testing::mouse_click(row, QPoint(30, 10)); });
  EXPECT_EQ(owner->choices, std::vector<std::uint32_t>{1});
  EXPECT_FALSE(owner->picker->is_open());
}

}  // namespace
}  // namespace ov_views::shell::session_ui
