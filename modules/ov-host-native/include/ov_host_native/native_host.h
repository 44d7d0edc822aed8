// The application's host over the engine's C interface: one engine host
// handle and its media facade, owned for the whole run and used on the UI
// thread only. Every operation is one engine call whose failed status becomes
// a HostError carrying the engine's message.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "ov_host/host.h"
#include "ov_host_native/host_api.h"

namespace ov_host_native {

namespace detail {
// Declared without its body because completion.h includes this header, and including it back would
// make a cycle. The bare name is enough here for the friend declaration and the list of owning
// pointers; code that deletes or calls a completion must include completion.h.
struct Completion;
}

using ov_host::ExportedStill;
using ov_host::HostResult;

// One object answers both interfaces, so the camera installer shares the host's engine table and
// its lifetime. The engine is given raw addresses inside the sender contexts this object owns, so
// a listener or subscription has to end before its context is freed. Keep that order in mind when
// adding a member that the engine can call into.
class NativeHost final : public ov_host::Host, public ov_host::CameraInstaller {
 public:
  // Only on the main thread, which every engine host call requires.
  static HostResult<std::unique_ptr<NativeHost>> create(bool test_hooks, const HostApi& api = HostApi::native());
  // Defined out of line, because destroying completions_ deletes Completion objects and their type
  // is incomplete in this header.
  ~NativeHost() override;
  // A copy would hold the same engine handles as the first host, leaving two owners for each.
  // Deleting the copy also leaves the class without an implicit move, so a host's address stays
  // fixed; Completion relies on that, as it keeps a plain pointer to its host.
  NativeHost(const NativeHost&) = delete;
  NativeHost& operator=(const NativeHost&) = delete;

  // ---- The preview, the banks, the zoom, the evaluator, test hooks, updates ----
  std::shared_ptr<ov_host::PresentedRasterSource> presented_raster() override;
  ov_host::CameraInstaller* camera_installer() override;
  HostResult<void> set_parameter_values(const ov_host::Values& values) override;
  HostResult<void> set_program_parameter_values(const ov_host::Values& values) override;
  HostResult<void> set_compare_parameter_values(const ov_host::Values* values) override;
  HostResult<void> set_wipe_position(double position) override;
  HostResult<void> set_global_modulation_values(const ov_host::Values& values) override;
  HostResult<void> reset_feedback() override;
  HostResult<double> clock_seconds() override;
  HostResult<ov_host::KernelBuilds> kernel_builds() override;
  // The three calls that change the zoom answer with a ZoomState, so a caller need not follow them
  // with zoom_state().
  HostResult<ov_host::ZoomState> set_zoom(double zoom, double center_x, double center_y) override;
  HostResult<ov_host::ZoomState> zoom_by(double factor, double x, double y) override;
  HostResult<ov_host::ZoomState> pan_by(double dx, double dy) override;
  HostResult<ov_host::ZoomState> zoom_state() override;
  HostResult<void> set_evaluator(std::shared_ptr<ov_host::Evaluate> evaluate) override;
  HostResult<void> invalidate_preview() override;
  HostResult<void> attach(const ov_host::PlatformSurface& surface) override;
  HostResult<void> move_to_window(const ov_host::PlatformSurface& surface) override;
  HostResult<void> detach() override;
  HostResult<void> set_preview_frame(double x, double y, double width, double height, double scale) override;
  HostResult<void> set_preview_visible(bool visible) override;
  HostResult<void> set_preview_size(double width, double height) override;
  HostResult<void> set_freezes_clock(bool freezes) override;
  HostResult<void> set_surround_color(double red, double green, double blue) override;
  HostResult<void> begin_layout_drag() override;
  HostResult<void> end_layout_drag() override;
  HostResult<std::vector<std::uint8_t>> capture_presented_frame() override;
  HostResult<std::string> stats_json() override;
  HostResult<std::uint64_t> stats_start() override;
  // Comes back bare, with no way to report an error, unlike the updater calls below it.
  ov_host::UpdaterStatus updater_status() override;
  HostResult<void> updater_check() override;
  HostResult<void> updater_download_and_install() override;
  HostResult<void> updater_set_automatic_checks(bool automatic) override;
  HostResult<void> updater_set_beta_channel(bool beta) override;

