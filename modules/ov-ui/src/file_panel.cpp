#include "ov_ui/file_panel.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QStringList>
#include <QWidget>

namespace ov_ui::file_panel {
namespace {

QString& last_folder() {
  static QString folder;
  return folder;
}

}  // namespace

QString start_folder() {
  const QString& last = last_folder();
  if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
  return QDir::homePath();
}

void prepare(QFileDialog& panel, QWidget* over, bool folder_given) {
  if (over && over->window() != panel.parentWidget())
    // A parent makes the panel a dialog of that window, which places it
    // over the window's middle rather than the screen's.
    panel.setParent(over->window(), panel.windowFlags());
  if (!folder_given) panel.setDirectory(start_folder());
  // Rows added under the panel's own (a format, a message) come out of its
  // list's height unless the list keeps a height of its own.
  const int row = QFontMetrics(panel.font()).height() + 6;
  for (const char* name : {"listView", "treeView"})
    if (auto* list = panel.findChild<QAbstractItemView*>(QString::fromLatin1(name)))
      list->setMinimumHeight(kListRows * row);
  QObject::connect(&panel, &QDialog::accepted, &panel, [&panel] {
    const QStringList chosen = panel.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty()) return;
    const QFileInfo info(chosen.first());
    last_folder() = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
  });
}

}  // namespace ov_ui::file_panel
