// Test doubles of the host, the clock and the preference store.
#pragma once

#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ov_host/clock.h"
#include "ov_host/host.h"
#include "ov_model/model/prefs.h"

namespace ov_model::testing {

// Time stands still until a test moves it, which makes timeouts and intervals repeatable. It
// starts at 100, so after advance(2.5) now() gives 102.5.
class FakeClock : public ov_host::Clock {
 public:
  ~FakeClock() override;
  double now() const override { return time; }
  void advance(double seconds) { time += seconds; }
  double time = 100;
};

// Logs install and remove without touching `current`: a test that wants the state to follow an
// install sets `current` itself.
class FakeCameraInstaller : public ov_host::CameraInstaller {
 public:
  ~FakeCameraInstaller() override;
  ov_host::HostResult<ov_host::CameraInstallState> state() override { return current; }
  ov_host::HostResult<void> install() override {
    calls.push_back("install");
    return {};
  }
  ov_host::HostResult<void> remove() override {
    calls.push_back("remove");
    return {};
  }

  ov_host::CameraInstallState current;
  std::vector<std::string> calls;
};

// One prepared export, kept by the fake host so that a test can drive it:
// report progress, finish (writing the file), fail or end as cancelled.
struct FakeExport {
  // Empty when prepare_export was called without a source.
  std::optional<ov_host::ExportSource> source;
  ov_host::ExportRequest request;
  std::shared_ptr<ov_host::ExportEvaluate> evaluate;
  // The sender given to prepare_export. The helpers below send through it, so the events reach
  // whoever holds the receiving end.
  ov_host::Sender<ov_host::ExportEvent> events;
  std::vector<std::string> calls;  // start, cancel, pause, resume, background
  // Keyed by the names that appear in `calls`, so "pause" and "resume" fail separately although
  // both come from set_paused. An entry keeps failing until it is erased.
  std::map<std::string, ov_host::HostError> failures;
  bool released = false;  // the session was dropped

  // Sends `p` as given, with the other progress fields at their defaults. Nothing checks that the
  // session was started, so the test decides the order of events.
  void progress(double p) const { events.send(ov_host::export_event::State{{.progress = p}}); }
  // The image holds just the first four bytes of the PNG signature, enough to compare but not to
  // decode.
  void preview(double time) const { events.send(ov_host::export_event::Preview{{0x89, 'P', 'N', 'G'}, time}); }
  // Writes the file before sending the event, so a receiver that looks for the destination on
  // Finished finds it there. finish() with no arguments leaves a file holding "movie"; an existing
  // file is replaced.
  void finish(const std::string& contents = "movie", bool drawn_smaller = false) const {
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // event goes out.
    std::ofstream(request.destination) << contents;
    // The empty first member means no error; fail() sends the same event type with the error
    // filled in.
    events.send(ov_host::export_event::Finished{std::nullopt, {}, drawn_smaller});
  }
  // Ends the export with an error and writes no file, so the destination stays as it was.
  void fail(const std::string& text, ov_host::HostErrorKind kind = ov_host::HostErrorKind::NativeFailure) const {
    events.send(ov_host::export_event::Finished{ov_host::HostError{kind, text}, {}});
  }
  // Cancellation arrives as a Finished event whose error has the Cancelled kind.
  // FakeExportSession::cancel() only logs the request, so a test calls this to let the export
  // really end.
  void cancelled() const { fail("Export cancelled", ov_host::HostErrorKind::Cancelled); }
};

// The handle the code under test owns, while the test holds the matching FakeExport. Both share
// one record: calls made here show up there, and failures set there take effect here.
class FakeExportSession : public ov_host::ExportSession {
 public:
  // `e` must not be null: the calls and the destructor use it unchecked.
  explicit FakeExportSession(std::shared_ptr<FakeExport> e) : e_(std::move(e)) {}
  ~FakeExportSession() override;
  ov_host::HostResult<void> start() override { return call("start"); }
  ov_host::HostResult<void> cancel() override { return call("cancel"); }
  // The flag decides the logged name: true is recorded as "pause", false as "resume".
  ov_host::HostResult<void> set_paused(bool paused) override { return call(paused ? "pause" : "resume"); }
  // The flag is not kept, so switching background on and off both log "background".
  ov_host::HostResult<void> set_background(bool) override { return call("background"); }
  // Gives default progress and leaves no entry in `calls`; real progress reaches the receiver
  // through FakeExport::progress.
  ov_host::HostResult<ov_host::ExportProgress> state() override { return ov_host::ExportProgress{}; }

