// The model host: the one owner of the application model for the life of the
// windowed application. Views, menus, knobs and the remote bridges reach the
// model only through it, on the UI thread: intents go in through the two
// dispatch paths, one change event per changed aspect comes out (delivered
// after the update that dispatched), and the host drives the model in time
// with its tasks. After shut-down every entry point returns at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ov_core/result.h"
#include "ov_host/clock.h"
#include "ov_host/host.h"
#include "ov_prefs/prefs.h"
#include "ov_ui/tasks.h"
#include "ov_ui/update.h"
#include "ov_views/model_host/model_event.h"

class QWidget;

namespace ov_model {
struct Intent;
namespace model {
class Model;
}
}  // namespace ov_model
namespace ov_feedback {
class Feedback;
}
namespace ov_thermal {
class ThermalSource;
}
namespace ov_ui::deck {
struct KnobEvent;
}

namespace ov_views::model_host {

using ov_host::HostResult;

struct HostEventBell;

// The engine-event channel, made before the host exists.
struct HostEvents {
  ov_host::HostEventSender sender;
  ov_host::HostEventReceiver receiver;
  std::shared_ptr<HostEventBell> bell;  // wakes the host-event task
};

struct Options {
  // None reads the kernel's thermal zones.
  std::shared_ptr<ov_thermal::ThermalSource> thermal;
};

inline constexpr std::uint8_t kNoSound = 255;

class ModelHost {
 public:
  using Model = ov_model::model::Model;

  // Makes the channel and registers its sender with the engine host (and the
  // test hooks' sender when asked); a refused test sender takes the first
  // registration back.
  static ov_core::Result<HostEvents, ov_host::HostError> connect(ov_host::Host& host, bool with_test_events);
  // Fails with the preference's error text when soundEnabled cannot be read;
  // everything handed in is then released.
  static ov_core::Result<std::unique_ptr<ModelHost>, std::string> create(
      std::unique_ptr<Model> model, std::shared_ptr<ov_host::Host> host,
      std::shared_ptr<const ov_host::core::Core> core, std::shared_ptr<ov_prefs::Prefs> prefs,
      std::shared_ptr<const ov_host::Clock> clock, HostEvents events, Options options = {});
  // Shuts down first.
  ~ModelHost();
  ModelHost(const ModelHost&) = delete;
  ModelHost& operator=(const ModelHost&) = delete;

  // ---- Intents ----

  // A local caller's intent. Dropped after shut-down (the empty set).
  Changes dispatch_system(ov_model::Intent intent);
  // A bridge's intent: refused after shut-down and, while a modal dialog is
  // up, unless it is one of the few that cannot disturb the dialog.
  ov_core::Result<Changes, ExternalDispatchError> dispatch_external(ov_model::Intent intent);

  // Events reach the handler after the update that emitted them, until the
  // subscription is dropped.
  ov_ui::Subscription subscribe(std::function<void(const ModelEvent&)> handler);

  // ---- What views read ----

  const Model& model() const { return *model_; }
  const ov_host::core::Core& core() const { return *core_; }
  const ov_host::Clock& clock() const { return *clock_; }
  const std::shared_ptr<ov_prefs::Prefs>& prefs() const { return prefs_; }
  bool sound_enabled() const;
  bool shut_down() const { return shut_down_; }
  bool modal_up() const { return modal_ != nullptr; }
  const ModalKind& modal_kind() const { return modal_kind_; }
  // The modal dialog's window; null when none is up or it is gone.
  QWidget* modal_window() const;
  // Whether a view in `window` must treat its window as blocked.
  bool blocks(const QWidget* window) const;
  PreviewWindow preview_window() const { return preview_window_; }
  const ov_host::UpdateCheck& update_check() const { return update_check_; }
  const std::optional<MovieExportPresentation>& export_presentation() const { return export_presentation_; }
  const std::optional<SongScrubToken>& song_scrub() const { return song_scrub_; }

  // ---- The modal slot and the song scrub ----

  // Takes the empty slot; a rename only while the model still has that
  // session look.
  bool claim_modal(QWidget* window, ModalKind kind);
  // The export review's claim, numbered.
  std::optional<MovieExportPresentation> claim_export_review(QWidget* window);
  // Forgets the pending presentation while it is still `presentation`.
  void clear_export_presentation(const MovieExportPresentation& presentation);
  // Only the holder's window releases.
  void release_modal(const QWidget* window);
  std::optional<SongScrubToken> begin_song_scrub(QWidget* window);

  // ---- Preferences views store through the host ----

