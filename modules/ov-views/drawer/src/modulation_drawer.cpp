/*
 * Ties the modulation drawer to the model host: model events update the drawer's state, redraw()
 * refreshes the face and tells observers, and the panel window asks for the bar, content and
 * overlay widgets through the panel calls. The drawer must be owned by a shared pointer, since its
 * callbacks hold weak references and lock them on entry. A repeating timer notifies observers
 * while the state wants animation.
 */
#include "ov_views/shell/modulation/modulation_drawer.h"

#include "drawer_views.h"
#include "ov_views/shell/modulation/audio_in_strip.h"
#include "ov_views/shell/modulation/audio_strip.h"
#include "ov_model/model/model.h"
#include "ov_views/model_host/model_host.h"

namespace ov_views::shell::modulation {

namespace {

namespace event = model_host::event;

// The drawer's reads and writes go through the model host; nothing reaches
// the model after the host shut down, and no sound plays under a dialog.
class HostPort final : public DrawerPort {
 public:
  explicit HostPort(model_host::ModelHost& host) : host_(host) {}
  const Model& model() const override { return host_.model(); }
  void dispatch(ov_model::Intent intent) override {
    if (host_.shut_down()) return;
    host_.dispatch_system(std::move(intent));
  }
  void play_feedback(std::uint8_t control_sound) override {
    if (host_.shut_down() || host_.modal_up()) return;
    host_.play_control_feedback(control_sound);
  }

 private:
  // A plain reference, so the host must outlive the port; the drawer holds the host through a
  // shared pointer.
  model_host::ModelHost& host_;
};

}  // namespace

std::unique_ptr<DrawerPort> host_port(model_host::ModelHost& host) { return std::make_unique<HostPort>(host); }

// Construction and start() are separate steps because weak_from_this() gives nothing until a
// shared pointer owns the drawer.
std::shared_ptr<ModulationDrawer> ModulationDrawer::create(std::shared_ptr<model_host::ModelHost> host,
                                                           std::optional<ov_ui::deck::EditGroup> edit_group) {
  std::shared_ptr<ModulationDrawer> drawer(new ModulationDrawer(std::move(host), std::move(edit_group)));
  drawer->start();
  return drawer;
}

ModulationDrawer::ModulationDrawer(std::shared_ptr<model_host::ModelHost> host,
                                   std::optional<ov_ui::deck::EditGroup> edit_group)
    : host_(std::move(host)), edit_group_(std::move(edit_group)), port_(host_port(*host_)) {}

ModulationDrawer::~ModulationDrawer() {
  song_.drag_mode.reset();
  // The token is taken out before the release, so the same one cannot be released twice.
  if (auto token = std::exchange(song_.scrub_token, std::nullopt)) release_song_drag(*token);
  // The pieces the panel window placed come back without a parent; any
  // still placed go with their window.
  for (QWidget* piece : {static_cast<QWidget*>(content_.data()), static_cast<QWidget*>(bar_.data()),
                         static_cast<QWidget*>(overlay_.data())})
    if (piece != nullptr && piece->parentWidget() == nullptr) delete piece;
}

void ModulationDrawer::choose_audio_file(QWidget* window) {
  if (!path_prompt) return;
  const std::weak_ptr<ModulationDrawer> weak = weak_from_this();
  // The answer may come after the drawer has gone, or without a path; in both cases nothing is
  // loaded.
  path_prompt(window, [weak](std::optional<std::filesystem::path> path) {
    const auto self = weak.lock();
    if (!self || !path) return;
    audio::load_song(*self->port_, *path);
  });
}

void ModulationDrawer::start() {
  path_prompt = audio::file_dialog_prompt();
  // Made here, after the model host's own state: a focus request made before
  // the drawer existed is taken over now.
  state_ = std::make_shared<DrawerState>(*port_);
  const std::weak_ptr<ModulationDrawer> weak = weak_from_this();
  // A strong reference here would make a cycle, as the drawer owns the state that owns this
  // callback.
  state_->on_redraw = [weak] {
    if (const auto self = weak.lock()) self->redraw();
  };
  events_ = host_->subscribe([weak](const model_host::ModelEvent& e) {
    const auto self = weak.lock();
    if (!self) return;
    if (const auto* changed = std::get_if<event::Changed>(&e)) {
      if (!DrawerState::follows(changed->bit)) return;
      const auto& model = self->host_->model();
      // A song drag makes sense only while the panel shows and the source is a file, so losing
      // either ends it before the redraw.
      if (!model.is_panel_showing("modulation") || model.state.session.audio_source != "file")
        self->end_song_drag();
      self->state_->consume_focused_modulator();
      self->redraw();
    } else if (std::holds_alternative<event::ModalChanged>(e)) {
      // Acts when a dialog comes up, not when it goes away: a drag must not go on beneath it.
      if (!self->host_->modal_up()) return;
      self->release_song_drag();
      self->redraw();
    }
  });
}

QWidget* ModulationDrawer::face() {
  if (!face_) {
    face_ = new DrawerFace(weak_from_this());
    face_->render();
  }
  return face_;
}

QWidget* ModulationDrawer::panel_bar(QWidget*) {
  if (!bar_) bar_ = new DrawerBar;
  bar_->render(*this);
  return bar_;
}

QWidget* ModulationDrawer::panel_content() {
  // Done on each content request, so the timer starts or stops to match the state that is about to
  // be drawn.
  sync_animation();
  if (!content_) content_ = new DrawerContent;
  content_->render(*this);
  return content_;
}

QWidget* ModulationDrawer::panel_overlay(QWidget* window) {
  if (!state_->overlay()) {
    // The kit's overlays close with their elements.
    if (overlay_) overlay_->render(*this, window);
    return nullptr;
  }
  if (!overlay_) overlay_ = new DrawerOverlayView;
  return overlay_->render(*this, window) ? overlay_.data() : nullptr;
}

void ModulationDrawer::release_song_drag() { end_song_drag(); }

ov_ui::Subscription ModulationDrawer::observe(std::function<void()> changed) {
  return changed_.subscribe([changed = std::move(changed)] { changed(); });
}

void ModulationDrawer::finish_interactions() { state_->finish_interactions(); }

void ModulationDrawer::redraw() {
  if (face_) face_->render();
  changed_.send();
}

void ModulationDrawer::sync_animation() {
  if (!state_->wants_animation(song_.drag_mode.has_value())) {
    animation_.reset();
    return;
  }
  // A running timer is kept, or repeated content requests would restart its period before it could
  // fire.
  if (animation_) return;
  const std::weak_ptr<ModulationDrawer> weak = weak_from_this();
  animation_ = ov_ui::every(kAnimationPeriod, [weak] {
    const auto self = weak.lock();
    if (!self) return;
    // Nothing moves any more: the loop ends after this tick, once the
    // timer's own callback has returned.
    if (!self->state_->wants_animation(self->song_.drag_mode.has_value())) {
      ov_ui::defer([weak] {
        if (const auto drawer = weak.lock()) drawer->animation_.reset();
      });
      return;
    }
    // A tick goes to the observers alone; the face is rendered again by redraw(), not by the
    // animation.
    self->changed_.send();
  });
}

}  // namespace ov_views::shell::modulation
