// What the library does to looks: apply, audition, rename, move between
// tiles, step, explore; the browse filter; the tile menu's entries.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QScrollBar>

#include "library_parts.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_ui/keys.h"
#include "ov_ui/text_editor/text_editor_view.h"
#include "ov_views/model_host/modal_claim.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/model_host/thumbnail_cache.h"
#include "ov_views/shell/library/browse.h"
#include "ov_views/shell/library/look_library.h"
#include "ov_views/shell/theme/theme.h"

namespace ov_views::shell::library {

namespace intent = ov_model::intent;

namespace {

// An index asks the model to preview that look; none ends the preview.
intent::Interface preview(std::optional<std::size_t> index) {
  return intent::Interface{intent::interface::PreviewLook{index}};
}

// A window-modal warning with the two buttons in the given order.
void ask_with_message_box(QWidget* window, const QString& message, const QString& detail,
                          std::function<void(std::optional<int>)> answer) {
  // The box belongs to the window and deletes itself on close, so no caller has to keep it.
  auto* box = new QMessageBox(QMessageBox::Warning, QString(), message, QMessageBox::NoButton, window);
  box->setInformativeText(detail);
  auto* remove = box->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
  auto* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
  // Return lands on Cancel, so a stray key press doesn't delete.
  box->setDefaultButton(cancel);
  box->setWindowModality(Qt::WindowModal);
  box->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(box, &QMessageBox::finished, box, [box, remove, cancel, answer = std::move(answer)](int) {
    // The answer comes from the clicked button, not from the number that finished carries: 0 for
    // Delete, 1 for Cancel, none for anything else.
    const auto* clicked = box->clickedButton();
    if (clicked == remove) answer(0);
    else if (clicked == cancel) answer(1);
    else answer(std::nullopt);
  });
  // Returns at once; the answer arrives later through finished.
  box->open();
}

}  // namespace

// The pending hover and the library's own audition are cleared before the intent goes out. The
// model is told to end its preview only if it still holds one after the apply.
void LookLibrary::apply_look(std::string id) {
  hover_task_.reset();
  audition_.reset();
  feedback(4);
  dispatch(intent::General{intent::general::ApplyLookById{std::move(id)}});
  if (model_host_->model().audition) dispatch(preview(std::nullopt));
}

// An unchanged target sends nothing, so repeated calls for one look cost a single intent.
void LookLibrary::set_audition(std::optional<std::size_t> target) {
  if (audition_ == target) return;
  audition_ = target;
  dispatch(preview(target));
}

void LookLibrary::start_rename(const std::string& id, const std::string& name) {
  auto* view = new ov_ui::text_editor::TextEditorView(name);
  auto& editor = view->editor();
  editor.placeholder = "Look name";
  editor.accessibility_id = "library/rename-editor";
  editor.accessibility_label = "Look name";
  editor.buffer.select_all();
  view->refresh();
  LookRename rename{id, view, {}};
  rename.subscriptions.push_back(editor.events().subscribe([this](ov_ui::text_editor::EditorEvent event) {
    if (event == ov_ui::text_editor::EditorEvent::Submitted) finish_rename(true);
    if (event == ov_ui::text_editor::EditorEvent::Escaped) finish_rename(false);
  }));
  // Losing the focus commits the name just as submitting does, while Escape drops it.
  rename.subscriptions.push_back(view->on_focus_out([this] { finish_rename(true); }));
  // The view has no place in the sidebar until a render puts it there, so the focus is asked for
  // later. The QPointer covers an editor deleted in between.
  ov_ui::defer([editor = QPointer<ov_ui::text_editor::TextEditorView>(view)] {
    if (editor) editor->editor().focus();
  });
  // A rename in progress goes without committing.
  if (rename_ && rename_->editor) rename_->editor->deleteLater();
  // Replacing the old state also ends its subscriptions, so the outgoing editor can't commit by
  // losing focus.
  rename_ = std::move(rename);
  redraw();
}

void LookLibrary::finish_rename(bool commit) {
  if (!rename_) return;
  // The state is taken out and its subscriptions ended before the focus moves or the editor hides.
  // Otherwise the focus-out would come back here with commit true and save a name that Escape had
  // just dropped. A nested call finds rename_ empty and returns.
  LookRename rename = std::move(*rename_);
  rename_.reset();
  rename.subscriptions.clear();
  if (rename.editor) {
    if (commit) dispatch(intent::General{intent::general::RenameLook{rename.look_id,
                                                                      rename.editor->editor().buffer.committed_text()}});
    // The keyboard goes back to the looks area only if the editor still had it; a user who clicked
    // elsewhere keeps the new focus.
    if (QApplication::focusWidget() == rename.editor) looks_->setFocus(Qt::OtherFocusReason);
    rename.editor->hide();
    rename.editor->deleteLater();
  }
  redraw();
}

// Does nothing at the edge of the grid, where move_target gives none. Otherwise focus, scroll
// position and audition all follow to the new tile.
void LookLibrary::move_from_tile(std::size_t position, MoveDirection direction) {
  const auto target = move_target(tile_slots_, position, direction);
  if (!target) return;
  // A copy, so the slot stays valid if tile_slots_ is rebuilt while the steps below run.
  const TileSlot slot = tile_slots_[*target];
  if (const auto face = tile_focus_.find(slot.key); face != tile_focus_.end() && face->second)
    face->second->setFocus(Qt::TabFocusReason);
  if (const auto bounds = tile_bounds_.find(slot.key); bounds != tile_bounds_.end()) {
    QWidget* viewport = scroll_->viewport();
    // The viewport's top is taken in window coordinates to compare with the recorded tile bounds.
    // With the scroll at 50, a viewport from 100 to 400 and a 40 high tile at 70, the bar moves to
    // 50 - 30 - 12 = 8.
    const QPointF top = viewport->mapTo(window(), QPointF(0, 0));
    QScrollBar* bar = scroll_->verticalScrollBar();
    const double moved = scroll_into_view(bar->value(), float(bounds->second.top()), float(bounds->second.height()),
                                          float(top.y()), float(viewport->height()));
    bar->setValue(int(std::round(moved)));
  }
  set_audition(slot.look_index);
  redraw();
}

// Steps through the tiles on show, wrapping at the ends and counting a look listed twice once:
// with 1 2 5 7 8 visible, a step of 1 from 8 applies 1. With no tiles to step through, the model
// gets the plain step instead.
void LookLibrary::step_look(std::int32_t step) {
  const auto& model = model_host_->model();
  const auto target = step_target(tile_slots_, model.looks, model.look_index, step);
  if (!target) return dispatch(intent::General{intent::general::StepLook{step}});
  apply_look(model.looks[*target].id);
}

void LookLibrary::explore(ExploreMode mode) {
  feedback(2);
  const std::uint64_t seed = explore_seed(QRandomGenerator::system()->generate64());
  dispatch(intent::Services{intent::services::Explore{seed, mode == ExploreMode::Mutate}});
}

void LookLibrary::choose_browse_filter(const std::string& filter, bool by_keyboard) {
  // Chosen with the keys, the keyboard goes on from the key that opened
  // the list, wherever it was when the pointer opened it.
  QWidget* next = by_keyboard && parts_->browse->isVisible() ? parts_->browse : return_focus_.data();
  browse_filter_ = filter;
  // Named for the collection before the keyboard lands on it: a screen
  // reader reads the key's name as the focus arrives.
  render_browse_key();
  if (next) next->setFocus(Qt::OtherFocusReason);
  return_focus_.clear();
  browse_open_ = false;
  redraw();
}

void LookLibrary::choose_chip(const std::string& filter) {
  browse_filter_ = filter;
  browse_open_ = false;
  redraw();
}

void LookLibrary::open_browse() {
  feedback(2);
  // Remembered before the list is drawn, so that closing it by a choice can hand the focus back.
  return_focus_ = QApplication::focusWidget();
  browse_open_ = true;
  // The cursor starts on the row of the collection now shown.
  browse_cursor_ = browse_row_of(browse_filter_);
  redraw();
}

void LookLibrary::start_from_scratch() {
  feedback(2);
  dispatch(intent::General{intent::general::ApplyLookById{"builtin:Clean Slate"}});
}

void LookLibrary::use_this_frame() {
  if (model_host_->model().media.kind == ov_host::MediaKind::None) return;
  feedback(2);
  // Checked before the host is touched. A failure here or in the call below leaves the cached
  // pictures as they are and shows the message.
  if (model_host_->shut_down()) return set_error("model host is shut down");
  if (auto taken = model_host_->model().host->use_current_thumbnail_frame(); !taken)
    return set_error(taken.error().message);
  // The cache is renewed only once the host has taken the frame, and then the forced refresh asks
  // for the pictures again.
  cache_->renew();
  refresh_thumbnails(true);
}

void LookLibrary::set_error(std::string message) {
  thumbnail_error_ = std::move(message);
  redraw();
}

void LookLibrary::open_tile_menu(const std::string& look_id, QPointF window_point) {
  tile_menu_ = TileMenuState{look_id, window_point};
  redraw();
}

void LookLibrary::tile_menu_chosen(const std::string& look_id, const std::string& look_name,
                                   const std::optional<std::string>& item) {
  tile_menu_.reset();
  redraw();
  // None means the menu closed without a choice.
  if (!item) return;
  if (*item == "library/rename-look") return start_rename(look_id, look_name);
  if (*item == "library/duplicate-look") return dispatch(intent::General{intent::general::DuplicateLook{look_id}});
  // The session takes the look by name, while the other entries go by id.
  if (*item == "library/add-to-session")
    return dispatch(intent::Perform{ov_model::perform_controller::intent::AddLibraryLook{look_name}});
  // Any item not matched above ends up at the delete prompt, so a new menu entry needs its own
  // branch before this line.
  const ConfirmPrompt ask = confirm_ ? confirm_ : ConfirmPrompt(ask_with_message_box);
  // Shared with the answer callback, which keeps the claim alive until the prompt is done.
  auto claim = std::make_shared<model_host::ModalClaim>(model_host_, window());
  ask(window(), QString::fromStdString(delete_question(look_name)),
      QStringLiteral("It's removed from My Looks. This can't be undone."),
      [weak = QPointer<LookLibrary>(this), look_id, claim](std::optional<int> answer) {
        // Released first and for every answer, because dispatch sends nothing while a dialog holds
        // the model host.
        claim->release();
        // After the library or the model host has gone nothing is deleted.
        if (!weak || answer != 0 || weak->model_host_->shut_down()) return;
        ov_ui::update([&] { weak->dispatch(intent::General{intent::general::DeleteLook{look_id}}); });
      });
}

}  // namespace ov_views::shell::library
