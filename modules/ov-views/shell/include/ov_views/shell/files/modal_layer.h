// The layer under the save-look dialog: it fills its parent and keeps the
// mouse from everything beneath it (presses, left and right releases, moves,
// the wheel), and gives the dialog inside it the key context
// "SaveLookDialog". A press on it does not close the dialog. The detached
// panel window lays it over itself while a dialog of another window is up.
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>

namespace ov_views::shell::files {

inline constexpr const char* kSaveLookContext = "SaveLookDialog";

class ModalLayer : public QWidget {
 public:
  // A child of `parent` covering it, above its other children.
  explicit ModalLayer(QWidget* parent);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

ModalLayer* modal_layer(QWidget* parent);

// The save-look dialog's three fields in their tab order: the name field's
// editor ("library/save-name"), Save ("library/save-confirm"), Cancel
// ("library/save-cancel").
struct SaveLookDialog {
  std::array<QPointer<QWidget>, 3> fields;

  // Moves the focus to the next (or previous) field, round the end; from
  // outside the three, as if from the name field.
  void cycle_focus(bool forward) const;
};

}  // namespace ov_views::shell::files