 private:
  // Logs first and looks for a failure second, so a refused call is recorded too. With
  // failures["start"] set, start() adds "start" to `calls` and returns that error.
  ov_host::HostResult<void> call(const std::string& operation) {
    e_->calls.push_back(operation);
    if (auto found = e_->failures.find(operation); found != e_->failures.end()) return ov_core::err(found->second);
    return {};
  }
  std::shared_ptr<FakeExport> e_;
};

// Records the calls it gets, by operation name in order, and the arguments
// the tests look at; an operation named in `failures` fails with that error
// until it is removed. Answers come from the public fields.
class FakeHost : public ov_host::Host {
 public:
  ~FakeHost() override;
  using HostError = ov_host::HostError;
  template <class T>
  using HostResult = ov_host::HostResult<T>;
  using Values = ov_host::Values;

  // Media and transport.
  HostResult<ov_host::MediaInfo> load_media(const std::filesystem::path& path) override {
    // Kept before the failure check, so a test also sees the path of a load that was refused.
    loaded.push_back(path);
    // Leaves before `media` is assigned: after a failed load, media_info still answers with the
    // previous media.
    if (auto e = failing("load_media")) return ov_core::err(*e);
    media = media_to_load;
    return media;
  }
  HostResult<ov_host::MediaInfo> media_info() override { return answer("media_info", media); }
  HostResult<void> play() override { return done("play"); }
  HostResult<void> pause() override { return done("pause"); }
  HostResult<void> seek(double seconds) override {
    // Shares one list with seek_audio_file; the names in `calls` tell which of the two a position
    // came from.
    seeks.push_back(seconds);
    return done("seek");
  }
  // The number of frames is not kept, only that a step was asked for.
  HostResult<void> step_frames(std::int32_t) override { return done("step_frames"); }
  HostResult<std::optional<ov_host::TransportState>> transport_state() override {
    return answer("transport_state", transport);
  }

  // Source B and the song.
  HostResult<void> load_source_b(const std::filesystem::path& path) override {
    loaded.push_back(path);
    return done("load_source_b");
  }
  HostResult<void> clear_source_b() override { return done("clear_source_b"); }
  HostResult<void> load_audio_file(const std::filesystem::path& path) override {
    loaded.push_back(path);
    return done("load_audio_file");
  }
  HostResult<void> set_song_placement(const ov_host::SongPlacement& placement) override {
    placements.push_back(placement);
    return done("set_song_placement");
  }
  HostResult<void> set_audio_file_playing(bool playing) override {
    song_playing.push_back(playing);
    return done("set_audio_file_playing");
  }
  HostResult<void> restart_audio_file() override { return done("restart_audio_file"); }
  HostResult<void> seek_audio_file(double seconds) override {
    seeks.push_back(seconds);
    return done("seek_audio_file");
  }

