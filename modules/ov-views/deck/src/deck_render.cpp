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
#include "ov_views/shell/monitor/key_feedback.h"
#include "picture_area.h"
#include "program_strip.h"
#include "strips.h"
#include "ov_views/shell/menus/commands.h"

namespace ov_views::shell {

namespace mh = model_host;
using ov_prefs::Key;

namespace {

// The key context render() sets while the deck takes commands and clears again when it does not.
constexpr std::string_view kDeckContext = "Orvelune";

// The pointer looks into the model's own layout map, so use it at once and do not keep it past a
// change to the layout. Null means the preference has no entry.
const ov_prefs::PrefValue* cached(const ov_model::model::Model& model, Key key) {
  const auto found = model.state.layout.find(key);
  return found == model.state.layout.end() ? nullptr : &found->second;
}

// A missing entry and an entry of another type both count as no match, so the caller falls back to
// its default without an error.
bool cached_text_is(const ov_model::model::Model& model, Key key, std::string_view text) {
  const auto* value = cached(model, key);
  const auto* stored = value ? value->get_if<std::string>() : nullptr;
  return stored != nullptr && *stored == text;
}

// Only a stored true counts: with no entry, or one that is not a bool, the library is not wanted.
bool library_preferred(const ov_model::model::Model& model) {
  const auto* value = cached(model, Key::showsLibrary);
  const bool* stored = value ? value->get_if<bool>() : nullptr;
  return stored != nullptr && *stored;
}

// Both halves are needed: source_strip() reads source_a's name on the strength of this answer
// alone.
bool live_running(const ov_model::model::Model& model) {
  return model.sources.live.live && model.sources.live.source_a.has_value();
}

}  // namespace

// The viewer's deck holds the preview while the preview window is PictureOnly, the main deck while
// it is Main. The same host value therefore gives opposite answers in the two decks.
bool Deck::holds_preview() const {
  return model_host_->preview_window() == (viewer_ ? mh::PreviewWindow::PictureOnly : mh::PreviewWindow::Main);
}

bool Deck::has_picture() const {
  const auto& model = model_host_->model();
  return live_running(model) || model.media.kind != ov_host::MediaKind::None;
}

// A running live source wins over loaded media: with a 1920 by 1080 feed running and a 4000 by
// 3000 still loaded, the answer is 1920 by 1080. It is empty exactly when has_picture() is false,
// so keep the two conditions alike.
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
  // Needs a problem and no picture at all. Once media is loaded, the status strip tells the
  // problem instead, so it is never said in both places.
  if (!has_picture() && model.status.problem) props.no_signal = children_->no_signal;
  props.mode_hint = children_->mode_hint;
  if (monitor::zoomed_in(model.zoom.zoom)) props.zoom = model.zoom.zoom;
  // The wipe belongs to the main deck alone, and it gives way while the original is shown, since
  // there are no two sides to compare then.
  if (has_picture() && !viewer_ && model.state.split_on && !model.shows_original) {
    monitor::WipeProps wipe;
    // An index past the list names no look.
    const bool look_known = model.look_index < model.looks.size();
    wipe.tag_a = monitor::tag_a(look_known ? QString::fromStdString(model.current_look().name) : QString());
    std::optional<QString> compare;
    if (model.state.compare_label) compare = QString::fromStdString(*model.state.compare_label);
    wipe.tag_b = monitor::tag_b(compare);
    wipe.position = model.state.split_position;
    const auto& bounds = *picture_bounds_;
    // picture_bounds_ itself must be set by now, but the bounds it points to may still be empty;
    // the fit is then worked out without an area size.
    wipe.fitted = monitor::fitted_picture(bounds ? std::optional(bounds->size()) : std::nullopt, picture_size());
    props.wipe = wipe;
  }
  // A pan lasts as long as its anchor, so resetting pan_anchor_ anywhere also ends the panning
  // look at the next render.
  props.panning = pan_anchor_.has_value();
  return props;
}

