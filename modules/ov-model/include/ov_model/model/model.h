// The application model: the one record of a working session. Every change
// reaches it as one Intent through dispatch, on the UI thread; the fields are
// public so that views can read them after a change event.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ov_core/result.h"
#include "ov_host/clock.h"
#include "ov_host/host.h"
#include "ov_host/host_event.h"
#include "ov_host/render.h"
#include "ov_model/model/bank.h"
#include "ov_model/model/changes.h"
#include "ov_model/model/controller.h"
#include "ov_model/model/core_catalog.h"
#include "ov_model/model/eval_state.h"
#include "ov_model/model/export_summary.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/looks.h"
#include "ov_model/model/model_records.h"
#include "ov_model/model/modulator_params.h"
#include "ov_model/model/prefs.h"
#include "ov_model/model/qualifier.h"
#include "ov_model/model/undo.h"

namespace ov_model::model {

using changes::Changes;
class FrozenEvaluator;

class Model {
 public:
  // Builds the model from the engine's presets, the stored preferences and
  // the user looks folder; fails without the start look "Living Room TV" or
  // when the host cannot describe its media, transport or zoom.
  static ov_core::Result<std::unique_ptr<Model>, ModelError> create(std::shared_ptr<ov_host::Host> host,
                                                                    std::shared_ptr<const Core> core,
                                                                    std::shared_ptr<prefs::Prefs> prefs,
                                                                    std::shared_ptr<const ov_host::Clock> clock,
                                                                    std::shared_ptr<EvalState> eval_state,
                                                                    SupportPaths paths);

  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;
  // Out of line: every file that drops a model would otherwise compile the
  // destruction of all its state.
  ~Model();

  // Observes, applies the intent, runs the follow-ups, observes again and
  // publishes a render snapshot when the picture's inputs changed.
  Changes dispatch(Intent intent);
  void apply(Intent intent);

  // Undo.
  void record_undo(const std::string& key);
  // One undo step under `key` for every edit until the group ends.
  void begin_step_group(const std::string& key);
  void end_step_group();
  // The controls written as one undo step, under the macros (base) or as
  // edits of the working values.
  void write_controls(const std::string& undo_key, const std::vector<std::pair<ParamId, double>>& edits, bool base);
  undo::UndoStep undo_step(undo::UndoScope scope) const;
  void restore(undo::UndoStep step);

  // Preferences.
  void set_layout(prefs::Key key, const prefs::PrefValue& value);
  void persist_pref(prefs::Key key, const prefs::PrefValue& value);
  void store_recent_looks(std::vector<std::string> ids);
  void reconcile_look_references();

  // Panels and the performance workspace.
  Workspace workspace() const;
  bool is_panel_showing(std::string_view name) const;
  void set_panel_window_open();

  // Banks.
  Bank shown_bank(const Bank& bank) const;
  ov_host::HostResult<void> try_push_values();
  ov_host::HostResult<void> try_set_values(const Bank& values);
  void apply_macros();
  ov_host::HostResult<void> try_apply_macros();
  void replace_values(const Bank& values, const std::string& undo_key, const std::string& name);
  void schedule_session_autosave();
  void end_inspector_audition();
  bool can_audition_looks();

  // Look edits.
  // The value of a parameter key in the base or the working bank; 0 for a
  // key that names no parameter.
  double value(std::string_view key, bool from_base) const;
  void edit_parameter(ParamId id, double value);
  void set_base_parameter(ParamId id, const std::optional<std::string>& undo_key, double value);
  void restore_stages(const std::vector<std::string>& stages, const std::string& label);
  void set_compare();
  void set_split(bool on);
  void set_color(const ColorSource& source, double hue, double saturation, double value, bool base);
  // None for a window that does not exist.
  std::optional<QualifierState> qualifier(const QualifierSource& source, bool base) const;
  void edit_qualifier(const QualifierSource& source, const std::map<std::string, double>& changes,
                      const std::string& undo_key, bool base);
  void edit_colors(const std::vector<std::string>& keys, const std::map<std::string, double>& changes,
                   const std::string& label, bool base, bool include_inactive);

