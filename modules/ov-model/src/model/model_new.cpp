// Building the model: looks from the engine's presets, the interface
// preferences, the working session, the host's first answers and the user
// looks folder.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "ov_model/model/model.h"
#include "ov_model/recovery_writer/earlier_runs.h"
#include "ov_model/recovery_writer/recovery_claim.h"
#include "ov_model/recovery_writer/recovery_writer.h"
#include "look_file.h"
#include "ov_model/session/asset.h"

namespace ov_model::model {
namespace {

using prefs::Key;
using prefs::PrefValue;
using prefs::StringArray;

// Creation fails without this look, while a missing kNeutralLook only makes the neutral values
// come from the parameter defaults.
constexpr std::string_view kStartLook = "Living Room TV";
constexpr std::string_view kNeutralLook = "Clean Slate";
// The map is also the list of layout keys that create reads from the preferences, and each default
// fixes the type a stored value must have. A key left out here is not loaded into the layout.
std::map<Key, PrefValue> layout_defaults(const SchemaInfo& schema) {
  StringArray collapsed;
  for (const StageFamily& family : schema.families)
    if (family.collapsed_by_default) collapsed.push_back(family.identifier);
  const PrefValue empty = PrefValue::of_string_array({});
  return {
      {Key::showsLibrary, PrefValue::of_bool(true)},
      {Key::libraryWidth, PrefValue::of_double(236.0)},
      {Key::inspectorWidth, PrefValue::of_double(460.0)},
      {Key::comfortableControls, PrefValue::of_bool(true)},
      {Key::pinnedControls, empty},
      {Key::favouriteLooks, empty},
      {Key::inspectorCategoryOrder, empty},
      {Key::inspectorCollapsedFamilies, PrefValue::of_string_array(collapsed)},
      {Key::inspectorOpenSections, empty},
      {Key::showsModulationDrawer, PrefValue::of_bool(false)},
      {Key::modulationDrawerHeight, PrefValue::of_double(300.0)},
      {Key::detachedPanels, empty},
      {Key::openPanelWindows, empty},
      {Key::panelWindowFrames, empty},
      {Key::sidebarTab, PrefValue::of_string("library")},
      {Key::drawerTab, PrefValue::of_string("live")},
      {Key::performEditorTab, PrefValue::of_string("live")},
      {Key::uiMode, PrefValue::of_string(std::string(prefs::kSimpleInterfaceMode))},
  };
}

// A stored value; read errors count as nothing stored.
std::optional<PrefValue> stored(prefs::Prefs& store, Key key) {
  auto value = store.get(key);
  if (!value) return std::nullopt;
  return *value;
}

// The text when `value` is one of `accepted`, else `fallback`.
std::string one_of(const PrefValue& value, std::initializer_list<std::string_view> accepted,
                   std::string_view fallback) {
  // A value that is not text ends at the fallback too, just like an unknown word.
  if (const auto* text = value.get_if<std::string>())
    for (std::string_view word : accepted)
      if (*text == word) return *text;
  return std::string(fallback);
}

}  // namespace

std::string ModelError::text() const {
  if (kind == Kind::NoBuiltInLooks) return "the engine has no built-in looks";
  return "host: " + host.message;
}

// The catalog is built from the member core, not from the parameter, so core has to be declared
// before catalog in the class.
Model::Model(std::shared_ptr<ov_host::Host> host_, std::shared_ptr<const Core> core_,
             std::shared_ptr<prefs::Prefs> prefs_, std::shared_ptr<const ov_host::Clock> clock_,
             std::shared_ptr<EvalState> eval_state_)
    : eval_state(std::move(eval_state_)),
      host(std::move(host_)),
      core(std::move(core_)),
      prefs(std::move(prefs_)),
      clock(std::move(clock_)),
      catalog(core) {}

Model::~Model() = default;

// The model is built bare and then filled in step by step. A missing start look or a failed first
// answer from the host ends creation, and the half-built model is destroyed with its unique_ptr.
// Trouble with preferences, recovery, pushing values, the audio source or the looks folder does
// not stop it.
ov_core::Result<std::unique_ptr<Model>, ModelError> Model::create(std::shared_ptr<ov_host::Host> host,
                                                                  std::shared_ptr<const Core> core,
                                                                  std::shared_ptr<prefs::Prefs> prefs,
                                                                  std::shared_ptr<const ov_host::Clock> clock,
                                                                  std::shared_ptr<EvalState> eval_state,
                                                                  SupportPaths paths) {
  std::unique_ptr<Model> model(
      new Model(std::move(host), std::move(core), std::move(prefs), std::move(clock), std::move(eval_state)));
  Model& m = *model;

  // Built-in looks go in first and user looks are appended later, so the look_index chosen below
  // still points at the start look afterwards.
  for (const Preset& preset : m.core->presets()) m.looks.push_back(looks::Look::built_in(preset));

  const auto named = [&](std::string_view name) {
    // The match is exact, letter case included. Only built-in looks are in the list at this point,
    // so a user look with the same name cannot be taken instead.
    return std::find_if(m.looks.begin(), m.looks.end(), [&](const looks::Look& look) { return look.name == name; });
  };
  if (const auto neutral = named(kNeutralLook); neutral != m.looks.end()) {
    m.neutral_values = neutral->values;
  } else {
    for (std::size_t i = 0; i < kParameterCount; ++i)
      m.neutral_values[i] = m.core->descriptor(param_at(i)).default_value;
  }

  const auto start = named(kStartLook);
  if (start == m.looks.end()) return ov_core::err(ModelError{ModelError::Kind::NoBuiltInLooks, {}});
  m.look_index = static_cast<std::size_t>(start - m.looks.begin());
  m.base_values = start->values;
  m.values = start->values;

  for (std::size_t i = 0; i < kParameterCount; ++i)
    if (m.core->descriptor(param_at(i)).kind == ParamKind::TriggerTime) m.trigger_params.push_back(param_at(i));

  const double now = m.clock->now();

  // Interface preferences: stored values of the right type replace defaults.
  std::map<Key, PrefValue> layout = layout_defaults(m.core->schema());
  for (auto& [key, value] : layout)
    if (auto saved = stored(*m.prefs, key); saved && saved->type() == value.type()) value = std::move(*saved);
  // Panel windows start closed whatever was stored.
  layout.at(Key::openPanelWindows) = PrefValue::of_string_array({});
  const std::string drawer = one_of(layout.at(Key::drawerTab), {"live", "timeline", "modulation"}, "live");
  layout.at(Key::drawerTab) = PrefValue::of_string(drawer);
  const bool timeline_editor = one_of(layout.at(Key::performEditorTab), {"timeline"}, "") == "timeline";
  // Either preference is enough to choose the timeline: a stored "live" here with the drawer on
  // "timeline" gives "timeline", while a drawer on "modulation" leaves "live".
  layout.at(Key::performEditorTab) = PrefValue::of_string(timeline_editor || drawer == "timeline" ? "timeline" : "live");
  layout.at(Key::sidebarTab) = PrefValue::of_string(one_of(layout.at(Key::sidebarTab), {"saved", "library"}, "library"));
  layout.at(Key::uiMode) = PrefValue::of_string(one_of(
      layout.at(Key::uiMode), {prefs::kSimpleInterfaceMode, prefs::kFullInterfaceMode}, prefs::kSimpleInterfaceMode));
  // A stored 300 becomes 400 and 1000 becomes 680. NaN is caught first because std::clamp would
  // hand it back unchanged.
  if (const double* width = layout.at(Key::inspectorWidth).get_if<double>())
    layout.at(Key::inspectorWidth) = PrefValue::of_double(std::isnan(*width) ? 400.0 : std::clamp(*width, 400.0, 680.0));

  if (auto saved = stored(*m.prefs, Key::recentSessions))
    if (const auto* list = saved->get_if<StringArray>()) m.state.recent_sessions = *list;

  session::Session& working = m.state.session;
  // The whole session is replaced here, so the stored preferences below have to be applied after
  // it.
  working = session::Session::create("builtin:Clean Slate", {}, {});
  working.perform_document = session::PerformDocument{};
  working.perform_document->workspace = "live";
  // The session's own source is the fallback, so an unknown word changes nothing. A stored "file"
  // is not among the accepted words either.
  if (auto saved = stored(*m.prefs, Key::audioSource))
    working.audio_source = one_of(*saved, {"off", "movie", "input"}, working.audio_source);
  if (auto saved = stored(*m.prefs, Key::songInRender))
    if (const bool* on = saved->get_if<bool>()) working.song_in_render = *on;
  // Only 0 to 3 are taken; -1, 4 or a value of another type leaves the session's codec as it was.
  if (auto saved = stored(*m.prefs, Key::exportCodec))
    if (const auto* codec = saved->get_if<std::int64_t>(); codec && *codec >= 0 && *codec <= 3)
      working.codec = *codec;

  if (!paths.recovery.empty()) {
    // The first slot's path is copied because paths.recovery may be replaced below, while the
    // message and the search for an earlier run's copy still need the original.
    const std::filesystem::path first = paths.recovery;
    // A slot a running window holds is that window's current work, not an
    // earlier run's: this run keeps its copy in a slot of its own.
    if (auto slot = recovery_writer::claim_free_slot(first)) {
      if (slot->recovery != first)
        std::fprintf(stderr, "orvelune: recovery: another running Orvelune keeps its copy in %s; this run keeps its own in %s\n",
                     first.parent_path().c_str(), slot->recovery.parent_path().c_str());
      // The claim moves into the model's state, so it is held beyond this block and not dropped
      // when slot goes out of scope.
      m.state.recovery_claim = std::move(slot->claim);
      paths.recovery = std::move(slot->recovery);
    } else {
      // With every slot taken the model still starts. The reason is kept in the state, and the
      // path is cleared so that no earlier copy is looked for and the state records no recovery
      // path.
      m.state.autosave_problem = recovery_writer::autosave_problem_text(session::Problem::io(
          std::to_string(recovery_writer::kRecoverySlots) + " other running windows keep copies already"));
      std::fprintf(stderr, "orvelune: recovery: %s\n", m.state.autosave_problem->c_str());
      paths.recovery.clear();
    }
    // An earlier run's copy moves aside, so the current work can have its own.
    if (!paths.recovery.empty())
      m.state.recovery_pending =
          recovery_writer::take_earlier_recovery(paths.recovery, m.catalog, first).has_value();
  }
  // These are the parameters' own defaults, not the start look's values. They must be set before
  // inactive_flags reads them below.
  for (std::size_t i = 0; i < kParameterCount; ++i)
    m.state.global_values[i] = m.core->descriptor(param_at(i)).default_value;
  // The writer gets a catalog object of its own, separate from m.catalog, built on the same core.
  m.state.recovery =
      std::make_unique<recovery_writer::RecoveryWriter>(std::make_shared<const CoreCatalog>(m.core));
  // Moved only now because the recovery steps above still change paths; it must not be read after
  // this. load_user_looks takes the looks folder from the state, so this has to come before that
  // call.
  m.state.paths = std::move(paths);
  m.state.layout = std::move(layout);
  m.state.recovery_due_at = now + 30;

  m.performance = std::make_shared<const ov_host::render::Performance>();
  // The snapshot is filled completely before the slot takes it over. It needs the values, the
  // performance and trigger_params, which are all set by now.
  auto snapshot = std::make_shared<RenderSnapshot>();
  snapshot->base_values = m.base_values;
  snapshot->values = m.values;
  snapshot->performance = m.performance;
  for (ParamId id : m.trigger_params) snapshot->trigger_parameters.push_back(static_cast<std::uint32_t>(index(id)));
  m.render_snapshot = std::make_shared<RenderSnapshotSlot>(std::move(snapshot));

  // The media, transport and zoom answers are required: the first one that fails is returned as a
  // Host error and the model is given up.
  auto media = m.host->media_info();
  if (!media) return ov_core::err(ModelError{ModelError::Kind::Host, media.error()});
  m.media = *media;
  auto transport = m.host->transport_state();
  if (!transport) return ov_core::err(ModelError{ModelError::Kind::Host, transport.error()});
  m.transport = *transport;
  auto zoom = m.host->zoom_state();
  if (!zoom) return ov_core::err(ModelError{ModelError::Kind::Host, zoom.error()});
  m.zoom = *zoom;

  // The controller and the frame timing share the one clock reading taken earlier, so they start
  // from the same moment.
  m.perform = perform_controller::Controller::create(now);
  m.frame_timing.window_start = now;
  m.frame_timing.shown_at = now;

  // A stored value that is not a bool turns the menu bar off; with nothing stored the flag keeps
  // its initial value.
  if (auto saved = stored(*m.prefs, Key::menuBarEnabled))
    m.services.menu_bar_enabled = saved->get_if<bool>() && *saved->get_if<bool>();

  m.core->inactive_flags(m.values, &m.state.global_values, m.inactive);
  // A failed push is only reported, and the model is still returned.
  if (auto pushed = m.try_push_values(); !pushed) m.set_problem(pushed.error().message);

  m.load_user_looks();

  const std::string& source = working.audio_source;
  // Any word other than "file", "input" or "off" selects the movie's sound, "movie" itself
  // included.
  const auto audio = source == "file"    ? ov_host::AudioSource::File
                     : source == "input" ? ov_host::AudioSource::Input
                     : source == "off"   ? ov_host::AudioSource::Off
                                         : ov_host::AudioSource::Movie;
  if (auto told = m.host->set_audio_source(audio); !told) m.set_problem(told.error().message);

  // Comes after load_user_looks, when the list holds both built-in and user looks.
  m.reconcile_look_references();
  return model;
}

void Model::load_user_looks() {
  std::error_code ec;
  std::filesystem::directory_iterator listing(state.paths.looks, ec);
  if (ec) {
    // A missing folder is no problem to report: write_look_file creates it at the first save.
    if (ec != std::errc::no_such_file_or_directory) set_problem(ec.message());
    return;
  }
  std::vector<std::filesystem::path> entries;
  // Stepping with an error code avoids an exception. If the listing breaks off midway, the entries
  // read so far are still loaded.
  for (; listing != std::filesystem::directory_iterator(); listing.increment(ec)) {
    if (ec) break;
    entries.push_back(listing->path());
  }
  // The paths are gathered first because a directory lists its files in no set order; sorting them
  // makes the order of the looks repeatable.
  for (const std::filesystem::path& path : looks::user_look_files(std::move(entries))) {
    std::string why;
    // text and bank stay in scope through the whole chain, so the second branch runs only with
    // text that was read, and the last one can still ask bank for its error.
    if (const auto text = read_look_file(path); !text) {
      why = text.error();
    } else if (auto bank = look_values(*core, *text)) {
      // The name comes from the file name, not from the JSON: "VHS.json" gives the look "VHS" with
      // the id "user:VHS". The path is kept as listed, because the cleaned-up name may no longer
      // spell the file's real bytes.
      looks.push_back(looks::Look::user(session::lossy_utf8(path.stem().string()), *bank, path));
      continue;
    } else {
      why = bank.error().message;
    }
    // A look that vanished without a word looks like a lost file.
    const std::string file = session::lossy_utf8(path.filename().string());
    std::fprintf(stderr, "orvelune: looks: %s was skipped: %s\n", file.c_str(), why.c_str());
    // forget_skipped finds this entry by comparing file names, so both places must make the text
    // the same way, through lossy_utf8 of the file name. The reason is moved only after it has
    // been printed.
    skipped_looks.push_back({file, std::move(why)});
  }
}

}  // namespace ov_model::model
