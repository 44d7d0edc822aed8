// The engine host as the application uses it. Every operation is called on
// the UI thread and returns its answer or a HostError, unless it says it
// cannot fail.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ov_core/result.h"
#include "ov_host/core.h"
#include "ov_host/evaluate.h"
#include "ov_host/export.h"
#include "ov_host/host_error.h"
#include "ov_host/host_event.h"
#include "ov_host/platform_surface.h"
#include "ov_host/records.h"
#include "ov_host/updater.h"

namespace ov_host {

using core::Values;

// The virtual camera extension's installation; its state changes later and is
// read again.
class CameraInstaller {
 public:
  virtual ~CameraInstaller() = default;
  virtual HostResult<CameraInstallState> state() = 0;
  virtual HostResult<void> install() = 0;
  virtual HostResult<void> remove() = 0;
};

// Pictures the preview presented, for hosts that can hand them over.
class PresentedRasterSource {
 public:
  virtual ~PresentedRasterSource() = default;
  virtual std::optional<ChannelRaster> latest() = 0;
};

// One optional PNG image per rendered value set, delivered once.
using RenderedImages = std::vector<std::optional<std::vector<std::uint8_t>>>;
using RenderedImagesDone = std::function<void(HostResult<RenderedImages>)>;
using ThumbnailSourcePicked = std::function<void(HostResult<bool>)>;

class Host {
 public:
  virtual ~Host() = default;

  // ---- Preview services and events ----

  // None on hosts that cannot hand presented pictures over; cannot fail.
  virtual std::shared_ptr<PresentedRasterSource> presented_raster() = 0;
  // The file name the next live recording gets.
  virtual HostResult<std::string> recording_filename() = 0;
  virtual HostResult<std::string> computer_name() = 0;
  // Shows the file in the file browser.
  virtual HostResult<void> reveal_recording(const std::filesystem::path& path) = 0;
  // Never none on the engine's host; cannot fail.
  virtual CameraInstaller* camera_installer() = 0;
  // Whether screens and windows may be captured; cannot fail.
  virtual bool screen_capture_access() = 0;
  // Engine events go to the sender from now on; none stops them.
  virtual HostResult<void> set_event_sender(std::optional<HostEventSender> sender) = 0;
  // The test hooks' events (refused where the hooks are not built in).
  virtual HostResult<void> set_qa_event_sender(std::optional<HostEventSender> sender) = 0;

  // ---- Media and transport ----

  virtual HostResult<MediaInfo> load_media(const std::filesystem::path& path) = 0;
  virtual HostResult<MediaInfo> media_info() = 0;
  virtual HostResult<void> play() = 0;
  virtual HostResult<void> pause() = 0;
  virtual HostResult<void> seek(double seconds) = 0;
  virtual HostResult<void> step_frames(std::int32_t count) = 0;  // negative steps back
  virtual HostResult<ChannelRaster> channel_raster(std::uint32_t channel, std::string_view name) = 0;
  // None when no movie is loaded.
  virtual HostResult<std::optional<TransportState>> transport_state() = 0;
  virtual HostResult<void> validate_export_source(const std::filesystem::path& path) = 0;
  // With a source, that movie is exported in place of the preview's media.
  virtual HostResult<std::unique_ptr<ExportSession>> prepare_export(const std::optional<ExportSource>& source,
                                                                    const ExportRequest& request,
                                                                    std::shared_ptr<ExportEvaluate> evaluate,
                                                                    Sender<ExportEvent> events) = 0;

  // ---- Parameter banks and the preview's state ----

  virtual HostResult<void> set_parameter_values(const Values& values) = 0;          // the preview
  virtual HostResult<void> set_program_parameter_values(const Values& values) = 0;  // the outputs
  // None hides the compare side.
  virtual HostResult<void> set_compare_parameter_values(const Values* values) = 0;
  // −1 turns the wipe between preview and compare off; 0 … 1 places it.
  virtual HostResult<void> set_wipe_position(double position) = 0;
  virtual HostResult<void> set_global_modulation_values(const Values& values) = 0;
  virtual HostResult<void> reset_feedback() = 0;
  virtual HostResult<void> clear_audition_history() = 0;
  // Seconds of the effect clock the modulators run on.
  virtual HostResult<double> clock_seconds() = 0;
  // A software device compiles each kernel as a picture first needs it:
  // what waits for a picture can tell a start still at work from one that
  // stopped.
  virtual HostResult<KernelBuilds> kernel_builds() = 0;

  // ---- Session media, Source B and the song ----

  virtual HostResult<void> validate_session_asset(const std::filesystem::path& path, bool audio) = 0;
  virtual HostResult<void> clear_media() = 0;
  virtual HostResult<void> load_source_b(const std::filesystem::path& path) = 0;
  virtual HostResult<void> clear_source_b() = 0;
  virtual HostResult<void> load_audio_file(const std::filesystem::path& path) = 0;
  virtual HostResult<void> set_audio_source(AudioSource source) = 0;
  virtual HostResult<void> set_audio_file_playing(bool playing) = 0;
  virtual HostResult<void> set_song_placement(const SongPlacement& placement) = 0;
  virtual HostResult<void> seek_audio_file(double seconds) = 0;

  // ---- Sound analysis ----

