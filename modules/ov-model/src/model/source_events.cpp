// The host's reports about live inputs, outputs, live recording and screen
// capture, turned into the model's own copies, messages and follow-up calls.
#include "ov_model/model/model.h"
#include "overloaded.h"

namespace ov_model::model {
namespace {

bool same_source(const std::optional<ov_host::LiveSource>& a, const std::optional<ov_host::LiveSource>& b) {
  return a == b;  // kind, id, name and detail
}

// A reported text that is new since the last report.
bool newly(const std::optional<std::string>& now, const std::optional<std::string>& before) {
  // An empty present text is never new, and a text that differs from the last one is. A message
  // repeated in several reports therefore reaches the user once, provided the caller compares
  // before it stores the new report.
  return now && now != before;
}

// The saved orientation bits of a live source: flip, then mirror.
std::int64_t saved_orientation(prefs::Prefs& store, const std::string& id) {
  // A failed read, a missing value and a value that is not an integer map all give 0, the same as
  // an id with no entry: neither flip nor mirror.
  auto stored = store.get(prefs::Key::liveOrientation);
  if (!stored || !*stored) return 0;
  const auto* map = (*stored)->get_if<prefs::IntegerMap>();
  if (!map) return 0;
  const auto found = map->find(id);
  return found == map->end() ? 0 : found->second;
}

}  // namespace

// Routes one host event to its handler. The three state reports go to handlers that compare them
// with the model's last copy and raise their own change flags. A screen sources event only sets or
// clears the permission message here; its list is taken up by complete_screen_sources. Every other
// event falls to the empty generic case.
void Model::source_event(const ov_host::HostEvent& event) {
  std::visit(Overloaded{
                 [&](const ov_host::LiveState& s) { live_state_event(s); },
                 [&](const ov_host::OutputState& s) { output_state_event(s); },
                 [&](const ov_host::RecordingState& s) { recording_state_event(s); },
                 [&](const ov_host::ScreenSourcesEvent& e) {
                   if (e.error) {
                     sources.screen_capture_message =
                         "Orvelune needs Screen Recording permission to capture screens and windows. Allow it, then "
                         "reopen Orvelune.";
                   } else {
                     sources.screen_capture_message.reset();
                   }
                   raise(changes::MEDIA);
                 },
                 [](const auto&) {},
             },
             event);
}

void Model::live_state_event(const ov_host::LiveState& next) {
  // A copy, not a reference: sources.live is overwritten halfway down, and the stopped-input test
  // after that still needs the old state.
  const ov_host::LiveState before = sources.live;
  // Tested ahead of the equality return below, so a file path chosen since the last report is
  // dropped even when the report itself repeats.
  if (next.source_b && state.source_b_path) {
    // A live Source B replaces the file.
    state.source_b_path.reset();
    schedule_session_autosave();
    raise(changes::MEDIA);
  }
  if (next == before) return;

  const bool same_a = same_source(next.source_a, before.source_a);
  // Source B counts as changed by kind and id alone, so a new name or detail for the same source
  // does not touch the keyer. A source that went away is no change either.
  const bool source_b_changed = next.source_b && next.has_source_b &&
                                (!before.source_b || before.source_b->kind != next.source_b->kind ||
                                 before.source_b->id != next.source_b->id);
  // Runs when live input starts and also when Source A is swapped while live. A repeat report
  // about the same running source must not get here, or it would disarm the performance again.
  if (next.live && (!before.live || !same_a)) {
    // A new live input replaces whatever the picture source was.
    media_path.reset();
    // With the transport gone, toggle_play, pause, try_seek and step_frames return early until a
    // new one is set.
    media = {};
    transport.reset();
    idle_card_shown = false;
    performance_armed = false;
    performance = std::make_shared<const ov_host::render::Performance>();
    ++pass_serial;
    clear_live_triggers();
    // A failure here is shown as a problem but does not stop the switch, because the host is
    // already live.
    if (auto updated = try_update_performance_provider(); !updated) set_problem(updated.error().message);
    if (auto pushed = try_push_values(); !pushed) set_problem(pushed.error().message);
  }
  // The ended messages are compared with the old state, so each is shown when it first appears or
  // changes.
  if (newly(next.ended, before.ended)) set_problem(*next.ended);
  if (newly(next.source_b_ended, before.source_b_ended)) set_problem(*next.source_b_ended);
  // Stored before the orientation step, which writes its flip and mirror into this copy; storing
  // later would overwrite them with the host's reported values.
  sources.live = next;

  if (next.live && !same_a && next.source_a) {
    const std::int64_t bits = saved_orientation(*prefs, next.source_a->id);
    // Bit 1 is flip and bit 2 is mirror: a saved 3 sets both, a saved 2 only mirrors, and 0 clears
    // both for a source with nothing saved.
    const bool flip = bits & 1;
    const bool mirror = bits & 2;
    if (auto oriented = host->set_live_orientation(flip, mirror); !oriented) {
      set_problem(oriented.error().message);
    } else {
      // The model's copy follows only once the host has accepted the orientation, so after a
      // failure it still shows what the host reported.
      sources.live.flip = flip;
      sources.live.mirror = mirror;
    }
  } else if (!next.live && before.live) {
    // The live input stopped: a recording of it ends first, then the idle card.
    if (sources.recording.recording)
      if (auto stopped = host->stop_recording(); !stopped) set_problem(stopped.error().message);
    idle_card_shown = true;
    if (auto shown = host->show_idle(ov_host::IdleCard::resting()); !shown) set_problem(shown.error().message);
    if (auto pushed = try_push_values(); !pushed) set_problem(pushed.error().message);
  }
  // Left until the new live state is stored, so the parameter edit it may make runs against the
  // new Source B.
  if (source_b_changed) show_source_b();
  raise(changes::SERVICES | changes::MEDIA);
}

// Takes over the output state and uses the same report as the occasion to look at the camera
// installer, which may be absent. A changed install state goes through apply as an intent; an
// unchanged one is left alone.
void Model::output_state_event(const ov_host::OutputState& next) {
  if (ov_host::CameraInstaller* installer = host->camera_installer()) {
    if (auto install = installer->state(); !install) {
      set_problem(install.error().message);
    } else if (*install != services.camera_install) {
      apply(intent::Services{intent::services::CameraInstallChanged{*install}});
    }
  }
  // Only the step from enabled to disabled is saved here, so repeated reports of a disabled
  // display write no preference.
  if (sources.output.display.enabled && !next.display.enabled)
    persist_pref(prefs::Key::displayOut, prefs::PrefValue::of_bool(false));
  // Compared before the next line stores it; the other way round they would always be equal.
  if (next != sources.output) raise(changes::SERVICES);
  sources.output = next;
}

// Follows a recording from running through finishing to its end, and handles the end once. Since
// `before` refers to the stored state itself, that state may be replaced only after the last
// comparison.
void Model::recording_state_event(const ov_host::RecordingState& next) {
  const ov_host::RecordingState& before = sources.recording;
  if (newly(next.error, before.error)) set_problem("Recording failed: " + *next.error);
  if (next.recording) {
    if (newly(next.space_warning, before.space_warning)) set_problem(*next.space_warning);
  } else if (!next.finishing && (before.recording || before.finishing)) {
    // The recording has just ended.
    if (next.path) {
      // Shows the file name without its folder: a path ending in "clips/take 1.mov" gives "Saved
      // take 1.mov".
      const std::string saved = "Saved " + session::lossy_utf8(std::filesystem::path(*next.path).filename().native());
      if (next.error) {
        // A recording that failed but left a file gets a plain status line and is not remembered
        // as the saved recording.
        status.status = saved;
      } else {
        sources.saved_recording = *next.path;
        tell_written(saved);
      }
      if (sources.reveal_finished_recording)
        if (auto revealed = host->reveal_recording(*next.path); !revealed) set_problem(revealed.error().message);
    }
    // The wish to reveal the file holds for one recording, and it is dropped even if that
    // recording ended without a path.
    sources.reveal_finished_recording = false;
  }
  if (next != before) raise(changes::SERVICES);
  sources.recording = next;
}

// Cameras come first, then frame shares, then the screen sources if they are included. If either
// host query fails, its error is the whole answer and no partial list is returned.
ov_host::HostResult<std::vector<ov_host::LiveSource>> Model::live_sources() const {
  auto found = host->live_sources(ov_host::LiveKind::Camera);
  if (!found) return found;
  auto shared = host->live_sources(ov_host::LiveKind::FrameShare);
  if (!shared) return shared;
  std::vector<ov_host::LiveSource> all = std::move(*found);
  all.insert(all.end(), shared->begin(), shared->end());
  if (live.include_screen_sources) all.insert(all.end(), live.screen_sources.begin(), live.screen_sources.end());
  return all;
}

void Model::complete_screen_sources(const ov_host::ScreenSourcesEvent& event) {
  // A failed capture query empties the list, so screens from an earlier query are not offered
  // again.
  live.screen_sources = event.error ? std::vector<ov_host::LiveSource>{} : event.sources;
  const auto answer = live_sources();
  // The waiters are taken out of the member before the first reply, so the loop walks its own list
  // and nobody is answered twice. All of them get the same answer, made once above.
  for (LiveSourcesReply& waiter : std::exchange(live.waiters, {})) {
    if (answer) {
      waiter.send(*answer);
    } else {
      waiter.send(ov_core::err(answer.error()));
    }
  }
  raise(changes::MEDIA);
}

// Asks the host for the state and feeds it through the same handler as a reported one, so an end
// noticed this way gets the same follow-up. If the query fails, the last known state stays.
void Model::refresh_source_recording() {
  if (auto now = host->recording_state()) recording_state_event(*now);
}

void Model::show_source_b() {
  // The keyer's fill 0 is "Black", 4 "Source B"; another fill was chosen on purpose.
  if (value("keyFill", false) == 0) edit_parameter(ParamId::keyFill, 4);
}

}  // namespace ov_model::model
