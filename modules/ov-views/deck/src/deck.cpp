// The deck's record and construction, and the handlers it keeps for its
// whole life: model events, the modal slot, focus loss, the window's
// visibility and the recording overlays' keys.
#include "ov_views/shell/deck.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QTimer>

#include "deck_children.h"
#include "deck_report.h"
#include "main_layout.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/edit_group.h"
#include "ov_views/shell/command_palette/command_palette.h"
#include "ov_views/shell/sheet/sheet_focus.h"
#include "ov_ui/deck/typography.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/deck_events.h"
#include "ov_views/shell/midi_ui/midi_button.h"
#include "ov_views/shell/setup/appearance.h"
#include "ov_views/shell/monitor/info_strip.h"
#include "ov_views/shell/monitor/no_signal.h"
#include "ov_views/shell/monitor/status_lamps.h"
#include "ov_views/shell/shell_window.h"
#include "ov_views/shell/stub_views.h"
#include "idle_screen.h"
#include "picture_area.h"

namespace ov_views::shell {

namespace mh = model_host;

std::unique_ptr<DeckChildren> DeckChildren::make(bool viewer, const DeckParts& parts,
                                                 const DeckPartContext& context) {
  auto children = std::make_unique<DeckChildren>();
  QWidget* parent = context.parent;
  // The view its module builds, else a stand-in with its id and name.
  const auto place = [&](const DeckPartFactory& factory, const char* id, const char* name) -> QWidget* {
    if (factory) {
      if (QWidget* built = factory(context)) {
        built->setParent(parent);
        return built;
      }
    }
    return new StandIn(id, name, true, parent);
  };
  if (!viewer) {
    children->look_library = place(parts.look_library, "library", "Looks");
    children->saved_looks = place(parts.saved_looks, "perform/saved-looks", "Session Looks");
    children->controls = place(parts.controls, "inspector", "Controls");
    children->simple_panel = place(parts.simple_panel, "simple", "Tovi");
    if (parts.context_card) children->context_card = parts.context_card(context);
    if (children->context_card) children->context_card->setParent(parent);
    // The header's keys; none until their modules give them.
    const auto key = [&](const DeckPartFactory& factory) -> QWidget* {
      QWidget* built = factory ? factory(context) : nullptr;
      if (built) built->setParent(parent);
      return built;
    };
    children->source_button = key(parts.source_button);
    children->midi_button = key(parts.midi_button);
    children->export_button = key(parts.export_button);
    children->record_key = key(parts.record_key);
    children->midi_banner = key(parts.midi_banner);
    children->output_lamps = key(parts.output_lamps);
    DrawerPiece drawer;
    if (parts.modulation_drawer) drawer = parts.modulation_drawer(context);
    if (drawer.face != nullptr) {
      drawer.face->setParent(parent);
      children->modulation_drawer = drawer.face;
    }
    children->drawer_panel = std::move(drawer.panel);
    if (parts.live_dock) children->live_dock = parts.live_dock(context);
    if (children->live_dock) {
      children->live_dock->setParent(parent);
    } else {
      auto* dock = new StandIn("perform/live-dock", "Live", false, parent);
      dock->setFixedHeight(32);
      dock->layout()->setContentsMargins(18, 0, 18, 0);
      children->live_dock = dock;
    }
  }
  // Shown where a layout places them.
  if (parts.transport) children->transport = parts.transport(context);
  if (children->transport) {
    children->transport->setParent(parent);
  } else {
    auto* transport = new StandIn("monitor/transport", "Transport", false, parent);
    transport->setFixedHeight(36);
    transport->layout()->setContentsMargins(18, 0, 18, 0);
    children->transport = transport;
  }
  children->transport->hide();
  if (parts.export_review) {
    QWidget* review = parts.export_review(context);
    if (dynamic_cast<ExportReviewPart*>(review) != nullptr) {
      review->setParent(parent);
      review->hide();
      children->export_review = review;
    } else {
      delete review;
    }
  }
  children->no_signal =
      new monitor::no_signal::NoSignal(context.model_host, monitor::no_signal::clock_frozen(), parent);
  children->no_signal->hide();
  children->mode_hint = new monitor::viewer::ModeHint(parent);
  return children;
}

std::vector<DeckPart*> DeckChildren::settling() const {
  std::vector<DeckPart*> parts;
  for (QWidget* view : {controls.data(), simple_panel.data(), transport.data(), modulation_drawer.data(),
                        live_dock.data(), look_library.data(), saved_looks.data()})
    if (auto* part = dynamic_cast<DeckPart*>(view)) parts.push_back(part);
  return parts;
}

Deck::Deck(bool viewer, std::shared_ptr<ApplicationWindows> windows, std::shared_ptr<mh::ModelHost> model_host,
           ShellWindow& window, DeckOptions options)
    : viewer_(viewer),
      services_(std::move(options.services)),
      picture_keys_(std::move(options.picture_keys)),
      windows_(windows),
      model_host_(std::move(model_host)),
      window_(&window),
      window_object_(&window),
      render_request_([this] { render(); }) {
  // The MIDI learn views find the windows through the registry's global.
  if (windows) application_windows_global().set(std::weak_ptr<ApplicationWindows>(windows));
  ov_ui::a11y::A11yNode node;
  // The picture-only window holds the keys on the picture itself.
  node.role = viewer ? ov_ui::a11y::Role::Image : ov_ui::a11y::Role::Group;
  node.label = viewer ? "Picture Only" : "Deck";
  node.apply(*this, viewer ? "viewer" : "deck");
  setFocusPolicy(Qt::ClickFocus);
  setFocus(Qt::OtherFocusReason);
  ov_ui::deck::deck_font(*this, ov_ui::deck::DeckFont{12, 400, 100, false});
  QPalette ink = palette();
  ink.setColor(QPalette::WindowText, QColor::fromHslF(210.0f / 360, 0.111f, 0.91f));
  setPalette(ink);

  subscriptions_.push_back(model_host_->subscribe([this](const mh::ModelEvent& event) {
    if (redraws_deck(event)) redraw();
  }));
  subscriptions_.push_back(model_host_->subscribe([this](const mh::ModelEvent& event) {
    if (std::holds_alternative<mh::event::ModalChanged>(event)) modal_changed();
  }));
  // The desktop's scheme turns a finish that follows it with no event of the
  // model host.
  subscriptions_.push_back(setup::appearance::AppearanceSettings::observe([this] { redraw(); }));
  window.installEventFilter(this);
  subscriptions_.push_back(ov_ui::Subscription([this, watched = QPointer<QWidget>(&window)] {
    if (watched) watched->removeEventFilter(this);
  }));
  const auto focus = connect(qApp, &QApplication::focusChanged, this, [this] { focus_lost(); });
  // Quitting takes a save-look question down unanswered.
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
    if (save_look_) finish_save_look(save_look_->flow);
  });
  subscriptions_.push_back(ov_ui::Subscription([focus] { QObject::disconnect(focus); }));

  start_idle_card();
  prompts_ = std::move(options.prompts);
  edit_group_ = std::make_shared<ov_ui::deck::EditGroup>();
  *side_widths_ = std::nullopt;
  children_ = DeckChildren::make(viewer, options.parts,
                                 DeckPartContext{model_host_, edit_group_, side_widths_, &window, this});
  if (!viewer) {
    const auto osc = [] {
      const auto lamp = midi_ui::osc_lamp_state();
      return monitor::status_lamps::OscState{lamp.on != 0, lamp.flash};
    };
    children_->status_lamps = new monitor::status_lamps::StatusLamps(
        *model_host_, osc, [weak = windows_](ov_schema::ParamId param) { reveal_control(weak.lock(), param); }, this);
    children_->engine_readouts = new monitor::info_strip::EngineReadouts(*model_host_, this);
  }
  if (auto* review = export_review())
    subscriptions_.push_back(review->observe([this] { redraw(); }));
  build_sheets();
  if (viewer) {
    children_->mode_hint->show_text(QStringLiteral("PICTURE ONLY · ESC RETURNS TO THE DECK"));
  } else {
    layout_ = std::make_unique<DeckLayout>(*this, *children_, std::move(options.on_drop));
    picture_ = &layout_->picture();
  }
  if (viewer) build_viewer();
  render();
}

