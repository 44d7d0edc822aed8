/*
 * Drives a StatusItem without a real click: entries go in through update(), the resulting QMenu is
 * inspected or its actions triggered, and the queued tags are read back.
 */
#include "ov_platform/native/status_item.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

namespace ov_platform::export_native {
namespace {

// Covers the special cases in one list: a title without a tag, a tag without a title, a checked
// entry, and a tagged entry that is disabled.
std::vector<StatusMenuEntry> entries() {
  return {{std::nullopt, "Exporting clip.mov \u2014 42%", 0, true},
          {7, "", 0, true},
          {1, "Show Deck", 0, true},
          {2, "Pause Queue", 1, true},
          {3, "Cancel Export", 0, false}};
}

TEST(StatusItem, ShowsItsEntriesAsAMenu) {
  StatusItem item;
  EXPECT_EQ(item.tray().toolTip(), "ORVELUNE");
  EXPECT_FALSE(item.tray().icon().isNull());
  EXPECT_EQ(item.menu(), nullptr) << "empty until the first update";
  item.update(entries());
  const auto actions = item.menu()->actions();
  ASSERT_EQ(actions.size(), 5);
  EXPECT_EQ(actions[0]->text().toStdString(), "Exporting clip.mov \u2014 42%");
  EXPECT_FALSE(actions[0]->isEnabled()) << "enabled but without a tag";
  EXPECT_TRUE(actions[1]->isSeparator()) << "an empty title even with a tag";
  EXPECT_TRUE(actions[2]->isEnabled());
  EXPECT_FALSE(actions[2]->isChecked());
  EXPECT_TRUE(actions[3]->isChecked());
  EXPECT_FALSE(actions[4]->isEnabled());
  EXPECT_EQ(item.tray().contextMenu(), item.menu());
}

TEST(StatusItem, RebuildsOnlyWhenTheListChanges) {
  StatusItem item;
  item.update(entries());
  QMenu* first = item.menu();
  item.update(entries());
  EXPECT_EQ(item.menu(), first);
  auto changed = entries();
  changed[3].state = 0;
  item.update(changed);
  // The new menu is built while the old one still exists, so the two addresses cannot coincide;
  // first is only compared here, as its menu is already deleted.
  EXPECT_NE(item.menu(), first);
  EXPECT_FALSE(item.menu()->actions()[3]->isChecked());
}

// Triggering positions 3 and then 2 yields tags 2 and then 1, so the order is that of the clicks
// and not of the menu. Taking the tags empties the queue.
TEST(StatusItem, ChoicesQueueTheirTagsInClickOrder) {
  StatusItem item;
  item.update(entries());
  item.menu()->actions()[3]->trigger();
  item.menu()->actions()[2]->trigger();
  EXPECT_EQ(item.take_actions(), (std::vector<std::int64_t>{2, 1}));
  EXPECT_TRUE(item.take_actions().empty());
}

}  // namespace
}  // namespace ov_platform::export_native