  // The look library.
  void apply_look(std::size_t index, bool remember);
  void apply_named_look(const std::string& name, bool remember);
  void apply_look_json(const std::string& json, const std::string& name);
  void apply_variation(std::uint32_t seed);
  void preview_look(std::optional<std::size_t> index);
  void save_look(const std::string& name);
  void rename_look(const std::string& id, const std::string& name);
  void duplicate_look(const std::string& id);
  void delete_look(const std::string& id);
  void export_look(const std::filesystem::path& path);
  void import_look(const std::filesystem::path& path);
  bool is_user_look_name_taken(std::string_view name, std::optional<std::size_t> ignore) const;
  void toggle_preference_item(prefs::Key key, const std::string& item, bool sort);
  // The working values a session look would give.
  std::optional<Bank> saved_look_values(const session::Id& cue) const;
  // A copy of `bank` with every trigger-time parameter unfired.
  Bank without_triggers(const Bank& bank) const;
  void clear_live_triggers();

  // Modulators; slots are 0-based.
  void add_modulator(const std::optional<std::string>& destination);
  void set_modulator(ModulatorSlot slot, std::string_view suffix, double value);
  void global_changes(const std::vector<std::pair<std::string, double>>& changes, const std::string& undo_suffix);
  ov_host::HostResult<void> try_push_global();
  void remove_modulator(ModulatorSlot slot, bool global);
  void move_modulator(ModulatorSlot slot);
  void add_audio_starter(std::uint8_t kind);
  void set_modulator_source(ModulatorSlot slot, std::uint32_t shape, std::optional<std::int32_t> reading);
  void set_modulator_enabled(ModulatorSlot slot, bool on);
  void set_all_modulators_enabled(bool on);
  void set_modulation_scope(bool global);
  void show_modulation(std::optional<ModulatorSlot> slot, std::optional<bool> global);
  bool modulator_visible(ModulatorSlot slot, bool global) const;
  bool modulator_enabled(ModulatorSlot slot, bool global) const;
  double modulation_value(std::string_view key, bool global) const;
  std::vector<ModulatorSlot> modulators_for(std::string_view destination) const;
  // The range a modulated control sweeps and where it is now: low, high, current.
  std::optional<std::array<double, 3>> modulation_sweep(ParamId id);
  std::string saved_look_modulation_summary(const session::Id& cue) const;

  // Sources, outputs and recording as the host reports them.
  void source_event(const ov_host::HostEvent& event);
  ov_host::HostResult<std::vector<ov_host::LiveSource>> live_sources() const;
  void complete_screen_sources(const ov_host::ScreenSourcesEvent& event);
  void show_source_b();
  void refresh_source_recording();
  void configure_service_output(const ov_host::OutputConfig& config);
  void set_service_recording(bool on);
  void frame_processed(double gpu_time);
  // A look was chosen: its picture is on its way while the values the host
  // was given changed, and a look drawn smaller says so once more.
  void await_look_picture();
  // A file was opened: its first picture is on its way until a frame drawn
  // from it is shown.
  void await_media_picture();
  void look_picture_shown(const ov_host::event::FrameTimed& frame);

  // Media, the transport and the song.
  ov_host::HostResult<ov_host::MediaInfo> open_media(const std::string& path);
  void media_event(const ov_host::MediaEvent& event);
  void toggle_play();
  void pause();
  ov_host::HostResult<void> try_seek(double time);
  void seek(double time);
  // The start and end of the loop range in force, if any.
  std::optional<std::pair<double, double>> active_loop_range() const;
  double timeline_length() const;
  void place_song(double song_in, double song_out, double offset);
  void set_session_audio_source(ov_host::AudioSource source, const std::optional<std::string>& uid);

  // The performance as the dispatch cycle reads it.
  PerformanceBypass performance_bypass() const;
  bool is_recording() const;
  bool clock_paused() const;
  bool can_advance() const;