  // The preview view.
  HostResult<ov_host::ZoomState> set_zoom(double z, double x, double y) override {
    // Stored before the failure check inside answer(), so a call set to fail still changes `zoom`.
    // The same holds for zoom_by and pan_by.
    zoom = {z, x, y};
    return answer("set_zoom", zoom);
  }
  // Multiplies the current zoom and ignores the anchor point, so the centre does not move. There
  // is no clamping: a zoom of 2 with factor 1.5 becomes 3.
  HostResult<ov_host::ZoomState> zoom_by(double factor, double, double) override {
    zoom.zoom *= factor;
    return answer("zoom_by", zoom);
  }
  // Adds the offsets to the centre as they are, without scaling by the zoom or limiting the
  // result.
  HostResult<ov_host::ZoomState> pan_by(double dx, double dy) override {
    zoom.center_x += dx;
    zoom.center_y += dy;
    return answer("pan_by", zoom);
  }
  HostResult<ov_host::ZoomState> zoom_state() override { return answer("zoom_state", zoom); }
  HostResult<void> set_shows_original(bool) override { return done("set_shows_original"); }
  HostResult<void> show_idle(const ov_host::IdleCard& card) override {
    idle = card;
    return done("show_idle");
  }
  // Writes no file: the path is only recorded, and the answer carries the flag the test chose.
  HostResult<ov_host::ExportedStill> export_still(const std::filesystem::path& path, bool) override {
    loaded.push_back(path);
    return answer("export_still", ov_host::ExportedStill{still_drawn_smaller});
  }
  HostResult<void> render_current_frame(std::span<const Values> sets, std::uint32_t, std::uint32_t,
                                        ov_host::RenderedImagesDone finished) override {
    // The span only views the caller's memory, so the sets are copied for the test to read later.
    // Each call replaces the sets of the one before.
    rendered_sets.assign(sets.begin(), sets.end());
    // A failure is reported by the return value alone; `finished` is not called in that case.
    if (auto e = failing("render_current_frame")) return ov_core::err(*e);
    // Runs the callback before this method returns, so callers must be ready for results while
    // still inside the call. Each set gets one three-byte image: four sets give four images, no
    // sets an empty list.
    finished(ov_host::RenderedImages(sets.size(), std::vector<std::uint8_t>{1, 2, 3}));
    return {};
  }

  // Parameter banks.
  HostResult<void> set_parameter_values(const Values& values) override {
    // Each bank setter fills its own optional and keeps the latest values only. An empty optional
    // means that bank was not handed over.
    preview = values;
    return done("set_parameter_values");
  }
  HostResult<void> set_program_parameter_values(const Values& values) override {
    program = values;
    return done("set_program_parameter_values");
  }
  // Null means no comparison and empties `compare`. Otherwise the values are copied, so the
  // pointer need not stay valid after the call.
  HostResult<void> set_compare_parameter_values(const Values* values) override {
    compare = values ? std::optional(*values) : std::nullopt;
    return done("set_compare_parameter_values");
  }
  HostResult<void> set_wipe_position(double position) override {
    wipe_positions.push_back(position);
    return done("set_wipe_position");
  }
  HostResult<void> set_global_modulation_values(const Values& values) override {
    global = values;
    return done("set_global_modulation_values");
  }
  HostResult<void> invalidate_preview() override { return done("invalidate_preview"); }
  HostResult<void> clear_audition_history() override { return done("clear_audition_history"); }
  HostResult<void> reset_feedback() override { return done("reset_feedback"); }
  HostResult<double> clock_seconds() override { return answer("clock_seconds", clock); }
  HostResult<ov_host::KernelBuilds> kernel_builds() override { return answer("kernel_builds", kernels); }

  // Live inputs.
  HostResult<void> start_live_discovery() override { return done("start_live_discovery"); }
  // Picks the sources of one kind from `sources`, in their order there. No match is a success with
  // an empty list, not an error.
  HostResult<std::vector<ov_host::LiveSource>> live_sources(ov_host::LiveKind kind) override {
    std::vector<ov_host::LiveSource> found;
    for (const auto& source : sources)
      if (source.kind == kind) found.push_back(source);
    return answer("live_sources", found);
  }
  bool screen_capture_access() override {
    // Logged directly because a plain bool has no room for an error: an entry in `failures` has no
    // effect here.
    calls.push_back("screen_capture_access");
    return screen_capture;
  }
  HostResult<void> fetch_screen_sources() override { return done("fetch_screen_sources"); }
  // Records the slot with its source but leaves `live` alone; a test sets `live` to show the input
  // as running.
  HostResult<void> start_live(std::uint32_t slot, const ov_host::LiveSource& source) override {
    live_starts.emplace_back(slot, source);
    return done("start_live");
  }
  // The slot is not kept, so `calls` shows that an input was stopped, but not which one.
  HostResult<void> stop_live(std::uint32_t) override { return done("stop_live"); }
  HostResult<void> set_live_orientation(bool flip, bool mirror) override {
    orientation = {flip, mirror};
    return done("set_live_orientation");
  }
  HostResult<ov_host::LiveState> live_state() override { return answer("live_state", live); }