  // ---- Media, Source B, the song, the media facade, thumbnails, exports, feedback ----
  HostResult<std::string> recording_filename() override;
  HostResult<std::string> computer_name() override;
  HostResult<void> reveal_recording(const std::filesystem::path& path) override;
  // A plain bool has no room for an error, so a caller cannot tell a refusal from a failure to
  // ask.
  bool screen_capture_access() override;
  // A sender installs or replaces the event flow and nullopt ends it. If installing fails part of
  // the way, what was registered is undone and the earlier sender stays in place.
  HostResult<void> set_event_sender(std::optional<ov_host::HostEventSender> sender) override;
  // Keeps its listeners apart from those of set_event_sender, so setting or clearing one sender
  // leaves the other's registrations alone.
  HostResult<void> set_qa_event_sender(std::optional<ov_host::HostEventSender> sender) override;
  HostResult<ov_host::MediaInfo> load_media(const std::filesystem::path& path) override;
  HostResult<ov_host::MediaInfo> media_info() override;
  HostResult<void> play() override;
  HostResult<void> pause() override;
  HostResult<void> seek(double seconds) override;
  HostResult<void> step_frames(std::int32_t count) override;
  HostResult<ov_host::ChannelRaster> channel_raster(std::uint32_t channel, std::string_view name) override;
  // Has three outcomes: an error, a success that holds no state, and a success with a state. A
  // caller must test both layers before reading it.
  HostResult<std::optional<ov_host::TransportState>> transport_state() override;
  HostResult<void> validate_export_source(const std::filesystem::path& path) override;
  // The session belongs to the caller once returned. The source may be absent, while the request
  // is a required reference.
  HostResult<std::unique_ptr<ov_host::ExportSession>> prepare_export(
      const std::optional<ov_host::ExportSource>& source, const ov_host::ExportRequest& request,
      std::shared_ptr<ov_host::ExportEvaluate> evaluate, ov_host::Sender<ov_host::ExportEvent> events) override;
  HostResult<void> clear_audition_history() override;
  HostResult<void> validate_session_asset(const std::filesystem::path& path, bool audio) override;
  HostResult<void> clear_media() override;
  HostResult<void> load_source_b(const std::filesystem::path& path) override;
  HostResult<void> clear_source_b() override;
  HostResult<void> load_audio_file(const std::filesystem::path& path) override;
  HostResult<void> set_audio_source(ov_host::AudioSource source) override;
  HostResult<void> set_audio_file_playing(bool playing) override;
  HostResult<void> set_song_placement(const ov_host::SongPlacement& placement) override;
  HostResult<void> seek_audio_file(double seconds) override;
  HostResult<ov_host::AudioState> audio_state() override;
  HostResult<std::vector<ov_host::AudioDevice>> audio_devices() override;
  HostResult<void> set_audio_device(const std::optional<std::string>& uid) override;
  HostResult<void> configure_audio_analysis(double hit_sensitivity, double hit_gap, bool hits_gated, bool wanted,
                                            const ov_host::Values& values) override;
  HostResult<std::vector<double>> audio_waveform(bool song_file) override;
  HostResult<std::vector<double>> perform_file_hits(double sensitivity, double minimum_gap) override;
  HostResult<void> restart_audio_file() override;
  HostResult<void> set_midi_clock(bool running, double bpm, double beat) override;
  HostResult<void> start_live_discovery() override;
  HostResult<std::vector<ov_host::LiveSource>> live_sources(ov_host::LiveKind kind) override;
  HostResult<void> fetch_screen_sources() override;
  HostResult<void> start_live(std::uint32_t slot, const ov_host::LiveSource& source) override;
  HostResult<void> stop_live(std::uint32_t slot) override;
  HostResult<void> set_live_orientation(bool flip, bool mirror) override;
  HostResult<ov_host::LiveState> live_state() override;
  HostResult<std::vector<ov_host::OutputCapability>> output_capabilities() override;
  HostResult<std::vector<ov_host::Screen>> screens() override;
  HostResult<ov_host::OutputState> output_state() override;
  HostResult<void> configure_output(const ov_host::OutputConfig& config) override;
  HostResult<void> set_output_height(std::uint32_t height) override;
  HostResult<void> set_background_rendering(bool on) override;
  HostResult<void> identify_display() override;
  HostResult<void> start_recording(const std::filesystem::path& path) override;
  HostResult<void> stop_recording() override;
  HostResult<ov_host::RecordingState> recording_state() override;
  HostResult<void> set_shows_original(bool on) override;
  HostResult<ExportedStill> export_still(const std::filesystem::path& path, bool overwrite) override;
  HostResult<void> render_thumbnails(std::span<const ov_host::Values> sets, std::uint32_t width, std::uint32_t height,
                                     ov_host::RenderedImagesDone done) override;
  HostResult<void> render_current_frame(std::span<const ov_host::Values> sets, std::uint32_t width,
                                        std::uint32_t height, ov_host::RenderedImagesDone done) override;
  HostResult<void> set_thumbnail_source_png(std::span<const std::uint8_t> png) override;
  HostResult<void> show_idle(const ov_host::IdleCard& card) override;
  HostResult<void> use_current_thumbnail_frame() override;
  HostResult<void> pick_thumbnail_source(ov_host::ThumbnailSourcePicked done) override;
  HostResult<void> play_pcm(std::span<const float> samples) override;
  HostResult<void> haptic(std::uint8_t pattern) override;