  // The performance model: the controller's clock and settings, session
  // looks, launching, the program, the sequence and pad edits.
  void apply_perform(perform_controller::Intent& intent);
  bool media_plays() const;
  bool transport_runs() const;
  // The movie time when a movie is loaded, else the song position.
  double perform_position() const;
  bool audio_route_matches(const ov_host::AudioState& state) const;
  session::PerformDocument& document_mut();
  void restore_perform_controller();
  void set_tempo(double bpm);
  void update_perform_pause();

  const session::Cue* find_cue(const session::Id& id) const;
  perform_controller::PadState cue_state(const session::Cue& cue) const;
  session::Cue cue_snapshot(const std::string& name) const;
  session::Cue current_cue(const std::string& name) const;
  session::Cue frozen_cue(const session::Cue& cue) const;
  std::optional<session::Id> import_cue(session::Cue cue);
  std::string unique_session_look_name(std::string_view name) const;
  void add_cue(const std::string& name);
  void rename_cue(const session::Id& cue, const std::string& name);
  void duplicate_cue(const session::Id& cue);
  void delete_cue(const session::Id& cue);

  bool launch_pad(session::Id cue, double glide_seconds);
  void advance_glide();
  void fire_pad(session::Id cue, const std::optional<session::PerformStep>& step);
  void trigger_pad(const session::Id& cue, std::uint8_t timing, bool force);

  bool can_edit_perform() const;
  std::optional<session::Cue> on_screen_cue() const;
  void structural_undo(const std::string& key);
  void hold_program();
  void resume_program();
  void activate_program(bool timeline);
  void take_picture_from_set();
  void copy_order_to_live();
  void drop_look(std::string_view payload, bool to_sequence, std::size_t position, bool to_timeline, double time);
  void insert_step(const session::Id& cue, std::size_t index);
  void show_perform_drawer(std::string_view name);

  void tick_perform();
  void next_step(std::int32_t direction);

  void update_pad(const session::Id& cue);
  void begin_pad_edit(const session::Id& cue, std::optional<perform_controller::PadOrigin> origin);
  void finish_pad_edit(bool commit);
  void save_edit_as_new();
  void make_variant(perform_controller::PadOrigin target);

  // Operations of the takes and the look timeline that the above call.
  void apply_timeline_picture();
  void add_event(const session::Id& cue, double time);
  void record_take_snapshot(const session::Cue& look, const session::Id& cue, perform_controller::Transition transition,
                            double duration);
  void follow_heard_tempo(const ov_host::DetectedTempo& tempo);

  // Takes and recorded passes.
  std::optional<std::string> start_take_unavailable_reason() const;
  void start_take(bool replace);
  std::optional<std::string> take_review_unavailable_reason() const;
  void promote_take();
  void use_take();
  void stop_take();
  session::PerformTakeSource take_source() const;
  bool take_routing_matches() const;
  bool has_recorded_set() const;
  bool can_play_set() const;
  void play_set();

  // The look timeline and arrange editing.
  // The look an event shows; null when it is gone.
  const session::Cue* event_look(const session::PerformDocument& document, const session::LookEvent& event) const;
  // A copy of the published snapshot that always plays the recorded set.
  std::shared_ptr<const RenderSnapshot> performance_snapshot() const;
  double timeline_frame_rate() const;
  double snap_time(double time) const;
  void ensure_timeline_initial();
  void split_event(double time);
  void paste_events(std::vector<session::LookEvent> events, double time);
  void generate_hits();
  void commit_timeline_edit(const perform_controller::EditPreview& edit);
  void select_events(const std::set<session::Id>& ids, const std::optional<session::Id>& primary);
  void edit_recorded_moves(const timeline::MovesEdit& edit);

  // Seeking, scrubbing and the sound's events.
  void seek_perform(double time);
  void begin_scrub();
  void end_scrub(bool return_to_origin);
  void perform_audio_event(const ov_host::AudioEvent& event);