  // Inverts soundEnabled; the feedback follows once it is stored. False
  // while a modal dialog is up or after shut-down.
  ov_core::Result<bool, ov_prefs::PrefError> toggle_sound();
  ov_core::Result<void, ov_prefs::PrefError> store_preference(ov_prefs::Key key, ov_prefs::PrefValue value);

  // ---- Application events ----

  void window_closed(const QWidget* window);
  // Once; later calls return at once. Waits for nothing: the engine winds
  // cancelled work down on its own threads.
  void shutdown();

  // ---- Services ----

  void knob(ov_schema::ParamId param, ov_ui::deck::KnobEvent event);
  // A haptic pattern and a sound (kNoSound for none).
  void play_feedback(std::uint8_t haptic, std::uint8_t sound);
  // Keys pass 2; toggles and buttons the value they report (0, 1; 3 is 1);
  // mode switches and selectors 4 or more, a step.
  void play_control_feedback(std::uint8_t control_sound);
  void recording_feedback(RecordingAction action);
  // True when `name` is the stored finish; false while a modal dialog is up.
  ov_core::Result<bool, ov_prefs::PrefError> set_finish(std::string_view name);
  HostResult<void> attach_preview(bool picture_only, const ov_host::PlatformSurface& view);
  // Takes the preview out of its window: attached nowhere, its frame
  // forgotten. Nothing to do while it is attached nowhere.
  HostResult<void> detach_preview();
  HostResult<void> update_preview_surround(bool picture_only);
  // The deck's layout of the picture; pushed only when it changed.
  HostResult<void> set_preview_frame(const PreviewFrame& frame);
  HostResult<void> render_thumbnails(std::span<const ov_host::Values> sets, std::uint32_t width,
                                     std::uint32_t height, ov_host::RenderedImagesDone done);
  HostResult<void> render_current_frame(std::span<const ov_host::Values> sets, std::uint32_t width,
                                        std::uint32_t height, ov_host::RenderedImagesDone done);
  HostResult<void> pick_thumbnail_source(ov_host::ThumbnailSourcePicked done);
  void updater_set_beta_updates(bool enabled);

 private:
  struct QtLinks;

  ModelHost(std::unique_ptr<Model> model, std::shared_ptr<ov_host::Host> host,
            std::shared_ptr<const ov_host::core::Core> core, std::shared_ptr<ov_prefs::Prefs> prefs,
            std::shared_ptr<const ov_host::Clock> clock, std::shared_ptr<ov_thermal::ThermalSource> thermal,
            bool sound_on);

  void publish(ModelEvent event);
  void publish_changes(Changes changes);
  bool thermal_elevated();
  bool has_service_work() const;
  void sync_perform_ticks();
  void sync_service_ticks();
  void start_host_events(HostEvents events);
  void take_host_events();
  void host_event(ov_host::HostEvent event);
  void poll();
  void perform_tick();
  void service_tick();
  void take_modal(QWidget* window, ModalKind kind);
  void refresh_sound();
  void play_tick();
  HostResult<void> shut_down_error() const;

  std::unique_ptr<Model> model_;
  std::unique_ptr<ov_feedback::Feedback> feedback_;
  std::shared_ptr<ov_host::Host> host_;
  std::shared_ptr<const ov_host::core::Core> core_;
  std::shared_ptr<ov_prefs::Prefs> prefs_;
  std::shared_ptr<const ov_host::Clock> clock_;
  std::shared_ptr<ov_thermal::ThermalSource> thermal_;

  std::optional<ov_host::HostEventReceiver> host_events_;
  std::shared_ptr<HostEventBell> bell_;
  ov_ui::Task host_poll_task_;
  std::optional<ov_ui::Task> perform_tick_task_;
  std::optional<ov_ui::Task> service_tick_task_;

  ov_host::UpdateCheck update_check_;
  const QWidget* modal_ = nullptr;  // identity; QtLinks watches the window
  ModalKind modal_kind_;
  std::optional<MovieExportPresentation> export_presentation_;
  std::uint64_t presentation_counter_ = 0;
  std::optional<SongScrubToken> song_scrub_;
  std::uint64_t scrub_counter_ = 0;
  std::optional<PreviewFrame> preview_frame_;
  std::optional<Rgb> surround_;
  std::optional<double> last_tick_;
  bool shut_down_ = false;
  PreviewWindow preview_window_ = PreviewWindow::None;

  ov_ui::EventEmitter<ModelEvent> emitter_;
  std::unique_ptr<QtLinks> qt_;
};

}  // namespace ov_views::model_host
