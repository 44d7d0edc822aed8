// The records the model keeps beside its banks: status texts, session and
// interface state, the host's reported source, output and service states,
// and what a dispatch observes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ov_host/host_error.h"
#include "ov_host/records.h"
#include "ov_host/render.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/bank.h"
#include "ov_model/model/export_presentation.h"
#include "ov_model/model/prefs.h"
#include "ov_model/model/render_queue.h"
#include "ov_model/model/render_snapshot.h"
#include "ov_model/recovery_writer/recovery_claim.h"
#include "ov_model/recovery_writer/recovery_writer.h"
#include "ov_model/session/session.h"

namespace ov_model::model {

struct SupportPaths {
  std::filesystem::path looks;     // the user looks folder
  std::filesystem::path recovery;  // the recovery file; empty for a run that keeps no copy of its work
};

struct ModelError {
  enum class Kind : std::uint8_t { NoBuiltInLooks, Host };
  Kind kind = Kind::NoBuiltInLooks;
  ov_host::HostError host;

  // "the engine has no built-in looks", or "host: " and the host's message.
  std::string text() const;
};

enum class Workspace : std::uint8_t { Live, Arrange };

// Two transient texts: a success message and the last failure.
struct Status {
  std::optional<std::string> status;
  std::optional<std::string> problem;
  // A look was chosen or a file opened, and its first picture is not on
  // screen yet.
  bool picture_on_its_way = false;
  // The message already told when the picture went on its way: one told
  // since is newer news than the wait, and is shown over it.
  std::optional<std::string> told_before_picture;

  bool operator==(const Status&) const = default;
};

// Session, persistence and interface state.
struct State {
  session::Session session;
  SupportPaths paths;
  std::unique_ptr<recovery_writer::RecoveryWriter> recovery;
  std::optional<recovery_writer::RecoveryClaim> recovery_claim;
  // Autosave bookkeeping.
  std::optional<double> autosave_at;
  double recovery_due_at = 0;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> recovery_in_flight;  // request id, change serial
  std::uint64_t change_serial = 0;
  bool session_dirty = false;
  bool autosave_suspended = false;
  // The performance moves the program by itself (an advance on a hit or a
  // beat, a glide, a trigger running out): no edit of the person's.
  bool program_moves_by_itself = false;
  bool recovery_pending = false;  // an earlier run's recovery file waits for the user
  // Why this run's work has no copy to recover, from the first failed copy
  // until one is written again: shown for as long as it holds.
  std::optional<std::string> autosave_problem;
  std::vector<std::string> recent_sessions;
  std::optional<std::filesystem::path> session_path;
  std::optional<std::string> saved_session_data;
  std::optional<std::filesystem::path> source_b_path;
  std::optional<std::filesystem::path> song;
  Bank global_values{};  // modulation kept across looks
  // The interface preferences cache: exactly the keys set_layout accepts.
  std::map<prefs::Key, prefs::PrefValue> layout;
  double split_position = 0.5;
  bool split_on = false;
  std::optional<Bank> compare_values;
  std::optional<std::string> compare_label;
  std::optional<ModulatorSlot> focus_modulator;
  std::set<ModulatorSlot> kept_global_modulators;
  std::set<ModulatorSlot> kept_look_modulators;
  bool global_scope = false;  // modulation edits address the Every Look bank
  bool midi_learning = false;
  bool glitch_hold = false;   // the glitch macro counts as 1 while set
  std::map<ParamId, double> trigger_releases;
  std::uint32_t pending_changes = 0;
};

// The host's states as the model last saw them.
struct SourceState {
  ov_host::OutputState output;
  std::optional<std::string> screen_capture_message;
  ov_host::LiveState live;
  ov_host::RecordingState recording;
  bool screen_sources_requested = false;
  bool reveal_finished_recording = false;
  // The last live recording of this run that was finished and saved whole.
  std::optional<std::string> saved_recording;
};

struct LiveSourcesState {
  std::vector<LiveSourcesReply> waiters;
  std::vector<ov_host::LiveSource> screen_sources;
  bool include_screen_sources = false;
};

struct ServiceState {
  bool export_running = false;
  double export_progress = 0;
  std::string recordings_folder;
  bool menu_bar_enabled = false;
  bool background_rendering = false;
  ov_host::CameraInstallState camera_install;
  bool thermal_pressure = false;
  // The foreground export and the render queue.
  std::unique_ptr<ov_host::ExportSession> export_session;
  std::optional<ov_host::Receiver<ov_host::ExportEvent>> export_events;
  ExportPresentation export_presentation;
  render_queue::RenderQueue render_queue;
};

// The monitor's readouts of processed frames, each absent until measured.
struct FrameTiming {
  std::optional<double> gpu_time;  // as last shown
  std::optional<double> smoothed;  // running average of the GPU time
  double shown_at = 0;
  std::optional<double> frame_rate;  // only at 5 frames per second or more
  double window_start = 0;
  std::uint64_t frames = 0;  // in the current measuring window
};

// What the sound analysis was last configured with.
struct AnalysisConfig {
  double hit_sensitivity = 1;
  double hit_gap = 0.15;
  bool hits_gated = true;
  bool wanted = false;
  // While a sound-driven modulator listens: a fingerprint of the values,
  // whose slot settings say what each modulator hears.
  std::uint64_t listened_values = 0;

  bool operator==(const AnalysisConfig&) const = default;
};

// The observable state a dispatch compares before and after an intent.
struct Observed {
  std::optional<std::uint64_t> current_pass;
  std::vector<std::string> recent_looks;
  std::optional<std::string> media_path;
  Status status;
  ov_host::MediaInfo media;
  std::optional<ov_host::TransportState> transport;
  std::uint64_t values_hash = 0;
  std::uint64_t moves_generation = 0;
  std::size_t look_index = 0;
  std::string look_file_id;  // empty while no look file is current
  ov_host::ZoomState zoom;
  bool can_undo = false;
  bool can_redo = false;
  bool pass_base_held = false;
  bool armed = false;
  PerformanceBypass bypass;
  bool look_changed = false;
  bool showing_original = false;
};

// The current look as agents and services see it.
struct LookSummary {
  std::string id;
  std::string name;
  bool is_user = false;
  bool changed = false;
};

}  // namespace ov_model::model