  // Exports and the render queue.
  ExportSummary export_summary() const;
  // None when nothing is recorded: the export then keeps the host's values.
  std::shared_ptr<FrozenEvaluator> export_evaluator() const;
  ov_host::ExportRequest export_request(const std::filesystem::path& destination, std::uint32_t codec, bool overwrite,
                                        bool queued, double loop_blend, double feedback_warmup) const;
  void update_service_queue();

  // Each modulator's destination key in `bank`.
  std::map<std::string, std::string> modulation_targets(const Bank& bank) const {
    return ov_model::modulation_targets(bank, *core);
  }

  // The current look; whether the working bank differs from it.
  LookSummary look() const;
  bool is_look_dirty() const;
  // What the controls compare with and the deck names as the current look:
  // an applied look file, else the library's current look.
  const looks::Look& current_look() const;
  static std::optional<ParamId> param(std::string_view key) { return ParamId::from_key(key); }

  Observed observe() const;
  void publish();

  // Undo and gestures.
  undo::UndoHistory undo;

  // Status texts and when dispatch first saw each.
  Status status;
  std::optional<double> status_since;
  // The preview bank last given to the host and whether that push changed
  // it; whether this look's being drawn smaller was told.
  Bank pushed_preview{};
  bool preview_push_changed = false;
  bool drawn_smaller_told = false;
  std::optional<double> problem_since;

  // Looks, banks and macros.
  std::vector<looks::Look> looks;
  std::vector<looks::SkippedLook> skipped_looks;  // user look files left out, in folder order
  std::size_t look_index = 0;
  // A look file applied over the library's current look, named after its
  // file: the current look until a look of the library or the session, or
  // another session, is made current.
  std::shared_ptr<const looks::Look> look_file;
  Bank base_values{};
  Bank values{};  // the base values with the macros applied: the program
  Bank neutral_values{};
  MacroAmounts macros{};
  InactiveFlags inactive{};
  std::vector<ParamId> trigger_params;  // parameters looks do not own
  std::optional<looks::Look> audition;
  std::vector<std::string> recent_looks;
  std::uint64_t edit_serial = 0;
  bool ringing_solo = false;
  std::uint64_t ringing_solo_band = 0;

  State state;

  // Sources, outputs, services and transport.
  SourceState sources;
  LiveSourcesState live;
  ServiceState services;
  std::optional<std::string> media_path;
  ov_host::MediaInfo media;
  // The media whose first picture has shown, and with it its size, duration
  // and rate: a generation of `media`, 0 before any.
  std::uint64_t shown_media = 0;
  // The media whose first picture the strip says is on its way: frames
  // before it showed are of the media it replaced.
  std::optional<std::uint64_t> awaited_media;
  std::optional<ov_host::TransportState> transport;
  FrameTiming frame_timing;
  ov_host::ZoomState zoom;
  bool shows_original = false;

  // Performance.
  perform_controller::Controller perform;
  std::shared_ptr<const ov_host::render::Performance> performance;  // the recorded moves
  std::shared_ptr<const ov_host::render::LookTimeline> look_timeline;
  std::shared_ptr<RenderSnapshotSlot> render_snapshot;
  std::shared_ptr<EvalState> eval_state;
  std::optional<std::uint64_t> recording_pass;  // the pass being recorded
  std::uint64_t last_pass = 0;                  // pass numbers and snapshot revisions
  std::optional<Bank> held_base_values;         // the pass base
  std::optional<MacroAmounts> held_macros;
  bool performance_armed = false;
  bool evaluator_installed = false;  // every publish then invalidates the preview
  bool awaiting_transport = false;
  bool performance_dirty = false;    // the look timeline needs rebuilding
  std::uint64_t pass_serial = 0;     // generation of the recorded moves and document
  std::uint64_t session_generation = 0;
  bool analysis_wanted = false;
  std::optional<AnalysisConfig> sent_analysis;

  // Launch.
  bool launch_finished = false;
  bool idle_card_shown = true;

  // Shared interfaces.
  std::shared_ptr<ov_host::Host> host;
  std::shared_ptr<const Core> core;
  std::shared_ptr<prefs::Prefs> prefs;
  std::shared_ptr<const ov_host::Clock> clock;
  CoreCatalog catalog;

