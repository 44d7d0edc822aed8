// The fakes and helpers other modules' view tests rely on.
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QWidget>
#include <vector>

#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/fake_scheduler.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/screenshot.h"

namespace ov_ui_testing {
namespace {

using ov_platform::LockEnd;

// Each lock must report one end, whatever is called afterwards. The second begin ends the first
// lock as Ended, and lock.release ends the second as Released. Releasing either handle again adds
// nothing, and the move by 5 reaches nobody, which leaves two ends and the single move of 3.
TEST(FakePointerLock, EndsEachLockExactlyOnce) {
  FakePointerLock lock;
  std::vector<LockEnd> ends;
  std::vector<double> moves;
  auto first = lock.begin(nullptr, [&](ov_platform::Delta d, ov_platform::Modifiers) { moves.push_back(d.x); },
                          [&](LockEnd end) { ends.push_back(end); });
  lock.move(3, 0);
  auto second = lock.begin(nullptr, {}, [&](LockEnd end) { ends.push_back(end); });  // ends the first
  first.release();                                                               // nothing more
  lock.release();
  second.release();
  lock.move(5, 0);
  EXPECT_EQ(ends, (std::vector<LockEnd>{LockEnd::Ended, LockEnd::Released}));
  EXPECT_EQ(moves, std::vector<double>{3});
  EXPECT_FALSE(lock.locked());
  {
    // The handle goes out of scope at the closing brace, and that alone ends the lock.
    auto dropped = lock.begin(nullptr, {}, [&](LockEnd end) { ends.push_back(end); });
  }
  EXPECT_EQ(ends.back(), LockEnd::Ended);
}

TEST(FakeScrollPhases, AnUnmatchedEventCountsAsMomentum) {
  ScopedFakeScheduler clock;
  FakeScrollPhases phases;
  const ov_platform::ScrollDelta pixels{ov_platform::ScrollDelta::Kind::Pixels, 0, -4};
  // The stored event is inverted and in its Began phase, so each field differs from the fallback
  // checked below.
  phases.set_event(pixels, {12.5, ov_platform::ScrollPhase::Began, ov_platform::MomentumPhase::None, true});
  EXPECT_EQ(phases.scroll_info(pixels).phase, ov_platform::ScrollPhase::Began);
  auto lines = pixels;
  // Only the kind differs, and that is enough for the lookup to miss.
  lines.kind = ov_platform::ScrollDelta::Kind::Lines;
  const auto unmatched = phases.scroll_info(lines);
  EXPECT_EQ(unmatched.phase, ov_platform::ScrollPhase::None);
  EXPECT_EQ(unmatched.momentum, ov_platform::MomentumPhase::Changed);
  EXPECT_FALSE(unmatched.inverted);
  // The fallback takes its time from the fake clock, not from the stored 12.5.
  EXPECT_DOUBLE_EQ(unmatched.timestamp, clock->now());
}

// Fills itself with one plain colour, so a pixel read back from the file can be compared exactly.
class Swatch final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::red); }
};

TEST(Screenshot, WritesTheWidgetAsAPng) {
  Swatch swatch;
  swatch.resize(32, 16);
  // The widget is never shown; grabbing renders it all the same.
  const auto path = save_png(&swatch, "ov_ui_swatch");
  QImage image(QString::fromStdString(path.string()));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(32, 16));
  EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::red));
}

// The text grows to "Ab", the composed "c" is replaced by the committed "d", and backspace removes
// that again. The last keystroke selects all instead of typing an "a".
TEST(Input, TypingAndCompositionReachTheFocusedWidget) {
  QWidget window;
  auto* field = new QLineEdit(&window);
  show_active(&window);
  // Keys are sent by way of the window, so they reach the field only once it has the focus.
  field->setFocus();
  key_click(&window, "shift-a");
  key_click(&window, "b");
  preedit(field, "c");
  commit(field, "d");
  key_click(&window, "backspace");
  key_click(&window, "secondary-a");
  EXPECT_EQ(field->text(), "Ab");
  EXPECT_EQ(field->selectedText(), "Ab");
}

}  // namespace
}  // namespace ov_ui_testing