// The values are a snapshot of this render, while the callbacks run later. They must ask the model
// host again for anything that may have changed, and not use the model reference taken here.
SourceStripProps Deck::source_strip(const menus::MenuState& menu, bool dark) {
  const auto& model = model_host_->model();
  const auto& live = model.sources.live;
  SourceStripProps props;
  std::optional<std::filesystem::path> media_path;
  if (model.media_path) media_path = *model.media_path;
  props.source_name = source_title(media_path);
  if (live_running(model)) props.live_name = QString::fromStdString(live.source_a->name);
  props.latency_ms = std::lround(live.latency_ms);
  props.latency_help = QStringLiteral("Typical latency from the source's screen or camera to this one: %1 ms. 95% of "
                                      "frames arrive within %2 ms.")
                           .arg(std::lround(live.latency_ms))
                           .arg(std::lround(live.latency_peak_ms));
  // Taken from the menu state and not from the preference, so the key agrees with what is on
  // screen when the window has no room for the library.
  props.looks_shown = menu.library_shown;
  props.flip = live.flip;
  props.mirror = live.mirror;
  props.split = model.state.split_on;
  props.b_held = model.state.compare_values.has_value();
  if (const auto size = picture_size()) {
    props.width = std::uint32_t(size->width());
    props.height = std::uint32_t(size->height());
  }
  props.dark = dark;
  props.toggle_looks = [this] { ov_ui::dispatch_action(this, menus::ToggleLibrary()); };
  // The orientation keys act on the source that runs when they are pressed.
  const auto orient = [this](bool flip) {
    // The intent carries both settings, so the one not pressed is sent back as it stands. With
    // flip off and mirror on, the flip key sends on and on, and the mirror key sends off and off.
    const auto& now = model_host_->model().sources.live;
    // The source may have stopped between the render and the press.
    if (!now.live) return;
    dispatch(ov_model::intent::Sources{ov_model::intent::sources::SetLiveOrientation{
        flip ? !now.flip : now.flip, flip ? now.mirror : !now.mirror}});
  };
  props.flip_live = [orient] { orient(true); };
  props.mirror_live = [orient] { orient(false); };
  props.toggle_split = [this] {
    dispatch(ov_model::intent::General{ov_model::intent::general::SetSplit{!model_host_->model().state.split_on}});
  };
  // Unlike the split key, this one acts on the state it was drawn with: a key that showed B as
  // held clears it, even if the model has moved on since. Each render hands over a new callback.
  props.hold_b = [this, held = props.b_held] {
    if (held) {
      dispatch(ov_model::intent::General{ov_model::intent::general::ClearB{}});
    } else {
      dispatch(ov_model::intent::General{ov_model::intent::general::HoldB{}});
    }
  };
  // The weak pointer keeps the strip's feedback from holding the model host alive.
  props.feedback = monitor::key_feedback(std::weak_ptr<mh::ModelHost>(model_host_));
  return props;
}

// One message fits, so the branches are ranked: a problem with loaded media, then a failing
// autosave, then the wait for a picture, then the plain status. Moving a branch changes which news
// hides which.
StatusStripProps Deck::status_strip() {
  const auto& model = model_host_->model();
  StatusStripProps props;
  props.has_picture = has_picture();
  props.mode_word = mode_word(props.has_picture, model.shows_original, model.state.split_on);
  props.shows_original = model.shows_original;
  props.zoom = model.zoom.zoom;
  const bool loaded = model.media.kind != ov_host::MediaKind::None;
  if (loaded && model.status.problem) {
    props.message = QString::fromStdString(*model.status.problem);
    props.problem = true;
  } else if (model.state.autosave_problem) {
    // Work with no copy to recover stays said for as long as it lasts.
    props.message = QString::fromStdString(*model.state.autosave_problem);
    props.problem = true;
  } else if (model.status.picture_on_its_way && props.has_picture &&
             (!model.status.status || model.status.status == model.status.told_before_picture)) {
    // As the library's tiles say while theirs are drawn; a message told
    // since the wait began is newer news.
    props.message = QStringLiteral("Rendering preview");
  } else if (model.status.status) {
    props.message = QString::fromStdString(*model.status.status);
  }
  props.fit = [this] { fit(); };
  props.feedback = monitor::key_feedback(std::weak_ptr<mh::ModelHost>(model_host_));
  return props;
}

