// Dialogs and panels on the host's QApplication. Calls from other threads
// wait for the answer on the application's thread; the host's window gets
// the keyboard back afterwards.
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <filesystem>

#include "look_browser.h"
#include "orvelune/plugin/look_menus.h"
#include "orvelune/plugin/qt_ui.h"
#include "panel_style.h"
#include "target_panel.h"

namespace orvelune::plugin {

namespace {

// Runs `body` on the application's thread and waits for it.
template <class Body>
auto onMainThread(Body&& body) -> decltype(body()) {
  using Result = decltype(body());
  // Null when the process has no Qt application; the body then runs on the calling thread.
  QCoreApplication* app = QCoreApplication::instance();
  // Wraps the body so that the window active beforehand is activated again afterwards. The
  // QPointer turns null if that window is destroyed while the dialog is open, and a window hidden
  // meanwhile is left alone.
  const auto run = [&] {
    QPointer<QWidget> focused = QApplication::activeWindow();
    if constexpr (std::is_void_v<Result>) {
      body();
      if (focused && focused->isVisible()) focused->activateWindow();
    } else {
      Result result = body();
      if (focused && focused->isVisible()) focused->activateWindow();
      return result;
    }
  };
  // The direct call is required on the application's own thread: a blocking queued call from there
  // would wait for itself forever.
  if (!app || QThread::currentThread() == app->thread()) return run();
  if constexpr (std::is_void_v<Result>) {
    // The caller sleeps until the application's event loop has run the body, which keeps the
    // captured references valid. It must not hold a lock that the application's thread needs in
    // the meantime.
    QMetaObject::invokeMethod(app, run, Qt::BlockingQueuedConnection);
  } else {
    // Result has to be default-constructible, since the value is assigned from the other thread.
    Result result{};
    QMetaObject::invokeMethod(app, [&] { result = run(); }, Qt::BlockingQueuedConnection);
    return result;
  }
}

// Centres `panel` on the window that had the keyboard.
void place(QWidget& panel) {
  // With no active window the panel keeps its default position.
  if (QWidget* key = QApplication::activeWindow()) {
    // For a window centred on (800, 450), a 640 by 520 panel goes to (480, 190).
    panel.move(key->geometry().center() - QPoint(panel.width() / 2, panel.height() / 2));
  }
}

// Each choice builds its dialog on the stack inside onMainThread(), so widgets are created, run
// and destroyed on the application's thread. The object itself keeps only the resource path.
class QtPluginUi final : public PluginUi {
 public:
  explicit QtPluginUi(std::string resources) : resources_(std::move(resources)) {}

  std::int32_t chooseAnimatedReset(const std::string& title) override {
    return onMainThread([&] {
      QMessageBox box;
      box.setObjectName("orvelune/animated-reset");
      box.setText(ui::text(title));
      box.setInformativeText(
          "This effect has animation. Reset unanimated settings while keeping keyframes, or reset everything and "
          "remove animation. You can undo either choice in your editor.");
      QAbstractButton* keep = box.addButton("Keep Animation", QMessageBox::AcceptRole);
      box.addButton("Cancel", QMessageBox::RejectRole);
      QAbstractButton* remove = box.addButton("Remove Animation", QMessageBox::DestructiveRole);
      box.exec();
      // Buttons are compared by pointer while the box still exists. Escape or closing the window
      // counts as the one reject button, so it ends as Cancelled.
      return box.clickedButton() == keep ? KeepAnimation : box.clickedButton() == remove ? RemoveAnimation : Cancelled;
    });
  }

  std::optional<std::string> chooseAudioFile(const std::string& currentPath) override {
    return onMainThread([&]() -> std::optional<std::string> {
      QFileDialog dialog(nullptr, "Choose Audio File");
      dialog.setObjectName("orvelune/audio-file");
      dialog.setLabelText(QFileDialog::Accept, "Choose");
      dialog.setFileMode(QFileDialog::ExistingFile);
      dialog.setNameFilter(
          "Audio and video (*.wav *.aif *.aiff *.flac *.mp3 *.m4a *.aac *.ogg *.opus *.mov *.mp4 *.mkv *.webm *.avi)");
      // Opens in the folder of the present file: /music/take.wav starts in /music. An empty path
      // leaves the dialog's own starting folder.
      if (!currentPath.empty()) {
        dialog.setDirectory(QString::fromStdString(std::filesystem::path(currentPath).parent_path().string()));
      }
      dialog.setToolTip(
          QString::fromUtf8("Choose a song, stem or video containing audio for Orvelune\u2019s audio modulators."));
      // The check for an empty list guards the front() below.
      if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
      return dialog.selectedFiles().front().toStdString();
    });
  }

  std::optional<std::string> chooseLookFile(const std::string& name, const std::filesystem::path& directory) override {
    return onMainThread([&]() -> std::optional<std::string> {
      QFileDialog dialog(nullptr, "Save Look");
      dialog.setObjectName("orvelune/look-file");
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setLabelText(QFileDialog::Accept, "Save");
      dialog.setLabelText(QFileDialog::FileName, "Look name:");
      dialog.setNameFilter("Looks (*.json)");
      // A name typed without an extension gets one: "warm" comes back as "warm.json".
      dialog.setDefaultSuffix("json");
      dialog.setDirectory(QString::fromStdString(directory.string()));
      dialog.selectFile(QString::fromStdString(name));
      if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
      return dialog.selectedFiles().front().toStdString();
    });
  }

  std::optional<std::int32_t> chooseModulationTarget(int slot, std::int32_t current) override {
    return onMainThread([&]() -> std::optional<std::int32_t> {
      // Must precede the panel, whose constructor already sets fonts on its widgets.
      ui::registerFonts(resources_);
      // The look is read only for the guide text, which the picker doesn't have, so default
      // parameters will do.
      TargetPanel panel(slot, current, CRTParameters{});
      place(panel);
      if (panel.exec() != QDialog::Accepted || !panel.chosen()) return std::nullopt;
      // Reached only after an assignment; a cancelled panel has already returned.
      rememberTarget(*panel.chosen());
      return panel.chosen();
    });
  }

  void findControls(const CRTParameters& look) override {
    onMainThread([&] {
      ui::registerFonts(resources_);
      // Slot 0 also keeps the recent targets out of the model. The result of exec() is ignored
      // because the finder assigns nothing.
      TargetPanel panel(0, -1, look);
      place(panel);
      panel.exec();
    });
  }

  std::optional<std::int32_t> chooseLook(std::int32_t current, std::shared_ptr<const LookPreviewFrame> frame,
                                         const std::string& notice) override {
    return onMainThread([&]() -> std::optional<std::int32_t> {
      ui::registerFonts(resources_);
      LookBrowser browser(current, frame, notice);
      place(browser);
      if (browser.exec() != QDialog::Accepted) return std::nullopt;
      // Itself optional, so an accepted browser can still yield no look.
      return browser.chosen();
    });
  }

 private:
  std::string resources_;
};

}  // namespace

std::unique_ptr<PluginUi> makeQtPluginUi(const std::string& resources) {
  // Widgets need a full QApplication; a missing or plainer application object gives null, which
  // callers must check. module.cpp keeps the first result for good, so the application has to
  // exist before its first call.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  return std::make_unique<QtPluginUi>(resources);
}

}  // namespace orvelune::plugin