 private:
  Model(std::shared_ptr<ov_host::Host> host, std::shared_ptr<const Core> core, std::shared_ptr<prefs::Prefs> prefs,
        std::shared_ptr<const ov_host::Clock> clock, std::shared_ptr<EvalState> eval_state);

  void load_user_looks();
  void set_problem(std::string text) { status.problem = std::move(text); }
  // A file written is newer news than a problem still shown (a refusal of
  // the try before), which would otherwise hide it.
  void tell_written(std::string text) {
    status.status = std::move(text);
    status.problem.reset();
  }
  void raise(Changes bits) { state.pending_changes |= bits; }
  bool clock_running() const;
  void close_pass(std::uint64_t pass, double time);
  void expire_texts(const Observed& before);
  void check_audition();
  void keep_passes();
  void configure_analysis();
  std::optional<double> working_value(std::string_view key) const;

  // The performance model's own steps.
  struct SequenceEntry {
    session::Id cue;
    std::optional<session::PerformStep> step;
  };
  std::vector<SequenceEntry> sequence_entries() const;
  std::size_t sequence_length() const;
  bool on_sequence() const;
  void show_pad(const Bank& values, const MacroAmounts& amounts, std::size_t index);
  void end_take(std::optional<double> end_time);
  void wrap_loop();
  void advance_sequence(double beat);
  void promote_reviewable_take();
  double current_take_time();

  // Arms applied here.
  void undo_or_redo(bool redo);
  void set_macro(std::uint32_t index, double value, const std::optional<std::string>& key);
  void apply_values(const std::string& name, const Bank& values);
  void apply_s1(ExtensionIntent& intent);
  void step_look(std::int32_t step);
  void set_gradient(PaletteSource palette, const ColorGradient& gradient, bool base);
  void reset_colors(const std::vector<std::string>& keys, bool base);
  void swap_duotone_colors();
  bool put_stages(const std::vector<std::string>& stages, const Bank& source, const std::string& undo_key);
  void hold_b();
  void clear_b();
  void swap_ab();
  void set_split_position(double position);
  void fire(ParamId id);
  void set_glitch_hold(bool on);
  void apply_inspector(InspectorIntent& intent);
  void set_qualifier_range(const QualifierSource& source, double low, double high, double softness, bool base);
  void set_qualifier_mode(const QualifierSource& source, std::uint32_t mode, bool base);
  void reset_qualifier(const QualifierSource& source, bool base);
  void set_source_b(const std::optional<std::string>& path);
  void set_drift(const std::string& key, double value, bool base);
  void set_ringing_bands(const std::string& label, const std::map<std::string, double>& changes);
  void solo_ringing_band(std::optional<std::uint64_t> band);
  void reset_stages_to_neutral(const std::vector<std::string>& stages, const std::string& label);
  void apply_interface(InterfaceIntent& intent);
  void nudge_parameter(ParamId id, std::int32_t direction, bool coarse);
  void apply_audio(AudioIntent& intent);
  void apply_transport(TransportIntent& intent);
  void apply_sources(SourceIntent& intent);
  void apply_services(ServiceIntent& intent);
  // False for the arms that are not the export's or the render queue's.
  bool apply_export(ServiceIntent& intent);
  void start_export(const intent::services::StartExport& request);
  void enqueue_renders(const intent::services::EnqueueRenders& request);
  void take_export_events();
  void host_event(const ov_host::HostEvent& event);
  void live_state_event(const ov_host::LiveState& state);
  void output_state_event(const ov_host::OutputState& state);
  void recording_state_event(const ov_host::RecordingState& state);
  void fetch_screen_sources();
  void restore_outputs();
  bool select_audio_source(ov_host::AudioSource source, const std::optional<std::string>& uid);
  void remember_audio_source(ov_host::AudioSource source, const std::optional<std::string>& uid);
  void list_live_sources(LiveSourcesReply reply);
  bool start_live(const ov_host::LiveSource& source, bool as_source_b);
  void stop_live(bool source_b);
  void render_preview(RenderPreviewReply reply, std::uint32_t width, std::uint32_t height, bool with_unprocessed);
  void explore(std::uint64_t seed, bool mutate);
  void stop_services();
  void step_frames(std::int32_t frames);
  void end_current_pass();
  void set_zoom(const ov_host::HostResult<ov_host::ZoomState>& answer);
  ov_core::Result<void, HostError> export_still(const std::string& path, bool overwrite);
  bool load_song(const std::filesystem::path& path);
  void set_song_placement(const ov_host::SongPlacement& placement);
  void set_song(const std::string& path);
  void seek_song(double time);
  std::optional<ModulatorSlot> free_modulator_slot(bool global) const;
  void open_modulation_drawer(std::optional<ModulatorSlot> slot);
  void reveal_perform_panel();