Deck::~Deck() {
  // The handlers first: nothing may reach a deck being taken apart.
  idle_blink_first_.cancel();
  idle_blink_.cancel();
  if (idle_) idle_->glitch_task.cancel();
  subscriptions_.clear();
  command_listeners_.clear();
  palette_.reset();
  // These hold subscriptions to the model host, which may go with the
  // deck's members before the children.
  delete children_->status_lamps.data();
  delete children_->engine_readouts.data();
  // The save-look question goes with its deck; its owner widget, a child,
  // gives the modal slot back as it goes.
  if (save_look_ && save_look_->cancel) std::exchange(save_look_->cancel, {})();
}

std::function<DeckView*(bool, const std::shared_ptr<ApplicationWindows>&, ShellWindow&)> Deck::factory(
    std::shared_ptr<mh::ModelHost> model_host, DeckOptions options) {
  return [model_host, options](bool viewer, const std::shared_ptr<ApplicationWindows>& windows, ShellWindow& window) {
    return new Deck(viewer, windows, model_host, window, options);
  };
}

std::function<DeckView*(bool, const std::shared_ptr<ApplicationWindows>&, ShellWindow&)> Deck::factory(
    std::shared_ptr<mh::ModelHost> model_host, DropHandler on_drop) {
  DeckOptions options;
  options.on_drop = std::move(on_drop);
  return factory(std::move(model_host), std::move(options));
}