void Deck::cancel_launch() {
  dispatch(ov_model::intent::Perform{
      ov_model::perform_controller::Intent{ov_model::perform_controller::intent::CancelPendingLaunch{}}});
}

void Deck::render() {
  reset_unmounted_idle_menu();
  const auto windows = windows_.lock();
  // Set before anything is drawn, because the dark flag further down is read back from the theme.
  if (windows) ov_ui::deck::Theme::set_finish(windows->model_host().finish());
  const bool is_blocked = blocked();
  const auto& model = model_host_->model();
  menus::CaptureContext context;
  context.finder_open = command_palette_open();
  context.viewer_open = model_host_->preview_window() == mh::PreviewWindow::PictureOnly;
  // The library's key and menu check say what the window shows, not only
  // what the preference asks for.
  if (!library_preferred(model)) library_over_inspector_ = false;
  const SideWidths widths = current_side_widths();
  if (!viewer_) context.library_on_screen = widths.library > 0;
  menus::MenuState menu = menus::capture(model, context);
  render_sheets();
  // Keys and commands reach the deck only while nothing blocks its window
  // and, in the main window, no sheet shows.
  const bool takes_commands = viewer_ ? !model_host_->modal_up() : !is_blocked && !visible_sheet();
  if (takes_commands) ov_ui::set_key_context(this, kDeckContext);
  else ov_ui::clear_key_context(this);
  // Bound afresh at each render with the menu state just captured; an empty state stands for a
  // deck that takes no commands now.
  bind_menu_actions(takes_commands ? std::optional(menu) : std::nullopt);
  // The viewer is done here: what follows lays out the main window. Observers of rendered_ still
  // hear of the render.
  if (viewer_) {
    render_viewer();
    return rendered_.send();
  }

  // Menus are refreshed only when their state differs from the last render's. The new state is
  // stored before the call is deferred, so further renders with the same state queue nothing more.
  // The registry is held weakly, as it may be gone by the time the call runs.
  if (!last_menu_state_ || *last_menu_state_ != menu) {
    last_menu_state_ = menu;
    ov_ui::defer([weak = windows_] {
      if (auto registry = weak.lock()) registry->refresh_menus();
    });
  }

  const bool simple = menus::is_simple(model);
  *side_widths_ = widths;

  MainLayoutProps props;
  props.widths = widths;
  props.saved_looks_tab = cached_text_is(model, Key::sidebarTab, "saved");
  props.simple = simple;
  props.midi_learn = menu.midi_learn;
  props.movie = model.transport.has_value();
  const bool dark = ov_ui::deck::Theme::current() == ov_ui::deck::Finish::Black;
  props.source = source_strip(menu, dark);
  props.status = status_strip();
  props.idle_keys = idle_mounted();
  props.live_key = children_->source_button != nullptr;
  props.error_text = error_text_;
  // The export review and the save-look questions are the dialog themselves.
  props.modal_layer = is_blocked && visible_sheet() != DeckSheet::ExportReview;
  HeaderProps& header = props.header;
  header.width = width();
  header.dark = dark;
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
  // Runs after the layout has rendered, and only when there is both a handler and a picture widget
  // to give it.
  if (picture_keys_ && picture_ != nullptr) picture_keys_(*picture_, model_host_, edit_group_.get());
  render_preview_menu(preview_menu_at_.has_value());
  rendered_.send();
}

void Deck::resizeEvent(QResizeEvent* event) {
  DeckView::resizeEvent(event);
  if (layout_) layout_->resized();
  // Column widths and the header are worked out from the width alone, so a change of height needs
  // no full render; the layout has already been told of it. No layout may exist yet when the first
  // resize arrives.
  if (event->size().width() != event->oldSize().width()) redraw();
}

}  // namespace ov_views::shell
