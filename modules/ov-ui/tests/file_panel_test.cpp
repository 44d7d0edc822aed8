// The program's file panels: over the window that asked, opening where the
// last one chose, with a list of useful height.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>

#include "ov_ui/file_panel.h"

namespace ov_ui::file_panel {
namespace {

TEST(FilePanel, OpensHomeFirstThenWhereTheLastOneChose) {
  QWidget deck;
  deck.resize(900, 600);
  EXPECT_EQ(start_folder(), QDir::homePath()) << "never the working folder";
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QFile movie(folder.filePath("clip.mov"));
  ASSERT_TRUE(movie.open(QIODevice::WriteOnly));
  movie.close();

  QFileDialog panel;
  panel.setOption(QFileDialog::DontUseNativeDialog);
  prepare(panel, &deck);
  EXPECT_EQ(panel.parentWidget(), &deck) << "a dialog of the deck, placed over it";
  EXPECT_EQ(QDir(panel.directory()).absolutePath(), QDir::homePath());
  panel.setDirectory(folder.path());
  panel.selectFile(movie.fileName());
  static_cast<QDialog&>(panel).accept();
  EXPECT_EQ(start_folder(), QDir(folder.path()).absolutePath());

  QFileDialog next;
  next.setOption(QFileDialog::DontUseNativeDialog);
  prepare(next, nullptr);
  EXPECT_EQ(QDir(next.directory()).absolutePath(), QDir(folder.path()).absolutePath());
}

// Rows a panel adds under its own (a format, a message) leave its list the
// rows it needs.
TEST(FilePanel, AddedRowsLeaveTheListItsRows) {
  QFileDialog panel;
  panel.setOption(QFileDialog::DontUseNativeDialog);
  prepare(panel, nullptr);
  auto* grid = qobject_cast<QGridLayout*>(panel.layout());
  ASSERT_NE(grid, nullptr);
  for (int i = 0; i < 4; ++i) grid->addWidget(new QLabel(QStringLiteral("Added row")), grid->rowCount(), 0, 1, -1);
  panel.show();
  auto* list = panel.findChild<QAbstractItemView*>(QStringLiteral("listView"));
  ASSERT_NE(list, nullptr);
  EXPECT_GE(list->height(), kListRows * list->fontMetrics().height());
  panel.hide();
}

}  // namespace
}  // namespace ov_ui::file_panel
