// The modulation target picker and the control finder as a modal panel.
#pragma once

#include <QDialog>
#include <optional>

#include "orvelune/plugin/target_picker.h"

class QLabel;
class QLineEdit;
class QListWidget;

namespace orvelune::plugin {

namespace ui {
class Key;
}

class TargetPanel : public QDialog {
 public:
  // `slot` 0: the finder for `look`.
  TargetPanel(int slot, std::int64_t current, const CRTParameters& look, QWidget* parent = nullptr);

  // The assigned target (picker only).
  std::optional<std::int32_t> chosen() const { return chosen_; }
  TargetPicker& model() { return model_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void filter();
  void showRows();
  void updateGuide();
  void accept() override;

  TargetPicker model_;
  CRTParameters look_;
  std::optional<std::int32_t> chosen_;
  bool rebuilding_ = false;
  QLineEdit* search_ = nullptr;
  QListWidget* categories_ = nullptr;
  QListWidget* results_ = nullptr;
  QLabel* count_ = nullptr;
  QLabel* empty_ = nullptr;
  QLabel* guide_ = nullptr;
  ui::Key* assign_ = nullptr;
};

}  // namespace orvelune::plugin