  // Outputs and recording.
  HostResult<ov_host::OutputState> output_state() override { return answer("output_state", output); }
  // Adds to the history in `configured` without changing `output`, so output_state keeps answering
  // what the test put there.
  HostResult<void> configure_output(const ov_host::OutputConfig& config) override {
    configured.push_back(config);
    return done("configure_output");
  }
  HostResult<void> set_output_height(std::uint32_t height) override {
    output_height = height;
    return done("set_output_height");
  }
  HostResult<void> identify_display() override { return done("identify_display"); }
  // Null while `camera` is empty, which is how a test plays a host without an installer. The
  // pointer leads into the optional and dies when `camera` is reset or the host is destroyed. The
  // lookup is not logged; the installer keeps its own `calls`.
  ov_host::CameraInstaller* camera_installer() override { return camera ? &*camera : nullptr; }
  HostResult<ov_host::RecordingState> recording_state() override { return answer("recording_state", recording); }
  HostResult<std::string> recording_filename() override { return answer("recording_filename", recording_name); }
  HostResult<void> start_recording(const std::filesystem::path& path) override {
    loaded.push_back(path);
    if (starts_recording && !failing("start_recording")) recording.recording = true;
    return done("start_recording");
  }
  // Leaves `recording` as it is, so a test that needs the recorder to be stopped clears the flag
  // itself.
  HostResult<void> stop_recording() override { return done("stop_recording"); }
  HostResult<void> reveal_recording(const std::filesystem::path& path) override {
    loaded.push_back(path);
    return done("reveal_recording");
  }

  // Sound.
  HostResult<void> set_audio_device(const std::optional<std::string>& uid) override {
    audio_device = uid;
    return done("set_audio_device");
  }
  HostResult<void> set_audio_source(ov_host::AudioSource source) override {
    audio_source = source;
    return done("set_audio_source");
  }
  HostResult<void> set_midi_clock(bool, double, double) override { return done("set_midi_clock"); }
  // Keeps the two flags and the values; the two leading numbers are dropped.
  HostResult<void> configure_audio_analysis(double, double, bool hits_gated, bool wanted, const Values& values) override {
    analysis = {hits_gated, wanted};
    analysis_values = values;
    return done("configure_audio_analysis");
  }
  HostResult<ov_host::AudioState> audio_state() override { return answer("audio_state", audio); }

