/*
 * Holds the one edit menu presenter of the process in a function-local static, empty until the
 * setter replaces it.
 */
#include "ov_ui/text_editor/edit_menu.h"

namespace ov_ui::text_editor {
namespace {

EditMenuPresenter& installed_presenter() {
  static EditMenuPresenter presenter;
  return presenter;
}

}  // namespace

void set_edit_menu_presenter(EditMenuPresenter presenter) { installed_presenter() = std::move(presenter); }

const EditMenuPresenter& edit_menu_presenter() { return installed_presenter(); }

}  // namespace ov_ui::text_editor
