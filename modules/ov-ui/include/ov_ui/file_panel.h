// What every file panel of the program does alike: it stands over the
// window it was asked from, opens where the person last chose a file, and
// gives its list the room its rows need beside whatever a panel adds.
#pragma once

#include <QString>

class QFileDialog;
class QWidget;

namespace ov_ui::file_panel {

// The folder the next panel opens in: the one a panel of this run last chose
// from, else the person's home folder, never the process's working folder.
QString start_folder();

// Readies `panel` before it opens: over `over`'s window (centred on it, and
// modal to it when opened), in start_folder() unless `folder_given`, and
// keeping the folder of what it chose for the next panel. `over` may be null.
void prepare(QFileDialog& panel, QWidget* over, bool folder_given = false);

// The fewest rows a panel's file list shows.
inline constexpr int kListRows = 10;

}  // namespace ov_ui::file_panel
