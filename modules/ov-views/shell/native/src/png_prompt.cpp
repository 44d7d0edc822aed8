/*
 * Opens a save dialog for a PNG and reports its outcome through a callback, and derives the file
 * name to suggest. The call returns once the dialog is open; the dialog's finished signal later
 * turns the result into one answer, and the dialog deletes itself on closing.
 */
#include "ov_views/native/png_prompt.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>

#include "ov_ui/file_panel.h"

namespace ov_views::native {

ov_core::Result<void, std::string> prompt_png_named(QWidget* window, const std::string& suggested_name,
                                                    std::function<void(PngAnswer)> answered) {
  if (window == nullptr) return ov_core::err(std::string("the underlying handle is not available"));
  const QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() != app->thread()) {
    std::fputs("save dialog is UI-thread only\n", stderr);
    std::abort();
  }
  auto* dialog = new QFileDialog(window->window());
  dialog->setObjectName("export/png-prompt");
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setNameFilter("PNG image (*.png)");
  dialog->setDefaultSuffix("png");
  dialog->setOption(QFileDialog::ReadOnly, false);  // new folders may be made
  ov_ui::file_panel::prepare(*dialog, window);
  dialog->selectFile(QString::fromStdString(suggested_name));
  auto pending = std::make_shared<std::function<void(PngAnswer)>>(std::move(answered));
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, pending](int result) {
    // Emptied before it is called, so a second finished signal, even one raised from inside the
    // answer, finds nothing to send.
    auto send = std::exchange(*pending, nullptr);
    if (!send) return;
    // Cancelling is a success holding no destination, kept apart from the error below for an
    // accepted dialog without a file.
    if (result != QDialog::Accepted) {
      send(std::optional<PngDestination>{});
      return;
    }
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) {
      send(ov_core::err(std::string("save dialog returned no destination")));
      return;
    }
    send(std::optional<PngDestination>(PngDestination{chosen.front().toStdString()}));
  });
  dialog->open();
  return {};
}

std::string suggested_png_name(const std::optional<std::string>& media_path) {
  // Only the last extension is dropped: /clips/take.one.mp4 gives take.one and so
  // take.one_orvelune.png.
  const std::string stem = media_path ? std::filesystem::path(*media_path).stem().string() : std::string();
  return stem + "_orvelune.png";
}

}  // namespace ov_views::native