bool Deck::command_palette_open() const { return palette_ && palette_->is_open(); }

// The panel window shows the same drawer as the main deck.
std::shared_ptr<ModulationPanel> Deck::modulation_drawer() const {
  if (viewer_) return nullptr;
  if (children_->drawer_panel) return children_->drawer_panel;
  return stubs::stub_drawer();
}

void Deck::dispatch(ov_model::Intent intent) {
  // A view's intent waits for no dialog: under a modal one it is dropped.
  if (model_host_->modal_up()) return;
  model_host_->dispatch_system(std::move(intent));
}

bool Deck::blocked() const { return window_ && model_host_->blocks(window_); }

void Deck::set_error_text(std::optional<std::string> text) {
  error_text_ = std::move(text);
  redraw();
}

// A dialog of something else takes the focus with it and ends the pointer's
// gestures; when it goes, the focus comes back where it was.
void Deck::modal_changed() {
  if (model_host_->modal_up()) {
    if (!blocked()) return redraw();
    QWidget* focused = window_ ? window_->focusWidget() : nullptr;
    focus_before_modal_ = focused;
    setFocus(Qt::OtherFocusReason);
    preview_menu_at_.reset();
    pan_anchor_.reset();
    return redraw();
  }
  if (QWidget* previous = std::exchange(focus_before_modal_, nullptr)) previous->setFocus(Qt::OtherFocusReason);
  redraw();
}

// Focus never stays nowhere in a deck window.
void Deck::focus_lost() {
  ov_ui::defer([self = QPointer<Deck>(this)] {
    // The window as the deck's ancestor: while it is being destroyed it is a
    // ShellWindow no more, and `window_` may not be read.
    if (!self) return;
    const QWidget* window = self->window();
    if (window == self.data() || window->focusWidget() != nullptr) return;
    self->setFocus(Qt::OtherFocusReason);
  });
}

bool Deck::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_object_) {
    const auto* window = static_cast<const QWidget*>(watched);
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::WindowStateChange:
        visibility_changed(window->isVisible() && !window->isMinimized());
        break;
      case QEvent::WindowActivate:
        if (!std::exchange(first_activation_seen_, true)) {
          // The toolkit gives a window that opens the first control of its
          // own chain; nobody chose it, and Tab then starts from there. The
          // deck holds the keys until a person moves them.
          QTimer::singleShot(0, this, [self = QPointer<Deck>(this)] {
            if (self && !self->model_host_->modal_up()) self->setFocus(Qt::OtherFocusReason);
          });
        }
        break;
      default:
        break;
    }
  }
  return DeckView::eventFilter(watched, event);
}

void Deck::visibility_changed(bool visible) {
  if (visible == was_visible_) return;
  was_visible_ = visible;
  const auto holder = viewer_ ? mh::PreviewWindow::PictureOnly : mh::PreviewWindow::Main;
  if (model_host_->preview_window() != holder) return;
  if (model_host_->shut_down()) return deck_detail::report("preview visibility", "model host is shut down");
  if (auto shown = model_host_->model().host->set_preview_visible(visible); !shown)
    deck_detail::report("preview visibility", shown.error().message);
}

void Deck::recording_event(const RecordingDeckEvent& event) {
  namespace services = ov_model::intent::services;
  switch (event.kind) {
    case RecordingDeckEvent::Kind::Cancel:
      model_host_->dispatch_system(ov_model::intent::Services{services::CancelExport{}});
      break;
    case RecordingDeckEvent::Kind::Done:
      model_host_->dispatch_system(ov_model::intent::Services{services::DismissExportNotice{}});
      break;
    case RecordingDeckEvent::Kind::ShowInFolder:
      if (model_host_->shut_down()) break;
      if (auto shown = model_host_->model().host->reveal_recording(event.path); !shown)
        deck_detail::report("show in folder", shown.error().message);
      break;
  }
}

}  // namespace ov_views::shell