  // Operations the model does not call: recorded, answered with defaults.
  std::shared_ptr<ov_host::PresentedRasterSource> presented_raster() override { return nullptr; }
  HostResult<std::string> computer_name() override { return answer("computer_name", std::string("Studio")); }
  // The sender is not stored, so this host sends no events of its own.
  HostResult<void> set_event_sender(std::optional<ov_host::HostEventSender>) override {
    return done("set_event_sender");
  }
  HostResult<void> set_qa_event_sender(std::optional<ov_host::HostEventSender>) override {
    return done("set_qa_event_sender");
  }
  HostResult<ov_host::ChannelRaster> channel_raster(std::uint32_t, std::string_view) override {
    return answer("channel_raster", ov_host::ChannelRaster{});
  }
  HostResult<void> validate_export_source(const std::filesystem::path&) override {
    return done("validate_export_source");
  }
  HostResult<std::unique_ptr<ov_host::ExportSession>> prepare_export(const std::optional<ov_host::ExportSource>& source,
                                                                     const ov_host::ExportRequest& request,
                                                                     std::shared_ptr<ov_host::ExportEvaluate> evaluate,
                                                                     ov_host::Sender<ov_host::ExportEvent> events) override {
    // A refused preparation returns before a record is made, so `exports` holds successful ones
    // only and its last entry matches the latest session handed out.
    if (auto e = failing("prepare_export")) return ov_core::err(*e);
    // The two empty braces are `calls` and `failures`; `released` keeps its default of false.
    exports.push_back(std::make_shared<FakeExport>(FakeExport{source, request, std::move(evaluate), std::move(events), {}, {}}));
    // The session gets a second shared pointer to the record just stored. The caller may destroy
    // the session at will and the test can still drive and inspect the export.
    return std::unique_ptr<ov_host::ExportSession>(std::make_unique<FakeExportSession>(exports.back()));
  }
  HostResult<void> validate_session_asset(const std::filesystem::path& path, bool audio) override {
    session_assets.emplace_back(path, audio);
    return done("validate_session_asset");
  }
  // Only logged: `media` keeps its value, and media_info goes on answering with it.
  HostResult<void> clear_media() override { return done("clear_media"); }
  HostResult<std::vector<ov_host::AudioDevice>> audio_devices() override {
    return answer("audio_devices", audio_inputs);
  }
  HostResult<std::vector<double>> audio_waveform(bool) override {
    return answer("audio_waveform", std::vector<double>{});
  }
  HostResult<std::vector<double>> perform_file_hits(double, double) override {
    return answer("perform_file_hits", std::vector<double>{});
  }
  HostResult<std::vector<ov_host::OutputCapability>> output_capabilities() override {
    return answer("output_capabilities", output_capability_list);
  }
  HostResult<std::vector<ov_host::Screen>> screens() override {
    return answer("screens", std::vector<ov_host::Screen>{});
  }
  HostResult<void> set_background_rendering(bool) override { return done("set_background_rendering"); }
  HostResult<void> set_evaluator(std::shared_ptr<ov_host::Evaluate> evaluate) override {
    // On failure the evaluator installed earlier stays in place.
    if (auto e = failing("set_evaluator")) return ov_core::err(*e);
    evaluator = std::move(evaluate);
    return {};
  }
  HostResult<void> attach(const ov_host::PlatformSurface&) override { return done("attach"); }
  HostResult<void> move_to_window(const ov_host::PlatformSurface&) override { return done("move_to_window"); }
  HostResult<void> detach() override { return done("detach"); }
  HostResult<void> set_preview_frame(double, double, double, double, double) override {
    return done("set_preview_frame");
  }
  HostResult<void> set_preview_visible(bool) override { return done("set_preview_visible"); }
  HostResult<void> set_preview_size(double, double) override { return done("set_preview_size"); }
  HostResult<void> set_freezes_clock(bool) override { return done("set_freezes_clock"); }
  HostResult<void> set_surround_color(double, double, double) override { return done("set_surround_color"); }
  HostResult<void> begin_layout_drag() override { return done("begin_layout_drag"); }
  HostResult<void> end_layout_drag() override { return done("end_layout_drag"); }
  // Reports success but drops the callback, so no images arrive, unlike render_current_frame,
  // which answers at once.
  HostResult<void> render_thumbnails(std::span<const Values>, std::uint32_t, std::uint32_t,
                                     ov_host::RenderedImagesDone) override {
    return done("render_thumbnails");
  }
  HostResult<void> set_thumbnail_source_png(std::span<const std::uint8_t>) override {
    return done("set_thumbnail_source_png");
  }
  HostResult<void> use_current_thumbnail_frame() override { return done("use_current_thumbnail_frame"); }
  // The callback is dropped here too: code waiting for a picked source hears nothing back.
  HostResult<void> pick_thumbnail_source(ov_host::ThumbnailSourcePicked) override {
    return done("pick_thumbnail_source");
  }
  HostResult<std::vector<std::uint8_t>> capture_presented_frame() override {
    return answer("capture_presented_frame", std::vector<std::uint8_t>{});
  }
  HostResult<std::string> stats_json() override { return answer("stats_json", std::string("{}")); }
  HostResult<std::uint64_t> stats_start() override { return answer("stats_start", std::uint64_t{0}); }
  HostResult<void> play_pcm(std::span<const float>) override { return done("play_pcm"); }
  HostResult<void> haptic(std::uint8_t) override { return done("haptic"); }
  // Not logged, and `failures` does not apply: the return type has no place for an error.
  ov_host::UpdaterStatus updater_status() override { return {}; }
  HostResult<void> updater_check() override { return done("updater_check"); }
  HostResult<void> updater_download_and_install() override { return done("updater_download_and_install"); }
  HostResult<void> updater_set_automatic_checks(bool) override { return done("updater_set_automatic_checks"); }
  HostResult<void> updater_set_beta_channel(bool) override { return done("updater_set_beta_channel"); }