  // The performance intents with work of their own.
  double clock_time() const;
  void scale_tempo(double factor);
  void tap_tempo();
  void restart_bar();
  void osc_beat(std::optional<double> beat);
  bool heard_tempo(double bpm, double beat, double confidence);
  void midi_clock(double bpm, double beat, double time, bool running);
  void song_progress(double position, double duration, bool playing, bool ready);
  void sound_hits(const std::vector<double>& times);
  void set_driver(perform_controller::AdvanceDriver driver);
  void set_advance_beats(double beats);
  void restore_settings(const std::optional<session::PerformSettings>& settings);
  bool perform_action(const std::string& action);
  void move_steps(const std::set<session::Id>& steps, std::size_t index);
  void remove_step(const session::Id& step);
  void set_step_timing(const session::Id& step, std::optional<double> duration,
                       std::optional<perform_controller::Transition> transition);
  void set_sequence_membership(const session::Id& cue, bool in_sequence);
  void add_library_look(const std::string& name);
  void show_session_look(const session::Id& cue);
  void fire_pad_held(const session::Id& cue);
  bool add_osc_trigger(const session::OscLookTrigger& trigger, const session::Id& cue,
                       const std::optional<session::Id>& replaces);
  // None removes the trigger; a timing retimes it.
  bool edit_osc_trigger(const session::Id& cue, const session::Id& trigger, std::optional<session::Timing> timing);
  bool replace_document(std::optional<session::PerformDocument> document, bool keep_workspace);
  void set_loop_range(double start, double end, bool enabled);
  void set_event_transition(const session::Id& event, double duration, perform_controller::Transition transition);
  void remove_events(const std::set<session::Id>& events);
  void replace_recorded_moves(ov_host::render::Performance moves);
  void clear_recorded_moves();
  void discard_take();
  void clear_set();
  void use_take_and_rewind();
  void set_song_playing(bool playing);

  // Operations of the performance model the cycle calls.
  void prepare_live_tuning();
  void begin_pass_if_recording();
  void record_parameter(ParamId id, std::optional<double> time, double value);
  void record_macro(std::uint32_t index, std::optional<double> time, double amount);
  void record_take_glitch(bool on);
  void stop_take_if_routing_changed();
  void follow_midi_clock(double bpm, double beat, double now, bool running);
  void record_performance_glitch(bool on);
  void record_take_point(const ov_host::render::Lane& lane, double value);
  void record_move(const ov_host::render::Lane& lane, double value, std::optional<double> time);
  void record_take_hit(std::uint32_t parameter);
  void record_move_hit(std::uint32_t parameter, double time);
  session::LookEvent new_event(const session::Id& cue, double time) const;
  double performance_time();
  void end_performance_pass(double time);
  void set_performance_armed(bool on);
  void finish_take(std::optional<double> end_time);
  std::optional<ov_host::render::LookTimeline> prepare_timeline();
  ov_host::HostResult<void> try_update_performance_provider();
  // Performance rendering needs the preview evaluator: media to follow and a set to play.
  bool performance_provider_needed() const;
};

}  // namespace ov_model::model
