// The deck's render: what the model says the window shows, decided afresh
// each time, and the menu bar kept in step with it.
#include <QResizeEvent>

#include "deck_children.h"
#include "main_layout.h"
#include "ov_model/model/model.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/keys.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/deck.h"
#include "picture_area.h"

namespace ov_views::shell {

namespace mh = model_host;
using ov_prefs::Key;

namespace {

constexpr std::string_view kDeckContext = "Orvelune";

const ov_prefs::PrefValue* cached(const ov_model::model::Model& model, Key key) {
  const auto found = model.state.layout.find(key);
  return found == model.state.layout.end() ? nullptr : &found->second;
}

bool cached_text_is(const ov_model::model::Model& model, Key key, std::string_view text) {
  const auto* value = cached(model, key);
  const auto* stored = value ? value->get_if<std::string>() : nullptr;
  return stored != nullptr && *stored == text;
}

bool live_running(const ov_model::model::Model& model) {
  return model.sources.live.live && model.sources.live.source_a.has_value();
}

}  // namespace

bool Deck::holds_preview() const {
  return model_host_->preview_window() == (viewer_ ? mh::PreviewWindow::PictureOnly : mh::PreviewWindow::Main);
}

bool Deck::has_picture() const {
  const auto& model = model_host_->model();
  return live_running(model) || model.media.kind != ov_host::MediaKind::None;
}

std::optional<QSizeF> Deck::picture_size() const {
  const auto& model = model_host_->model();
  if (live_running(model))
    return QSizeF(double(std::uint32_t(model.sources.live.width)), double(std::uint32_t(model.sources.live.height)));
  if (model.media.kind != ov_host::MediaKind::None) return QSizeF(model.media.width, model.media.height);
  return std::nullopt;
}

double Deck::zoom_scale() const { return model_host_->model().zoom.zoom; }

monitor::PictureProps Deck::picture_props() const {
  const auto& model = model_host_->model();
  monitor::PictureProps props;
  props.picture_elsewhere = !holds_preview();
  if (!has_picture() && model.status.problem) props.no_signal = children_->no_signal;
  props.mode_hint = children_->mode_hint;
  if (monitor::zoomed_in(model.zoom.zoom)) props.zoom = model.zoom.zoom;
  if (has_picture() && !viewer_ && model.state.split_on && !model.shows_original) {
    monitor::WipeProps wipe;
    // An index past the list names no look.
    const bool look_known = model.look_index < model.looks.size();
    wipe.tag_a = monitor::tag_a(look_known ? QString::fromStdString(model.looks[model.look_index].name) : QString());
    std::optional<QString> compare;
    if (model.state.compare_label) compare = QString::fromStdString(*model.state.compare_label);
    wipe.tag_b = monitor::tag_b(compare);
    wipe.position = model.state.split_position;
    const auto& bounds = *picture_bounds_;
    wipe.fitted = monitor::fitted_picture(bounds ? std::optional(bounds->size()) : std::nullopt, picture_size());
    props.wipe = wipe;
  }
  props.panning = pan_anchor_.has_value();
  return props;
}

void Deck::render() {
  const auto windows = windows_.lock();
  if (windows) ov_ui::deck::Theme::set_finish(windows->model_host().finish());
  const bool is_blocked = blocked();
  const auto& model = model_host_->model();
  menus::CaptureContext context;
  context.finder_open = command_palette_open();
  context.viewer_open = model_host_->preview_window() == mh::PreviewWindow::PictureOnly;
  menus::MenuState menu = menus::capture(model, context);
  render_sheets();
  // Keys and commands reach the deck only while nothing blocks its window
  // and, in the main window, no sheet shows.
  const bool takes_commands = viewer_ ? !model_host_->modal_up() : !is_blocked && !visible_sheet();
  if (takes_commands) ov_ui::set_key_context(this, kDeckContext);
  else ov_ui::clear_key_context(this);
  bind_menu_actions(takes_commands ? std::optional(menu) : std::nullopt);
  if (viewer_) {
    render_viewer();
    return rendered_.send();
  }

  if (!last_menu_state_ || *last_menu_state_ != menu) {
    last_menu_state_ = menu;
    ov_ui::defer([weak = windows_] {
      if (auto registry = weak.lock()) registry->refresh_menus();
    });
  }

  const bool simple = menus::is_simple(model);
  const double library = library_width(cached(model, Key::libraryWidth));
  const double inspector = inspector_width(cached(model, Key::inspectorWidth), simple);
  const SideWidths widths = shell::side_widths(double(width()), menu.library_shown, library, inspector);
  *side_widths_ = widths;

  MainLayoutProps props;
  props.widths = widths;
  props.saved_looks_tab = cached_text_is(model, Key::sidebarTab, "saved");
  props.simple = simple;
  props.midi_learn = menu.midi_learn;
  props.movie = model.transport.has_value();
  std::optional<std::filesystem::path> media_path;
  if (model.media_path) media_path = *model.media_path;
  props.source_title = source_title(media_path);
  const bool has_input = model.media.kind != ov_host::MediaKind::None || model.sources.live.live;
  props.mode_word = mode_word(has_input, model.shows_original, model.state.split_on);
  props.error_text = error_text_;
  // The export review and the save-look questions are the dialog themselves.
  props.modal_layer = is_blocked && visible_sheet() != DeckSheet::ExportReview;
  HeaderProps& header = props.header;
  header.width = width();
  header.dark = ov_ui::deck::Theme::current() == ov_ui::deck::Finish::Black;
  header.can_undo = menu.can_undo;
  header.can_redo = menu.can_redo;
  header.palette = palette_ != nullptr;
  header.palette_open = menu.finder_open;
  header.picture_only = menu.viewer_open;
  header.simple = simple;
  header.live = live_running(model);
  header.source_button = children_->source_button;
  header.midi_button = children_->midi_button;
  header.export_button = children_->export_button;
  header.record_key = children_->record_key;
  const monitor::PictureProps picture = picture_props();
  drawn_elsewhere_ = picture.picture_elsewhere;
  layout_->render(props, picture);
  render_preview_menu(preview_menu_at_.has_value());
  rendered_.send();
}

void Deck::resizeEvent(QResizeEvent* event) {
  DeckView::resizeEvent(event);
  if (layout_) layout_->resized();
  if (event->size().width() != event->oldSize().width()) redraw();
}

}  // namespace ov_views::shell