  // Compares whole names, so count("play") does not include "play_pcm". Calls that failed are
  // counted as well, since they are logged before the failure check.
  std::size_t count(const std::string& operation) const {
    std::size_t n = 0;
    // The comparison gives a bool, which adds 1 for a match and 0 otherwise.
    for (const auto& call : calls) n += call == operation;
    return n;
  }
  // The calls made since `from`, in order.
  std::vector<std::string> calls_since(std::size_t from) const {
    // Clamping `from` keeps the start iterator within the list. With five calls logged, 3 gives
    // the last two and 9 gives an empty list. A test usually notes calls.size() before acting and
    // passes it here.
    return {calls.begin() + static_cast<std::ptrdiff_t>(std::min(from, calls.size())), calls.end()};
  }

  ov_host::MediaInfo media;
  // What the next successful load_media copies into `media`. Keeping the two apart lets a test
  // tell the state before a load from the state after it.
  ov_host::MediaInfo media_to_load;
  // While empty, transport_state succeeds with no state, which differs from failing.
  std::optional<ov_host::TransportState> transport;
  ov_host::ZoomState zoom;
  ov_host::OutputState output;
  ov_host::RecordingState recording;
  std::vector<ov_host::OutputCapability> output_capability_list;
  ov_host::LiveState live;
  std::vector<ov_host::LiveSource> sources;
  bool screen_capture = false;
  std::string recording_name = "Orvelune 1.mov";
  // A start leaves the recorder recording, as the engine's does.
  bool starts_recording = false;
  // Empty by default; a test fills it to give the host an installer.
  std::optional<FakeCameraInstaller> camera;
  std::optional<Values> preview, program, compare, global;
  std::vector<double> wipe_positions;
  std::vector<double> seeks;
  std::vector<bool> song_playing;
  std::vector<ov_host::SongPlacement> placements;
  std::vector<std::filesystem::path> loaded;  // every path handed over, in order
  std::vector<std::pair<std::filesystem::path, bool>> session_assets;  // checked, with the audio flag
  std::vector<ov_host::OutputConfig> configured;
  std::vector<std::pair<std::uint32_t, ov_host::LiveSource>> live_starts;
  // From the latest render_current_frame, even one that failed.
  std::vector<Values> rendered_sets;
  std::optional<std::uint32_t> output_height;
  // Flip first, then mirror; empty until set_live_orientation is called.
  std::optional<std::pair<bool, bool>> orientation;
  std::optional<ov_host::IdleCard> idle;
  // Two layers on purpose of the type: the outer one is empty until set_audio_device is called,
  // the inner one is empty when the call passed no device.
  std::optional<std::optional<std::string>> audio_device;
  double clock = 0;  // the effect clock
  ov_host::KernelBuilds kernels;
  std::optional<ov_host::AudioSource> audio_source;
  std::vector<ov_host::AudioDevice> audio_inputs;  // what audio_devices lists
  std::optional<std::pair<bool, bool>> analysis;  // hits gated, wanted
  std::optional<Values> analysis_values;
  ov_host::AudioState audio;
  // Keyed by the operation name that ends up in `calls`, here the method's own name, such as
  // "seek".
  std::map<std::string, HostError> failures;
  bool still_drawn_smaller = false;  // what export_still answers
  // Grows in call order, with refused operations included; nothing in this class clears it.
  std::vector<std::string> calls;
  std::vector<std::shared_ptr<FakeExport>> exports;  // in order of preparation
  std::shared_ptr<ov_host::Evaluate> evaluator;       // the one installed