  // The installer of the virtual camera.
  HostResult<ov_host::CameraInstallState> state() override;
  HostResult<void> install() override;
  HostResult<void> remove() override;

 private:
  // One sender whose address is the context of the engine callbacks
  // registered with it.
  struct SenderContext {
    // Held by value, and its address is what the engine gets as a void pointer. The callbacks cast
    // that pointer straight back to HostEventSender, so the type here and the cast in
    // host_events.cpp must change together.
    ov_host::HostEventSender sender;
  };
  // Destroying this struct cancels nothing, since it holds plain handles. It has to go through
  // release_listeners, or the engine would keep listeners whose context has been freed.
  struct Listeners {
    std::vector<ov_listener*> handles;  // in registration order
    // On the heap, so the address given to the engine stays the same while the struct is moved
    // into and out of an optional. One context serves all the handles above.
    std::unique_ptr<SenderContext> context;
  };
  // The facade's counterpart of Listeners, with one handle for its one context. It too ends by an
  // explicit call, made in replace_subscription, and not by its destructor.
  struct Subscription {
    // Null only until a subscription is made: set_event_sender treats a null handle as a failure
    // and does not store it.
    ov_media_subscription* handle = nullptr;
    std::unique_ptr<SenderContext> context;
  };

  // Private, so outside code obtains a host through create, which can answer with an error where a
  // constructor has no result to return.
  NativeHost(const HostApi& api, ov_host_handle* host, ov_media* media);

  // Callers wrap the engine call itself in this, so no other engine call comes between a failure
  // and the reading of its message.
  HostResult<void> check(ov_status status) const;
  HostResult<ov_host::ZoomState> changed_zoom(ov_status status);
  HostResult<void> place(const ov_host::PlatformSurface& surface,
                         ov_status (*call)(ov_host_handle*, ov_native_view, ov_native_view));
  // Reads an engine text and releases it.
  HostResult<std::string> taken_text(ov_string text) const;
  // The same, refusing text that is not UTF-8.
  HostResult<std::string> utf8_text(ov_string text) const;

  // A copy of the table passed to create, so the caller's table need not outlive the host, and
  // const, so no entry changes while callbacks are registered.
  const HostApi api_;
  // The handle that listeners are registered on. Being a raw pointer, it is ended by an explicit
  // engine call and not by member destruction.
  ov_host_handle* host_;
  // The facade handle that the subscription and the sound, live, output and recording calls use.
  ov_media* media_;
  // Filled while an event sender is installed; emptied by the teardown.
  std::optional<Subscription> subscription_;
  // Set together with subscription_ by set_event_sender: both hold a value or both are empty once
  // it has succeeded.
  std::optional<Listeners> listeners_;
  // Replaced by set_qa_event_sender, with a context of its own.
  std::optional<Listeners> qa_listeners_;
  // Contexts of listeners that failed to cancel, kept until the host goes.
  std::vector<std::unique_ptr<SenderContext>> contexts_;

  // ---- Events and completions ----
  struct Registration {
    // The engine function that adds one kind of listener. It answers null on failure, and the
    // reason is then read from the engine's last error.
    ov_listener* (*add)(ov_host_handle*, ov_listener_fn, void*);
    // Called back with the context first and the event record second, so it must be the decoder
    // that fits the records of the function above.
    ov_listener_fn fn;
  };
  // All or nothing: the result holds a handle for each registration in the span, or an error with
  // the earlier ones cancelled again.
  HostResult<Listeners> register_listeners(const ov_host::HostEventSender& sender,
                                           std::span<const Registration> registrations);
  // Takes the listeners by value, so a caller moves them in and gives up the context with them.
  HostResult<void> release_listeners(Listeners listeners);
  // Passing nullopt ends the current subscription without starting another.
  void replace_subscription(std::optional<Subscription> next);
  HostResult<void> render_frame_values(std::span<const ov_host::Values> sets, std::uint32_t width,
                                       std::uint32_t height, ov_host::RenderedImagesDone done, bool current_frame);
  // The host's end abandons what is still in flight.
  void abandon_completions();
  // Completion::take searches and erases from the private completions_ list.
  friend struct detail::Completion;
  // Thumbnail and representative-frame requests waiting for their one
  // completion; each leaves the list when it completes.
  std::vector<std::unique_ptr<detail::Completion>> completions_;
};

}  // namespace ov_host_native
