// The panels on Qt: the target picker and the control finder driven from
// their search fields, the look browser's grid and keys, each photographed
// for a developer to look at.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "look_browser.h"
#include "orvelune/plugin/look_menus.h"
#include "orvelune/plugin/plugin_defaults.h"
#include "panel_style.h"
#include "qt_support.h"
#include "target_panel.h"

namespace orvelune::plugin {
namespace {

using ofx::testing::screenshot;

// Drives the panels with key events and list selections, then reads back what they show, select
// and return. Both the picker and the finder are TargetPanel objects told apart by their
// constructor arguments, while the browser tests pass flatPictures so that the grid fills without
// an engine. The fixture gives each test an emptied configuration folder, because the favourites
// test counts on starting with none. Screenshots are only written out; no test compares them.
class PanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path config = ofx::testing::scratch() / "qt-config";
    // The path is the same for every test, so whatever an earlier test saved there has to go
    // before a panel reads it.
    std::filesystem::remove_all(config);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ui::registerFonts(ORVELUNE_OFX_RESOURCES);
  }
};

// Pictures without a GPU: each look a flat colour of its own.
LookRenderer::RenderFunction flatPictures() {
  return [](const LookRenderer::Job& job) {
    LookRenderer::Result result;
    auto picture = std::make_shared<LookPicture>();
    picture->width = job.width;
    picture->height = job.height;
    // The scanlines value picks the colour and its fraction is dropped. A pass-through job gets
    // 128, which gives the pixel 128, 127, 128, 255: the third channel is 384 wrapped to eight
    // bits.
    const auto seed = static_cast<std::uint8_t>(job.passThrough ? 128 : job.look.scanlines);
    picture->pixels.resize(std::size_t{job.width} * job.height * 4);
    for (std::size_t i = 0; i < picture->pixels.size(); i += 4) {
      picture->pixels[i] = seed;
      picture->pixels[i + 1] = static_cast<std::uint8_t>(255 - seed);
      picture->pixels[i + 2] = static_cast<std::uint8_t>(seed * 3);
      picture->pixels[i + 3] = 255;
    }
    result.picture = picture;
    return result;
  };
}

TEST_F(PanelsTest, ThePickerAssignsTheRowTheSearchLeadsTo) {
  // The 3 comes back as "Mod 3" in the title, and the 0 as the tick on the first row, Off.
  TargetPanel panel(3, 0, CRTParameters{});
  EXPECT_EQ(panel.windowTitle(), QString::fromUtf8("ORVELUNE \u00B7 Mod 3"));
  EXPECT_EQ(panel.size(), QSize(640, 520));
  auto* results = panel.findChild<QListWidget*>("results");
  ASSERT_TRUE(results);
  // Pins the number of targets listed before a search, so adding or removing a target changes this
  // number.
  EXPECT_EQ(results->count(), 529);
  EXPECT_EQ(results->currentRow(), 0);
  EXPECT_TRUE(results->item(0)->text().startsWith(QString::fromUtf8("\u2713  Off")));
  panel.show();
  screenshot(panel, "target-picker");

  auto* search = panel.findChild<QLineEdit*>();
  QTest::keyClicks(search, "glass curve");
  ASSERT_GT(results->count(), 0);
  QTest::keyClick(search, Qt::Key_Down);
  const int row = results->currentRow();
  // A row counts only the matches of the search, so it goes through visible() to reach an index
  // into targets(). The id is read before Return, while the row is still current.
  const std::int32_t expected = panel.model().targets()[panel.model().visible()[static_cast<std::size_t>(row)]].id;
  QTest::keyClick(&panel, Qt::Key_Return);
  EXPECT_EQ(panel.result(), QDialog::Accepted);
  EXPECT_EQ(panel.chosen(), expected);
}