 private:
  // Does two jobs: it records the operation, then looks for a planned error. The entry is read,
  // not used up, so the same operation fails again next time. The error is returned as a copy,
  // independent of the map.
  std::optional<HostError> failing(const std::string& operation) {
    calls.push_back(operation);
    const auto found = failures.find(operation);
    if (found == failures.end()) return std::nullopt;
    return found->second;
  }
  // Shared ending of the operations without a result. Callers store their arguments first, so
  // these are visible to the test even when the error is returned.
  HostResult<void> done(const std::string& operation) {
    if (auto e = failing(operation)) return ov_core::err(*e);
    return {};
  }
  // Like done(), for operations with a result: the value is copied into the answer only when no
  // failure is planned. Later changes to the field do not reach an answer already given.
  template <class T>
  HostResult<T> answer(const std::string& operation, const T& value) {
    if (auto e = failing(operation)) return ov_core::err(*e);
    return value;
  }
};

inline prefs::PrefValue pv(bool v) { return prefs::PrefValue::of_bool(v); }
// A plain int such as pv(1) is ambiguous between the bool, integer and double overloads, so
// callers pass a std::int64_t.
inline prefs::PrefValue pv(std::int64_t v) { return prefs::PrefValue::of_integer(v); }
inline prefs::PrefValue pv(double v) { return prefs::PrefValue::of_double(v); }
// Needed for string literals: without it pv("x") would pick the bool overload, because pointer to
// bool is a built-in conversion and beats the one to std::string.
inline prefs::PrefValue pv(const char* v) { return prefs::PrefValue::of_string(v); }
inline prefs::PrefValue pv(std::string v) { return prefs::PrefValue::of_string(std::move(v)); }
inline prefs::PrefValue pv(prefs::StringArray v) { return prefs::PrefValue::of_string_array(std::move(v)); }

// In memory; refuses values of the wrong type as the real store does.
class FakePrefs : public prefs::Prefs {
 public:
  ~FakePrefs() override;
  ov_core::Result<std::optional<prefs::PrefValue>, prefs::PrefError> get(prefs::Key key) override {
    const auto found = values.find(key);
    // A key that was not set is a success with an empty optional; errors are left for values of
    // the wrong type.
    if (found == values.end()) return std::optional<prefs::PrefValue>();
    // set() refuses such values, so this is reached when a test has put one straight into
    // `values`.
    if (found->second.type() != prefs::pref_type(key)) return ov_core::err(prefs::PrefError::wrong_type(key));
    return std::optional(found->second);
  }
  ov_core::Result<void, prefs::PrefError> set(prefs::Key key, prefs::PrefValue value) override {
    // Checked before the type, so with `failure` set even a value of the wrong type gets the
    // message error. Either refusal leaves `values` and `writes` unchanged.
    if (failure) return ov_core::err(prefs::PrefError::message(*failure));
    if (value.type() != prefs::pref_type(key)) return ov_core::err(prefs::PrefError::wrong_type(key));
    // Replaces an existing entry; a plain insert would keep the old value.
    values.insert_or_assign(key, std::move(value));
    // Counts successful sets, including one that stores the same value again, so a test can spot
    // needless writes.
    ++writes;
    return {};
  }
  // Removing an absent key succeeds as well, and `writes` does not change.
  ov_core::Result<void, prefs::PrefError> remove(prefs::Key key) override {
    values.erase(key);
    return {};
  }

  // Open to tests: filling it directly skips the type check and the write count, which suits
  // preparing stored preferences before the code under test runs.
  std::map<prefs::Key, prefs::PrefValue> values;
  std::optional<std::string> failure;  // every write fails with this text
  int writes = 0;
};

}  // namespace ov_model::testing
