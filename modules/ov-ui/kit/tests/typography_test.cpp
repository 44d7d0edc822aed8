/*
 * Checks that a DeckFont request ends at one of the registered font instances, each a family of
 * its own with its weight in the name, and that the Theme tells observers of a finish only when it
 * differs from the current one.
 */
#include "ov_ui/deck/typography.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QWidget>

#include "kit_testing.h"

namespace ov_ui::deck {
namespace {

using TypographyTest = testing::KitTest;

TEST_F(TypographyTest, EveryRequestResolvesToItsRegisteredInstance) {
  EXPECT_FALSE(deck_fonts_folder().empty());
  for (const DeckFontInstance& entry : DECK_FONT_INSTANCES) {
    const QFont font = DeckFont{10, entry.weight, entry.width, false}.font();
    // QFontInfo tells which font was really matched, where QFont only repeats the request, so a
    // silent fallback would show here.
    const QFontInfo info(font);
    EXPECT_EQ(info.family().toStdString(), entry.name);
    EXPECT_EQ(info.weight(), entry.weight) << entry.name;
    EXPECT_EQ(info.style(), QFont::StyleNormal);
  }
  // The instance's weight, not the request's, goes to the text system.
  const QFont between = DeckFont{10, 480, 100, false}.font();
  EXPECT_EQ(between.family(), "Archivo W100 500");
  EXPECT_EQ(between.weight(), 500);
}

TEST_F(TypographyTest, DeckFontSetsAWidgetsFontForItsChildren) {
  QWidget parent;
  // Made before the font is set, so the font has to reach a child that already exists.
  auto* child = new QWidget(&parent);
  deck_font(parent, {10.5f, 650, 115, false});
  EXPECT_EQ(child->font().family(), "Archivo W115 650");
  EXPECT_NEAR(QFontInfo(child->font()).pixelSize(), 10.5, 0.5);
}

TEST(Theme, SilverUntilAFinishIsSet) {
  // In a process of its own: no other test has installed a finish there.
  EXPECT_EXIT(std::exit(Theme::current() == Finish::Silver ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST(Theme, ObserversHearOnlyOfRealChanges) {
  // A known start: if Black were still set, the next Silver would be a real change and be heard.
  Theme::set_finish(Finish::Silver);
  int heard = 0;
  auto subscription = Theme::observe([&] { ++heard; });
  Theme::set_finish(Finish::Silver);
  EXPECT_EQ(heard, 0);
  Theme::set_finish(Finish::Black);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(Theme::current(), Finish::Black);
  Theme::set_finish(Finish::Black);
  EXPECT_EQ(heard, 1);
  Theme::set_finish(Finish::Silver);
  EXPECT_EQ(heard, 2);
}

}  // namespace
}  // namespace ov_ui::deck