TEST_F(PanelsTest, TheFinderTellsWhereAControlIsAndReturnCloses) {
  CRTParameters look;
  // With 0 and -1 the same class only looks controls up: Return closes it as rejected and leaves
  // chosen() empty.
  TargetPanel finder(0, -1, look);
  EXPECT_EQ(finder.size(), QSize(640, 650));
  // The search also matches a parameter's key, not just the words shown for it.
  QTest::keyClicks(finder.findChild<QLineEdit*>(), "mod2Depth");
  auto* guide = finder.findChild<QLabel*>("guide");
  ASSERT_TRUE(guide);
  EXPECT_TRUE(guide->text().contains("Modulation > Additional Modulators > Mod 2"));
  EXPECT_TRUE(guide->text().contains("Currently inactive. "));
  finder.show();
  screenshot(finder, "control-finder");
  QTest::keyClick(&finder, Qt::Key_Return);
  EXPECT_EQ(finder.result(), QDialog::Rejected);
  EXPECT_EQ(finder.chosen(), std::nullopt);
}

TEST_F(PanelsTest, TheBrowserOpensOnFeaturedLooksAndAppliesTheSelection) {
  const std::int32_t current = indexOf(lookMenu(), "Living Room TV");
  LookBrowser browser(current, nullptr, "", flatPictures());
  browser.show();
  EXPECT_FALSE(browser.visible().empty());
  // The current look, or else the first featured one, is selected.
  const bool featured = std::find(browser.visible().begin(), browser.visible().end(), current) != browser.visible().end();
  EXPECT_EQ(browser.selected(), featured ? current : browser.visible().front());
  EXPECT_EQ(browser.columns(), 2);
  // Up to 40 waits of 25 ms make about a second. qWait keeps the event loop running, which a plain
  // sleep would not, so queued work can reach the grid.
  for (int i = 0; i < 40; ++i) QTest::qWait(25);  // thumbnails arrive
  screenshot(browser, "look-browser");

  browser.resize(1040 + 500, 680);
  EXPECT_EQ(browser.columns(), 4);
  screenshot(browser, "look-browser-wide");

  auto* search = browser.findChild<QLineEdit*>();
  // With the search field empty, Right moves the selection in the grid; once it holds text, the
  // same key belongs to the caret, as further down.
  QTest::keyClick(search, Qt::Key_Right);
  const std::int32_t second = browser.selected();
  EXPECT_NE(second, featured ? current : browser.visible().front());
  QTest::keyClicks(search, "tape");
  EXPECT_EQ(browser.visible(), std::vector<std::int32_t>(browser.visible()));  // search covers every look
  QTest::keyClick(search, Qt::Key_Right);  // moves the caret, not the selection
  QTest::keyClick(search, Qt::Key_Return);
  ASSERT_EQ(browser.result(), QDialog::Accepted);
  ASSERT_TRUE(browser.chosen());
  // Accepting puts the look at the front of the recent list, stored by name behind a "built-in:"
  // prefix and not by its menu index.
  EXPECT_EQ(savedKeys(kRecentLooks).front(), "built-in:" + lookMenu()[static_cast<std::size_t>(*browser.chosen())].name);
}

TEST_F(PanelsTest, FavouritesComeAndGoInTheirCategory) {
  LookBrowser browser(-1, nullptr, "", flatPictures());
  // Relies on the category list being the first list widget found in the browser; another one
  // ahead of it would break the steps below.
  auto* categories = browser.findChildren<QListWidget*>().front();
  const auto favorites = categories->findItems("Favorites", Qt::MatchExactly);
  ASSERT_EQ(favorites.size(), 1);
  categories->setCurrentItem(favorites.front());
  EXPECT_TRUE(browser.visible().empty());
  EXPECT_EQ(browser.selected(), -1);
  browser.show();
  screenshot(browser, "look-browser-no-favorites");

  categories->setCurrentRow(1);  // All
  // Any look would do; at() throws if the category holds fewer than four.
  const std::int32_t look = browser.visible().at(3);
  browser.toggleFavorite(look);
  // Lets pending events run before the category is read again.
  QTest::qWait(20);
  categories->setCurrentItem(favorites.front());
  EXPECT_EQ(browser.visible(), std::vector<std::int32_t>{look});
  // Favorites is still the current category here, so the list has to drop the look without being
  // selected again.
  browser.toggleFavorite(look);
  QTest::qWait(20);
  EXPECT_TRUE(browser.visible().empty());
}

}  // namespace
}  // namespace orvelune::plugin
