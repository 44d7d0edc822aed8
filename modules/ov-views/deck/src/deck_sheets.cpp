// The sheets over the deck (the export review, the shortcut sheet), the
// command palette the main deck owns, and settling what is half done before a
// dialog opens.
#include "deck_children.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_ui/deck/edit_group.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/command_palette/command_palette.h"
#include "ov_views/shell/deck.h"
#include "ov_views/shell/sheet/sheet.h"
#include "ov_views/shell/sheet/sheet_focus.h"
#include "ov_views/shell/shell_window.h"
#include "ov_views/shell/shortcuts/shortcut_sheet.h"

namespace ov_views::shell {

namespace mh = model_host;
namespace intent = ov_model::intent;

// Nothing built after the viewer check exists in the picture-only deck, so shortcut_sheet_ and
// palette_ must be tested for null wherever both kinds of deck can arrive.
void Deck::build_sheets() {
  sheet_container_ = new sheet::SheetContainer(this, [](QWidget* inside) { return sheet::focus_listeners(inside); });
  sheet_focus_ = std::make_unique<sheet::SheetFocus>(sheet_container_);
  // The picture-only deck presents the export review alone.
  if (viewer_) return;
  auto host = model_host_;
  shortcut_sheet_ = new shortcuts::ShortcutSheet(
      [host] {
        // No feedback once the host has shut down or while a modal is up.
        if (!host->shut_down() && !host->modal_up()) host->play_control_feedback(2);
      },
      sheet_container_);
  shortcut_sheet_->hide();
  shortcut_sheet_->scroll_keys_from(sheet_container_);
  subscriptions_.push_back(shortcut_sheet_->observe([this] { redraw(); }));

  command_palette::PaletteServices services;
  services.save_session = [this] {
    if (services_.save_session) services_.save_session(window_);
  };
  services.open_session = [this] {
    if (services_.open_session) services_.open_session(window_);
  };
  services.toggle_modulation = [this] {
    dispatch(intent::Perform{ov_model::perform_controller::intent::ShowPerformPanel{"modulation"}});
  };
  // The page crosses over by a cast, so its values must mean the same page on both sides. The
  // windows are held weakly and the request is dropped when they are gone.
  services.set_setup_page = [weak = windows_](command_palette::search::SetupPage page) {
    if (auto windows = weak.lock()) (void)windows->open_setup(SetupPage(page));
  };
  services.reveal_control = [weak = windows_](ov_model::ParamId param) { reveal_control(weak.lock(), param); };
  services.library_on_screen = [this] { return library_on_screen(); };
  palette_ = std::make_unique<command_palette::CommandPalette>(command_palette::palette_host(*model_host_),
                                                               std::move(services));
  palette_->set_library(command_palette::look_thumbnails(*model_host_));
  subscriptions_.push_back(palette_->observe([this] { redraw(); }));
}

// Null when there is no such child or it is some other kind of part, so callers test the result.
ExportReviewPart* Deck::export_review() const {
  return dynamic_cast<ExportReviewPart*>(children_->export_review.data());
}

// The export review outranks the shortcut sheet when both are open. The shortcut sheet also stays
// open but unpresented while the picture-only window has the preview.
std::optional<DeckSheet> Deck::presented_sheet() const {
  if (const auto* review = export_review(); review && review->is_open()) return DeckSheet::ExportReview;
  if (shortcut_sheet_ && shortcut_sheet_->is_open() &&
      model_host_->preview_window() != mh::PreviewWindow::PictureOnly)
    return DeckSheet::ShortcutSheet;
  return std::nullopt;
}

// While a modal is up, only the export review may show, and only if the grant it holds is the
// host's current presentation. The test for a grant keeps two empty values from counting as a
// match.
std::optional<DeckSheet> Deck::visible_sheet() const {
  if (!model_host_->modal_up()) return presented_sheet();
  const auto* review = export_review();
  if (review && review->is_open() && !model_host_->shut_down() && review->grant() &&
      model_host_->export_presentation() == review->grant())
    return DeckSheet::ExportReview;
  return std::nullopt;
}

void Deck::dismiss_sheet() {
  // With no visible sheet the value 255 matches no case, and only the redraw is left.
  switch (visible_sheet().value_or(DeckSheet(255))) {
    case DeckSheet::ExportReview:
      export_review()->dismiss();
      break;
    case DeckSheet::ShortcutSheet:
      shortcut_sheet_->set_open(false);
      break;
  }
  redraw();
}

void Deck::show_shortcut_sheet() {
  // toggle() is called only on an open palette; on a closed one it would open it over the sheet.
  if (palette_ && palette_->is_open()) palette_->toggle(window_);
  dispatch(intent::SetShowsOriginal{false});
  if (shortcut_sheet_) shortcut_sheet_->set_open(true);
  redraw();
}

void Deck::toggle_palette() {
  if (palette_) palette_->toggle(window_);
  redraw();
}

// Any missing link ends the call quietly: no windows, no main window, a root that is no deck, or
// no controls part.
void Deck::reveal_control(const std::shared_ptr<ApplicationWindows>& windows, ov_schema::ParamId param) {
  if (!windows) return;
  ShellWindow* window = windows->main_window();
  Deck* deck = window ? window->root_as<Deck>() : nullptr;
  if (!deck || deck->viewer_) return;
  if (auto* inspector = dynamic_cast<DeckPart*>(deck->children_->controls.data())) inspector->reveal_control(param);
}

// Where the sheets draw: the visible one in the container over the panels,
// with the focus kept inside while it shows.
void Deck::render_sheets() {
  if (!sheet_container_) return;
  const auto visible = visible_sheet();
  QWidget* content = nullptr;
  const char* id = "";
  if (visible == DeckSheet::ExportReview) {
    content = children_->export_review;
    id = "export/review-sheet";
  } else if (visible == DeckSheet::ShortcutSheet) {
    // The sheet is rendered to the deck's present size before the container takes it.
    shortcut_sheet_->render(size());
    content = shortcut_sheet_;
    id = "shortcuts/sheet";
  }
  if (content) {
    sheet_container_->render(id, content, shortcuts::ShortcutSheet::kTopMargin, [this] { dismiss_sheet(); });
    // One question stands for as long as a sheet shows; later renders of the same sheet do not
    // raise another.
    if (!sheet_question_.standing()) sheet_question_ = ov_ui::Question(this);
  } else {
    sheet_question_.answered();
    for (QWidget* shown : {children_->export_review.data(), static_cast<QWidget*>(shortcut_sheet_)})
      if (shown) shown->hide();
    sheet_container_->hide();
  }
  // While some other modal is up the focus belongs to it, so the sheet's focus is left as it is.
  if (!model_host_->modal_up() || visible == DeckSheet::ExportReview)
    sheet_focus_->sync(visible ? std::uint8_t(*visible) : sheet::kNoSheet, this, window_);
}

// If the edit group cannot settle, nothing after it is touched: the parts, the pan and the wipe
// drag stay as they were.
bool Deck::settle_ui() {
  if (!edit_group_->settle()) return false;
  for (DeckPart* part : children_->settling()) part->finish_interactions();
  pan_anchor_.reset();
  wipe_dragging_ = false;
  return true;
}

// Settles this deck first, then the decks of the other windows. A refusal stops the dialog, but
// decks settled before it stay settled.
bool Deck::settle_before_modal() {
  if (!settle_ui()) return false;
  const auto windows = windows_.lock();
  if (!windows) return true;
  for (ShellWindow* other : {windows->main_window(), windows->viewer_window()}) {
    if (other == nullptr || other == window_) continue;
    // A window whose root is no deck has nothing to settle.
    if (Deck* deck = other->root_as<Deck>(); deck && !deck->settle_ui()) return false;
  }
  return true;
}

}  // namespace ov_views::shell
