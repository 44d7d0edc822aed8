/*
 * Builds the About text and keeps a single non-modal box for it. The box deletes itself when
 * closed, which nulls the QPointer, so the next call makes a new one; while it is still open, a
 * call replaces its text and brings it forward.
 */
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QThread>

#include "ov_model/model/release_id.h"
#include "ov_views/shell/setup/setup_window.h"

namespace ov_views::shell::setup {

std::string about_version(std::string_view version, std::string_view label) {
  return ov_model::release_id::display_version(version, label);
}

void show_about_panel(std::string_view version, std::string_view label) {
  // Without an application object there is no UI thread to compare with, so that case returns too.
  if (!qApp || QThread::currentThread() != qApp->thread()) return;
  static QPointer<QMessageBox> panel;
  const QString text = QStringLiteral("Orvelune\nVersion %1").arg(QString::fromStdString(about_version(version, label)));
  if (!panel) {
    panel = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("About Orvelune"), text, QMessageBox::Ok);
    panel->setObjectName("about");
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setModal(false);
  }
  panel->setText(text);
  panel->show();
  panel->raise();
  panel->activateWindow();
}

}  // namespace ov_views::shell::setup