  virtual HostResult<AudioState> audio_state() = 0;
  virtual HostResult<std::vector<AudioDevice>> audio_devices() = 0;
  // None selects the system's default input.
  virtual HostResult<void> set_audio_device(const std::optional<std::string>& uid) = 0;
  virtual HostResult<void> configure_audio_analysis(double hit_sensitivity, double hit_gap, bool hits_gated,
                                                    bool wanted, const Values& values) = 0;
  // Of the song file, or else of the movie's sound.
  virtual HostResult<std::vector<double>> audio_waveform(bool song_file) = 0;
  virtual HostResult<std::vector<double>> perform_file_hits(double sensitivity, double minimum_gap) = 0;
  virtual HostResult<void> restart_audio_file() = 0;
  virtual HostResult<void> set_midi_clock(bool running, double bpm, double beat) = 0;

  // ---- Live inputs; slot 0 is the main picture, 1 Source B ----

  virtual HostResult<void> start_live_discovery() = 0;
  virtual HostResult<std::vector<LiveSource>> live_sources(LiveKind kind) = 0;
  // The answer arrives later as a ScreenSourcesEvent.
  virtual HostResult<void> fetch_screen_sources() = 0;
  virtual HostResult<void> start_live(std::uint32_t slot, const LiveSource& source) = 0;
  virtual HostResult<void> stop_live(std::uint32_t slot) = 0;
  virtual HostResult<void> set_live_orientation(bool flip, bool mirror) = 0;
  virtual HostResult<LiveState> live_state() = 0;

  // ---- Outputs and live recording ----

  virtual HostResult<std::vector<OutputCapability>> output_capabilities() = 0;
  virtual HostResult<std::vector<Screen>> screens() = 0;
  virtual HostResult<OutputState> output_state() = 0;
  virtual HostResult<void> configure_output(const OutputConfig& config) = 0;
  virtual HostResult<void> set_output_height(std::uint32_t height) = 0;
  virtual HostResult<void> set_background_rendering(bool on) = 0;
  virtual HostResult<void> identify_display() = 0;
  virtual HostResult<void> start_recording(const std::filesystem::path& path) = 0;
  virtual HostResult<void> stop_recording() = 0;
  virtual HostResult<RecordingState> recording_state() = 0;
  virtual HostResult<void> set_shows_original(bool on) = 0;

  // ---- Zoom, the evaluator and the preview view ----

  virtual HostResult<ZoomState> set_zoom(double zoom, double center_x, double center_y) = 0;
  // Keeps the picture point under the view point where it is.
  virtual HostResult<ZoomState> zoom_by(double factor, double x, double y) = 0;
  virtual HostResult<ZoomState> pan_by(double dx, double dy) = 0;
  virtual HostResult<ZoomState> zoom_state() = 0;
  // None removes the evaluator; the host keeps the one installed alive.
  virtual HostResult<void> set_evaluator(std::shared_ptr<Evaluate> evaluate) = 0;
  virtual HostResult<void> invalidate_preview() = 0;
  virtual HostResult<void> attach(const PlatformSurface& surface) = 0;
  virtual HostResult<void> move_to_window(const PlatformSurface& surface) = 0;
  virtual HostResult<void> detach() = 0;
  // The picture's frame in the sibling view's points, and its pixels a point.
  virtual HostResult<void> set_preview_frame(double x, double y, double width, double height, double scale) = 0;
  virtual HostResult<void> set_preview_visible(bool visible) = 0;
  // Test hooks.
  virtual HostResult<void> set_preview_size(double width, double height) = 0;
  virtual HostResult<void> set_freezes_clock(bool freezes) = 0;
  // sRGB components, 0 to 1.
  virtual HostResult<void> set_surround_color(double red, double green, double blue) = 0;
  virtual HostResult<void> begin_layout_drag() = 0;
  virtual HostResult<void> end_layout_drag() = 0;

  // ---- Stills, thumbnails, the idle card, statistics and feedback ----

  virtual HostResult<ExportedStill> export_still(const std::filesystem::path& path, bool overwrite) = 0;
  // Renders `sets` (709 values each) over the thumbnail source in the
  // background and calls `done` with one image per set.
  virtual HostResult<void> render_thumbnails(std::span<const Values> sets, std::uint32_t width,
                                             std::uint32_t height, RenderedImagesDone done) = 0;
  // The same over the current frame.
  virtual HostResult<void> render_current_frame(std::span<const Values> sets, std::uint32_t width,
                                                std::uint32_t height, RenderedImagesDone done) = 0;
  virtual HostResult<void> set_thumbnail_source_png(std::span<const std::uint8_t> png) = 0;
  virtual HostResult<void> show_idle(const IdleCard& card) = 0;
  virtual HostResult<void> use_current_thumbnail_frame() = 0;
  // Picks a telling frame of the movie as the thumbnail source; `done` says
  // whether one was found.
  virtual HostResult<void> pick_thumbnail_source(ThumbnailSourcePicked done) = 0;
  // Test hooks.
  virtual HostResult<std::vector<std::uint8_t>> capture_presented_frame() = 0;
  virtual HostResult<std::string> stats_json() = 0;
  virtual HostResult<std::uint64_t> stats_start() = 0;
  // Mono samples at 48,000 a second.
  virtual HostResult<void> play_pcm(std::span<const float> samples) = 0;
  virtual HostResult<void> haptic(std::uint8_t pattern) = 0;

  // ---- Application updates (the Setup window has its own updater) ----

  // Cannot fail.
  virtual UpdaterStatus updater_status() = 0;
  virtual HostResult<void> updater_check() = 0;
  virtual HostResult<void> updater_download_and_install() = 0;
  virtual HostResult<void> updater_set_automatic_checks(bool automatic) = 0;
  virtual HostResult<void> updater_set_beta_channel(bool beta) = 0;
};

}  // namespace ov_host
