// The engine host as the application model uses it. Every operation is
// called on the UI thread and returns its answer or a HostError.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ov_core/result.h"
#include "ov_host/core.h"
#include "ov_host/host_error.h"
#include "ov_host/records.h"

namespace ov_host {

template <class T>
using HostResult = ov_core::Result<T, HostError>;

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

// One optional PNG image per rendered value set.
using RenderedImages = std::vector<std::optional<std::vector<std::uint8_t>>>;
using RenderedImagesDone = std::function<void(HostResult<RenderedImages>)>;

class Host {
 public:
  virtual ~Host() = default;

  // Loaded media and the movie transport.
  virtual HostResult<MediaInfo> load_media(const std::filesystem::path& path) = 0;
  virtual HostResult<MediaInfo> media_info() = 0;
  virtual HostResult<void> play() = 0;
  virtual HostResult<void> pause() = 0;
  virtual HostResult<void> seek(double seconds) = 0;
  virtual HostResult<void> step_frames(std::int32_t count) = 0;
  // None when no movie is loaded.
  virtual HostResult<std::optional<TransportState>> transport_state() = 0;

  // Source B and the song.
  virtual HostResult<void> load_source_b(const std::filesystem::path& path) = 0;
  virtual HostResult<void> clear_source_b() = 0;
  virtual HostResult<void> load_audio_file(const std::filesystem::path& path) = 0;
  virtual HostResult<void> set_song_placement(const SongPlacement& placement) = 0;
  virtual HostResult<void> set_audio_file_playing(bool playing) = 0;
  virtual HostResult<void> restart_audio_file() = 0;
  virtual HostResult<void> seek_audio_file(double seconds) = 0;

  // The preview view.
  virtual HostResult<ZoomState> set_zoom(double zoom, double x, double y) = 0;
  virtual HostResult<ZoomState> zoom_by(double factor, double x, double y) = 0;
  virtual HostResult<ZoomState> pan_by(double dx, double dy) = 0;
  virtual HostResult<ZoomState> zoom_state() = 0;
  virtual HostResult<void> set_shows_original(bool on) = 0;
  virtual HostResult<void> show_idle(const IdleCard& card) = 0;
  virtual HostResult<void> export_still(const std::filesystem::path& path, bool overwrite) = 0;
  // Renders `sets` (709 values each) of the current frame in the background
  // and calls `done` with one image per set.
  virtual HostResult<void> render_current_frame(std::span<const Values> sets, std::uint32_t width,
                                                std::uint32_t height, RenderedImagesDone done) = 0;

  // Parameter banks.
  virtual HostResult<void> set_parameter_values(const Values& values) = 0;          // the preview
  virtual HostResult<void> set_program_parameter_values(const Values& values) = 0;  // the outputs
  // None hides the compare side.
  virtual HostResult<void> set_compare_parameter_values(const Values* values) = 0;
  // −1 turns the wipe between preview and compare off; 0 … 1 places it.
  virtual HostResult<void> set_wipe_position(double position) = 0;
  virtual HostResult<void> set_global_modulation_values(const Values& values) = 0;
  virtual HostResult<void> invalidate_preview() = 0;
  virtual HostResult<void> clear_audition_history() = 0;
  virtual HostResult<void> reset_feedback() = 0;
  // Seconds of the effect clock the modulators run on.
  virtual HostResult<double> clock_seconds() = 0;

  // Live inputs; slot 0 is the main picture, 1 Source B.
  virtual HostResult<void> start_live_discovery() = 0;
  virtual HostResult<std::vector<LiveSource>> live_sources(LiveKind kind) = 0;
  // Whether screens and windows may be captured; cannot fail.
  virtual bool screen_capture_access() = 0;
  // The answer arrives later as a ScreenSourcesEvent.
  virtual HostResult<void> fetch_screen_sources() = 0;
  virtual HostResult<void> start_live(std::uint32_t slot, const LiveSource& source) = 0;
  virtual HostResult<void> stop_live(std::uint32_t slot) = 0;
  virtual HostResult<void> set_live_orientation(bool flip, bool mirror) = 0;
  virtual HostResult<LiveState> live_state() = 0;

  // Outputs and live recording.
  virtual HostResult<OutputState> output_state() = 0;
  virtual HostResult<void> configure_output(const OutputConfig& config) = 0;
  virtual HostResult<void> set_output_height(std::uint32_t height) = 0;
  virtual HostResult<void> identify_display() = 0;
  // None when this build has no virtual camera.
  virtual CameraInstaller* camera_installer() = 0;
  virtual HostResult<RecordingState> recording_state() = 0;
  // The file name the next live recording gets.
  virtual HostResult<std::string> recording_filename() = 0;
  virtual HostResult<void> start_recording(const std::filesystem::path& path) = 0;
  virtual HostResult<void> stop_recording() = 0;
  virtual HostResult<void> reveal_recording(const std::filesystem::path& path) = 0;

  // Sound analysis.
  // None selects the system's default input.
  virtual HostResult<void> set_audio_device(const std::optional<std::string>& uid) = 0;
  virtual HostResult<void> set_audio_source(AudioSource source) = 0;
  virtual HostResult<void> set_midi_clock(bool running, double bpm, double beat) = 0;
  virtual HostResult<void> configure_audio_analysis(double hit_sensitivity, double hit_gap, bool hits_gated,
                                                    bool wanted, const Values& values) = 0;
  virtual HostResult<AudioState> audio_state() = 0;
};

}  // namespace ov_host
