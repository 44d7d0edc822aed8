// Replays seeded random sequences over the whole intent type and checks after
// every step that the model still holds a session the application would
// save and open again, and that its own invariants hold.
#include <unistd.h>

#include <random>
#include <sstream>

#include "model_fixture.h"

namespace ov_model::testing {
namespace {

namespace general = intent::general;
namespace pc = perform_controller;
namespace pi = perform_controller::intent;
using session::Id;

// Random payloads, biased towards the values that break things: edges of
// ranges, non-finite numbers, relative paths, stale identifiers.
struct Gen {
  // The payload choices, the arms and the clock steps come from this one generator, so a seed and
  // a step number locate a failure. Adding or removing a single draw shifts everything after it.
  // The standard library's distributions differ between implementations, so a seed need not replay
  // the same way on another platform.
  std::mt19937_64 rng;
  // Not owned. cue(), event(), look_id() and session() read the live model through it, so it must
  // point at the model under test before they are called.
  model::Model* model = nullptr;
  std::filesystem::path folder;

  // Returns 0 to n - 1. n must be at least 1: for 0 the upper bound wraps round to the largest
  // size_t.
  std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); }
  bool flag() { return below(2) == 1; }
  // The items must not be empty. The result refers into the vector, so a caller passing a braced
  // list has to copy the value within the same statement. Such a list also needs the type spelled
  // out, since it can't be deduced.
  template <class T>
  const T& pick(const std::vector<T>& items) { return items[below(items.size())]; }

  // Seven draws in ten give an edge value and three an ordinary number from -2 up to 2. Callers
  // scale the result to reach larger ranges, which keeps NaN and the infinities as they are.
  double num() {
    switch (below(10)) {
      case 0: return 0;
      case 1: return -0.0;
      case 2: return 1;
      case 3: return -1;
      case 4: return std::nan("");
      case 5: return flag() ? INFINITY : -INFINITY;
      case 6: return flag() ? 1e9 : -1e9;
      default: return std::uniform_real_distribution<double>(-2, 2)(rng);
    }
  }
  // Half of the draws are ordinary times below 90. The rest are split evenly between NaN, -1 and
  // 0.
  double time() {
    switch (below(6)) {
      case 0: return std::nan("");
      case 1: return -1;
      case 2: return 0;
      default: return std::uniform_real_distribution<double>(0, 90)(rng);
    }
  }
  // The limit itself is never drawn: small(10) gives 0 to 9.
  std::uint32_t small(std::uint32_t limit) { return static_cast<std::uint32_t>(below(limit)); }
  ParamId param() { return param_at(below(kParameterCount)); }
  // One draw in four is an unknown key, one comes from the short list, and the other two are the
  // key of a random parameter.
  std::string key() {
    switch (below(4)) {
      case 0: return "nope";
      case 1: return pick<std::string>({"mod1Target", "mod2Depth", "keyFill", "ring2Enabled", "feedbackKeyHue"});
      default: return std::string(param().key());
    }
  }
  // A pool of ten strings makes the same key recur often within a run, so gestures and edits meet
  // keys that were used before.
  std::string undo_key() {
    return pick<std::string>({"p:noise", "m:0", "global-mod:depth", "recorded-moves:edit", "sequence-move",
                              "timeline-remove", "take-promote:1", "swap", "look:3", ""});
  }
  // Mixes look names with blank, long, non-ASCII and slash-bearing ones.
  std::string name() {
    return pick<std::string>({"Living Room TV", "Clean Slate", "Orvelune", "", "   ", "Dusk/Dawn", std::string(70, 'x'),
                              "Pad", "café", "unknown look"});
  }
  // Paths that read: absolute, relative (the test runs in its own folder) or missing.
  std::string source_path() {
    return pick<std::string>({"clip.mov", "../clip.mov", "", (folder / "clip.mov").string(),
                              (folder / "song.wav").string(), "/nonexistent/file.mov"});
  }
  // Paths that may be written: always inside the test's folder.
  std::string target_path() {
    return (folder / pick<std::string>({"out.orvelune", "look.json", "still.png", "movie.mov", "rec/take.mov"}))
        .string();
  }
  Id cue() {
    // The checks for a missing or empty list come first because pick can't take an empty vector.
    // With cues present, three draws in four name a real one and the fourth is a fresh id that
    // matches nothing.
    if (model->state.session.cues && !model->state.session.cues->empty() && below(4) != 0)
      return pick(*model->state.session.cues).id;
    return Id::fresh();
  }
  // With both events and steps present, half the ids are events, a quarter steps and a quarter
  // come from cue(). An intent that expects an event therefore also gets ids of the wrong kind.
  Id event() {
    const auto& document = model->state.session.perform_document;
    if (document && !document->events.empty() && flag()) return pick(document->events).id;
    if (document && !document->steps.empty() && flag()) return pick(document->steps).id;
    return cue();
  }
  std::string look_id() {
    if (below(5) == 0) return "user:missing";
    // Relies on the library holding at least one look.
    return pick(model->looks).id;
  }
  std::vector<double> times() {
    std::vector<double> out(below(6));
    // Filled in place, so later entries often repeat the first one. The list is left unsorted and
    // may hold NaN or negative times.
    for (double& t : out) t = flag() && !out.empty() ? out.front() : time();
    return out;
  }
  session::LookEvent look_event() {
    session::LookEvent e;
    // An existing id is reused about half the time, which puts duplicate ids into documents and
    // pastes.
    e.id = flag() ? Id::fresh() : event();
    e.cue_id = cue();
    e.time = time();
    e.transition = pick<std::string>({"cut", "glide", "syncKick", "glitch", "wobble"});
    e.duration = flag() ? num() : 1;
    return e;
  }
  session::PerformDocument document() {
    session::PerformDocument d;
    d.workspace = pick<std::string>({"live", "arrange", "stage"});
    for (std::size_t i = below(4); i > 0; --i) d.events.push_back(look_event());
    for (std::size_t i = below(3); i > 0; --i) d.steps.push_back({Id::fresh(), cue(), std::nullopt, num()});
    // Start and end are drawn separately, so the range may be reversed, empty or NaN.
    if (flag()) d.loop_range = session::LoopRange{flag(), time(), time()};
    return d;
  }
  // Lanes may share a key and the points in a pass aren't in time order, so the model receives
  // recordings it has to sort out or refuse.
  ov_host::render::Performance moves() {
    ov_host::render::Performance p;
    for (std::size_t i = below(3); i > 0; --i) {
      ov_host::render::Lane lane;
      lane.key = pick<std::string>({"p:noise", "m:age", "glitch", ""});
      ov_host::render::Pass pass;
      for (std::size_t j = below(4); j > 0; --j) pass.points.push_back({time(), num()});
      lane.passes.push_back(pass);
      p.lanes.push_back(lane);
    }
    for (std::size_t i = below(3); i > 0; --i) p.hits.push_back({ov_host::render::RecordId::fresh(), time(), 0});
    return p;
  }
  session::Session session() {
    // Starts from the current session and disturbs at most two fields. One call in four returns it
    // unchanged, so restoring a valid session is exercised too.
    session::Session s = model->state.session;
    if (flag()) s.look_id = look_id();
    if (flag()) s.audio_source = pick<std::string>({"movie", "file", "input", "off"});
    return s;
  }
  // The type is chosen without looking at the preference key, so a key regularly receives a value
  // of the wrong type.
  prefs::PrefValue pref_value() {
    switch (below(5)) {
      case 0: return prefs::PrefValue::of_bool(flag());
      // The cast comes before the subtraction. In size_t, anything below 100 would wrap to a huge
      // number instead of going down to -100.
      case 1: return prefs::PrefValue::of_integer(static_cast<std::int64_t>(below(2000)) - 100);
      case 2: return prefs::PrefValue::of_double(num());
      case 3: return prefs::PrefValue::of_string(pick<std::string>({"live", "timeline", "modulation", "full", "simple", ""}));
      default: return prefs::PrefValue::of_string_array({"panel", look_id()});
    }
  }
};

// Every alternative of a variant, default-built, then its payload randomised
// where that matters; alternatives without an overload keep defaults.
template <class T>
void fill(T&, Gen&) {}

// Declared ahead of the first use of any<>. For a type whose overload isn't visible when its
// alternative is instantiated, the empty template above would be picked without any compile error,
// and the payload would silently stay at its defaults. A new overload needs a line here as well as
// its definition.
void fill(intent::BeginGesture& i, Gen& g);
void fill(intent::SetBaseParameter& i, Gen& g);
void fill(intent::ReplaceValues& i, Gen& g);
void fill(intent::ResetParameter& i, Gen& g);
void fill(intent::ChooseLook& i, Gen& g);
void fill(intent::PickLook& i, Gen& g);
void fill(intent::ApplyLookJson& i, Gen& g);
void fill(intent::OpenMedia& i, Gen& g);
void fill(intent::Seek& i, Gen& g);
void fill(intent::Transport& i, Gen& g);
void fill(intent::SetShowsOriginal& i, Gen& g);
void fill(intent::SetZoom& i, Gen& g);
void fill(intent::ExportStill& i, Gen& g);
void fill(intent::EndRecordedPass& i, Gen& g);
void fill(intent::SetMacro& i, Gen& g);
void fill(intent::SetPerformanceArmed& i, Gen& g);
void fill(intent::EditParameter& i, Gen& g);
void fill(intent::General& i, Gen& g);
void fill(intent::Perform& i, Gen& g);
void fill(intent::Inspector& i, Gen& g);
void fill(intent::Sources& i, Gen& g);
void fill(intent::Services& i, Gen& g);
void fill(intent::Audio& i, Gen& g);
void fill(intent::Interface& i, Gen& g);
void fill(intent::transport::StepFrames& i, Gen& g);
void fill(intent::transport::SetLoop& i, Gen& g);
void fill(general::SetSplit& i, Gen& g);
void fill(general::SetSplitPosition& i, Gen& g);
void fill(general::Fire& i, Gen& g);
void fill(general::SaveSession& i, Gen& g);
void fill(general::OpenSession& i, Gen& g);
void fill(general::RestoreSession& i, Gen& g);
void fill(general::SaveLook& i, Gen& g);
void fill(general::ExportLook& i, Gen& g);
void fill(general::ImportLook& i, Gen& g);
void fill(general::ApplyLookById& i, Gen& g);
void fill(general::DeleteLook& i, Gen& g);
void fill(general::RenameLook& i, Gen& g);
void fill(general::DuplicateLook& i, Gen& g);
void fill(general::StepLook& i, Gen& g);
void fill(general::ApplyVariation& i, Gen& g);
void fill(general::ResetParameter& i, Gen& g);
void fill(general::SetPreference& i, Gen& g);
void fill(general::TogglePinnedControl& i, Gen& g);
void fill(general::ToggleFavourite& i, Gen& g);
void fill(general::SetModulator& i, Gen& g);
void fill(general::RemoveModulator& i, Gen& g);
void fill(general::AddModulator& i, Gen& g);
void fill(general::AddAudioStarter& i, Gen& g);
void fill(general::EditColors& i, Gen& g);
void fill(general::SetGradient& i, Gen& g);
void fill(general::AddCue& i, Gen& g);
void fill(general::DuplicateCue& i, Gen& g);
void fill(general::RenameCue& i, Gen& g);
void fill(general::DeleteCue& i, Gen& g);
void fill(general::SetGlitchHold& i, Gen& g);
void fill(intent::sources::SetAudioSource& i, Gen& g);
void fill(intent::sources::StartRecording& i, Gen& g);
void fill(intent::inspector::SetSourceB& i, Gen& g);
void fill(intent::inspector::SetQualifierRange& i, Gen& g);
void fill(intent::inspector::SoloRingingBand& i, Gen& g);
void fill(intent::audio::SetAudioSource& i, Gen& g);
void fill(intent::audio::SetSong& i, Gen& g);
void fill(intent::audio::PlaceSong& i, Gen& g);
void fill(intent::audio::SeekSong& i, Gen& g);
void fill(intent::interface::PreviewLook& i, Gen& g);
void fill(intent::interface::NudgeParameter& i, Gen& g);
void fill(intent::interface::OpenSessionDocument& i, Gen& g);
void fill(intent::interface::ShowProblem& i, Gen& g);
void fill(intent::services::SetExportOptions& i, Gen& g);
void fill(intent::services::MidiClock& i, Gen& g);
void fill(intent::services::SetOutputHeight& i, Gen& g);
void fill(intent::services::StartExport& i, Gen& g);
void fill(intent::services::EnqueueRenders& i, Gen& g);
void fill(intent::services::Explore& i, Gen& g);
void fill(pi::ReplaceDocument& i, Gen& g);
void fill(pi::LoadSong& i, Gen& g);
void fill(pi::SetAudioSource& i, Gen& g);
void fill(pi::PlaceSong& i, Gen& g);
void fill(pi::AddLibraryLook& i, Gen& g);
void fill(pi::AddOscTrigger& i, Gen& g);
void fill(pi::ReplaceRecordedMoves& i, Gen& g);
void fill(pi::SetManualTempo& i, Gen& g);
void fill(pi::ScaleTempo& i, Gen& g);
void fill(pi::FollowMidiClock& i, Gen& g);
void fill(pi::FollowHeardTempo& i, Gen& g);
void fill(pi::SongProgress& i, Gen& g);
void fill(pi::SoundHits& i, Gen& g);
void fill(pi::SetFileHits& i, Gen& g);
void fill(pi::SetGlideBeats& i, Gen& g);
void fill(pi::SetAdvanceBeats& i, Gen& g);
void fill(pi::SetHitSensitivity& i, Gen& g);
void fill(pi::SetHitGap& i, Gen& g);
void fill(pi::TriggerPad& i, Gen& g);
void fill(pi::LaunchPad& i, Gen& g);
void fill(pi::FirePad& i, Gen& g);
void fill(pi::InsertStep& i, Gen& g);
void fill(pi::SetStepTiming& i, Gen& g);
void fill(pi::AddEvent& i, Gen& g);
void fill(pi::CommitTimelineEdit& i, Gen& g);
void fill(pi::RemoveEvents& i, Gen& g);
void fill(pi::SetEventTransition& i, Gen& g);
void fill(pi::SplitEvent& i, Gen& g);
void fill(pi::PasteEvents& i, Gen& g);
void fill(pi::SetLoopRange& i, Gen& g);
void fill(pi::SeekPerform& i, Gen& g);
void fill(pi::StartTake& i, Gen& g);
void fill(pi::SetSequenceMembership& i, Gen& g);
void fill(pi::BeginPadEdit& i, Gen& g);
void fill(pi::MakeVariant& i, Gen& g);

// Each intent type must be default-constructible. A type with its own overload gets that one,
// because a plain function wins over a template on an equal match.
template <class T>
T make(Gen& gen) {
  T value{};
  fill(value, gen);
  return value;
}

template <class Variant, std::size_t... I>
Variant alternative(std::size_t which, Gen& gen, std::index_sequence<I...>) {
  // Optional, so the variant needs no default state of its own. It is filled exactly when which is
  // below the number of alternatives.
  std::optional<Variant> out;
  ((I == which ? (void)out.emplace(std::in_place_index<I>, make<std::variant_alternative_t<I, Variant>>(gen))
               : void()),
   ...);
  return std::move(*out);
}

// Picks each alternative with equal chance, at each level separately. An arm nested in a wrapper
// is therefore rarer than a top-level one: with 20 arms outside and 40 inside, it comes up once in
// 800 draws. An arm added to a variant later is covered without a change here.
template <class Variant>
Variant any(Gen& gen) {
  constexpr std::size_t n = std::variant_size_v<Variant>;
  return alternative<Variant>(gen.below(n), gen, std::make_index_sequence<n>{});
}

void fill(intent::BeginGesture& i, Gen& g) { i.key = g.undo_key(); }
void fill(intent::SetBaseParameter& i, Gen& g) {
  i.param = g.param();
  i.value = g.num();
  if (g.flag()) i.key = g.undo_key();
}
void fill(intent::ReplaceValues& i, Gen& g) {
  i.name = g.name();
  *i.values = g.model->values;
  // Starts from the live bank and overwrites up to three entries, so most of the bank stays
  // plausible while a few values may be NaN or infinite.
  for (std::size_t n = g.below(4); n > 0; --n) (*i.values)[g.below(kParameterCount)] = g.num();
}
void fill(intent::ResetParameter& i, Gen& g) { i.param = g.param(); }
void fill(intent::ChooseLook& i, Gen& g) { i.name = g.name(); }
void fill(intent::PickLook& i, Gen& g) { i.name = g.name(); }
// Half the draws are JSON that parses, the other half text that breaks off.
void fill(intent::ApplyLookJson& i, Gen& g) {
  i.name = g.name();
  i.json = g.flag() ? std::string(R"({"schema": 1, "noise": 0.4})") : std::string("{not json");
}
void fill(intent::OpenMedia& i, Gen& g) { i.path = g.source_path(); }
void fill(intent::Seek& i, Gen& g) { i.time = g.time(); }
// The wrappers call any again for their inner variant, so one top-level draw leads to a second for
// the arm inside.
void fill(intent::Transport& i, Gen& g) { i.intent = any<TransportIntent>(g); }
void fill(intent::SetShowsOriginal& i, Gen& g) { i.on = g.flag(); }
void fill(intent::SetZoom& i, Gen& g) {
  i.x = g.num();
  i.y = g.num();
  i.zoom = g.num();
}
void fill(intent::ExportStill& i, Gen& g) {
  i.path = g.target_path();
  i.overwrite = g.flag();
}
// The pass is a blind 0 to 11, not the one in progress, so ends for passes that don't exist are
// common.
void fill(intent::EndRecordedPass& i, Gen& g) {
  i.pass = g.below(12);
  i.time = g.time();
}
// The index runs from 0 to 31 without regard to how many macros the model has.
void fill(intent::SetMacro& i, Gen& g) {
  i.index = g.small(32);
  i.value = g.num();
  if (g.flag()) i.key = g.undo_key();
}
void fill(intent::SetPerformanceArmed& i, Gen& g) { i.on = g.flag(); }
void fill(intent::EditParameter& i, Gen& g) {
  i.param = g.param();
  i.value = g.num();
}
void fill(intent::General& i, Gen& g) { i.intent = any<ExtensionIntent>(g); }
void fill(intent::Perform& i, Gen& g) { i.intent = any<pc::IntentVariant>(g); }
void fill(intent::Inspector& i, Gen& g) { i.intent = any<InspectorIntent>(g); }
void fill(intent::Sources& i, Gen& g) { i.intent = any<SourceIntent>(g); }
void fill(intent::Services& i, Gen& g) { i.intent = any<ServiceIntent>(g); }
void fill(intent::Audio& i, Gen& g) { i.intent = any<AudioIntent>(g); }
void fill(intent::Interface& i, Gen& g) { i.intent = any<InterfaceIntent>(g); }
// Gives -10 to 10. The cast before the subtraction keeps the negative half from wrapping.
void fill(intent::transport::StepFrames& i, Gen& g) { i.frames = static_cast<std::int32_t>(g.below(21)) - 10; }
void fill(intent::transport::SetLoop& i, Gen& g) { i.on = g.flag(); }

void fill(general::SetSplit& i, Gen& g) { i.on = g.flag(); }
void fill(general::SetSplitPosition& i, Gen& g) { i.position = g.num(); }
void fill(general::Fire& i, Gen& g) { i.param = g.param(); }
void fill(general::SaveSession& i, Gen& g) { i.path = g.target_path(); }
// target_path has only five names, so half of these opens may meet a file that an earlier save,
// export or recording left there, including one of another kind.
void fill(general::OpenSession& i, Gen& g) { i.path = g.flag() ? g.target_path() : g.source_path(); }
void fill(general::RestoreSession& i, Gen& g) { *i.session = g.session(); }
void fill(general::SaveLook& i, Gen& g) { i.name = g.name(); }
void fill(general::ExportLook& i, Gen& g) { i.path = g.target_path(); }
// Shares its names with ExportLook, so a look written earlier in the run can come back in.
void fill(general::ImportLook& i, Gen& g) { i.path = g.flag() ? g.target_path() : g.source_path(); }
void fill(general::ApplyLookById& i, Gen& g) { i.id = g.look_id(); }
void fill(general::DeleteLook& i, Gen& g) { i.id = g.look_id(); }
void fill(general::RenameLook& i, Gen& g) {
  i.id = g.look_id();
  i.name = g.name();
}
void fill(general::DuplicateLook& i, Gen& g) { i.id = g.look_id(); }
// From -150 to 150, so steps go both ways and may be far longer than the library.
void fill(general::StepLook& i, Gen& g) { i.step = static_cast<std::int32_t>(g.below(301)) - 150; }
// Only three seeds, so the same variation is often applied again.
void fill(general::ApplyVariation& i, Gen& g) { i.seed = g.small(3); }
void fill(general::ResetParameter& i, Gen& g) { i.param = g.param(); }
void fill(general::SetPreference& i, Gen& g) {
  // Covers each key from 0 to kKeyCount - 1, so the enum values must stay contiguous.
  i.key = static_cast<prefs::Key>(g.below(prefs::kKeyCount));
  i.value = g.pref_value();
}
void fill(general::TogglePinnedControl& i, Gen& g) { i.key = g.key(); }
void fill(general::ToggleFavourite& i, Gen& g) { i.id = g.look_id(); }
// Suffix, slot and value are independent: a good suffix may meet a slot from 0 to 9 that isn't
// there, and "Nope" is never a valid one.
void fill(general::SetModulator& i, Gen& g) {
  i.suffix = g.pick<std::string>({"Target", "Depth", "Rate", "Shape", "Enabled", "Nope"});
  i.slot = g.small(10);
  i.value = g.num();
}
void fill(general::RemoveModulator& i, Gen& g) {
  i.slot = g.small(10);
  i.global = g.flag();
}
void fill(general::AddModulator& i, Gen& g) {
  if (g.flag()) i.destination = g.key();
}
void fill(general::AddAudioStarter& i, Gen& g) { i.kind = static_cast<std::uint8_t>(g.below(4)); }
void fill(general::EditColors& i, Gen& g) {
  i.keys = {"colorizerHue", "keyMatteHue", g.key()};
  i.label = "color";
  // The right side is evaluated first, so the number is drawn before the key. Splitting this line
  // the other way round would change the sequence of each seed.
  i.changes[g.pick(i.keys)] = g.num();
  i.base = g.flag();
  i.include_inactive = g.flag();
}
void fill(general::SetGradient& i, Gen& g) {
  // Up to five stops in no particular order. The countdown gives each a distinct first field, and
  // the braces fix the four draws from left to right.
  for (std::size_t n = g.below(6); n > 0; --n) i.gradient.stops.push_back({n, g.num(), g.num(), g.num(), g.num()});
  i.gradient.hsv = g.flag();
  i.palette = g.flag() ? PaletteSource::Synth : PaletteSource::Colorizer;
}
void fill(general::AddCue& i, Gen& g) { i.name = g.name(); }
void fill(general::DuplicateCue& i, Gen& g) { i.cue = g.cue(); }
void fill(general::RenameCue& i, Gen& g) {
  i.cue = g.cue();
  i.name = g.name();
}
void fill(general::DeleteCue& i, Gen& g) { i.cue = g.cue(); }
void fill(general::SetGlitchHold& i, Gen& g) { i.on = g.flag(); }

void fill(intent::sources::SetAudioSource& i, Gen& g) {
  i.source = static_cast<ov_host::AudioSource>(g.below(4));
  if (g.flag()) i.device_uid = "usb-1";
}
void fill(intent::sources::StartRecording& i, Gen& g) { i.path = g.target_path(); }
void fill(intent::inspector::SetSourceB& i, Gen& g) {
  if (g.flag()) i.path = g.source_path();
}
// from and to are unrelated, so the range may run backwards. The kind and the number beside it are
// also combined freely.
void fill(intent::inspector::SetQualifierRange& i, Gen& g) {
  i.source = {static_cast<QualifierSource::Kind>(g.below(4)), g.below(4)};
  i.from = g.num();
  i.to = g.num();
  i.softness = g.num();
  i.base = g.flag();
}
void fill(intent::inspector::SoloRingingBand& i, Gen& g) {
  if (g.flag()) i.band = g.below(5);
}
void fill(intent::audio::SetAudioSource& i, Gen& g) { i.source = static_cast<ov_host::AudioSource>(g.below(4)); }
void fill(intent::audio::SetSong& i, Gen& g) { i.path = g.source_path(); }
void fill(intent::audio::PlaceSong& i, Gen& g) {
  i.song_in = g.num();
  i.song_out = g.num();
  i.offset = g.num();
}
void fill(intent::audio::SeekSong& i, Gen& g) { i.time = g.time(); }
void fill(intent::interface::PreviewLook& i, Gen& g) {
  // Reaches up to three places past the end: with 10 looks the index runs from 0 to 12, and 10, 11
  // and 12 name nothing.
  if (g.flag()) i.index = g.below(g.model->looks.size() + 3);
}
void fill(intent::interface::NudgeParameter& i, Gen& g) {
  i.param = g.param();
  i.direction = static_cast<std::int32_t>(g.below(7)) - 3;
  i.coarse = g.flag();
}
void fill(intent::interface::OpenSessionDocument& i, Gen& g) {
  i.path = g.target_path();
  *i.session = g.session();
  i.from_recovery = g.flag();
}
void fill(intent::interface::ShowProblem& i, Gen& g) { i.text = g.name(); }
void fill(intent::services::SetExportOptions& i, Gen& g) {
  i.loop_blend = g.num();
  i.feedback_warmup = g.num();
  i.codec = g.small(6);
}
void fill(intent::services::MidiClock& i, Gen& g) {
  // Ordinary draws give -800 to 800, the extremes reach 4e11 either way, and half the time a fixed
  // 999 is used.
  i.bpm = g.flag() ? g.num() * 400 : 999;
  i.beat = g.num();
  i.running = g.flag();
}
// From 0 to 5999, so a zero height is included.
void fill(intent::services::SetOutputHeight& i, Gen& g) { i.height = g.small(6000); }
void fill(intent::services::StartExport& i, Gen& g) {
  i.destination = g.target_path();
  i.loop_blend = g.num();
  i.feedback_warmup = g.num();
  i.codec = g.small(6);
}
// The source may be missing, empty or relative, while the output stays inside the test's folder.
void fill(intent::services::EnqueueRenders& i, Gen& g) { i.jobs = {{g.source_path(), g.target_path()}}; }
void fill(intent::services::Explore& i, Gen& g) {
  i.seed = g.below(4);
  i.mutate = g.flag();
}

void fill(pi::ReplaceDocument& i, Gen& g) {
  // Half the time the document stays unset, which sends the intent without one.
  if (g.flag()) i.document = Box<session::PerformDocument>(g.document());
  i.keep_workspace = g.flag();
}
void fill(pi::LoadSong& i, Gen& g) { i.path = g.source_path(); }
void fill(pi::SetAudioSource& i, Gen& g) { i.source = static_cast<ov_host::AudioSource>(g.below(4)); }
void fill(pi::PlaceSong& i, Gen& g) {
  i.song_in = g.num();
  i.song_out = g.num();
  i.song_offset = g.num();
  i.song_in_render = g.flag();
}
void fill(pi::AddLibraryLook& i, Gen& g) { i.look = g.name(); }
void fill(pi::AddOscTrigger& i, Gen& g) {
  i.trigger.id = Id::fresh();
  // Plain addresses sit beside ones with a space, and the hosts likewise.
  i.trigger.address = g.pick<std::string>({"/orvelune/x", "/pad/1", "/show/a b", "/ok/go", ""});
  i.trigger.host = g.pick<std::string>({"127.0.0.1", "", "a host"});
  i.cue = g.cue();
}
void fill(pi::ReplaceRecordedMoves& i, Gen& g) { *i.moves = g.moves(); }
void fill(pi::SetManualTempo& i, Gen& g) { i.bpm = g.num() * 400; }
void fill(pi::ScaleTempo& i, Gen& g) { i.factor = g.num() * 4; }
void fill(pi::FollowMidiClock& i, Gen& g) {
  i.bpm = g.flag() ? 999 : g.num() * 400;
  i.beat = g.num();
  i.time = g.time();
  i.running = g.flag();
}
void fill(pi::FollowHeardTempo& i, Gen& g) {
  i.bpm = g.num() * 400;
  i.beat = g.num();
  i.confidence = g.num();
}
void fill(pi::SongProgress& i, Gen& g) {
  // Position and duration are unrelated, so the song may report being at 80 of 5.
  i.position = g.time();
  i.duration = g.time();
  i.playing = g.flag();
  i.ready = g.flag();
}
void fill(pi::SoundHits& i, Gen& g) { i.times = g.times(); }
void fill(pi::SetFileHits& i, Gen& g) { i.times = g.times(); }
// Here and in the next three, the factor widens the ordinary draws: -16 to 16 beats for the glide,
// -80 to 80 for the advance.
void fill(pi::SetGlideBeats& i, Gen& g) { i.beats = g.num() * 8; }
void fill(pi::SetAdvanceBeats& i, Gen& g) { i.beats = g.num() * 40; }
void fill(pi::SetHitSensitivity& i, Gen& g) { i.value = g.num() * 8; }
void fill(pi::SetHitGap& i, Gen& g) { i.seconds = g.num() * 20; }
void fill(pi::TriggerPad& i, Gen& g) {
  i.force = g.flag();
  // Half the draws are 255, the rest 0 to 5.
  i.timing = g.flag() ? 255 : static_cast<std::uint8_t>(g.below(6));
  i.cue = g.cue();
}
void fill(pi::LaunchPad& i, Gen& g) {
  i.cue = g.cue();
  i.glide_seconds = g.num() * 100;
}
void fill(pi::FirePad& i, Gen& g) { i.cue = g.cue(); }
void fill(pi::InsertStep& i, Gen& g) {
  i.cue = g.cue();
  // Chosen without looking at the sequence, so the index may lie beyond its end.
  i.index = g.below(5);
}
void fill(pi::SetStepTiming& i, Gen& g) {
  if (g.flag()) i.duration = g.num() * 100;
  // event() may also return an event or cue id here, so the step is often one that doesn't exist.
  i.step = g.event();
}
void fill(pi::AddEvent& i, Gen& g) {
  i.cue = g.cue();
  i.time = g.time();
}
void fill(pi::CommitTimelineEdit& i, Gen& g) {
  // Only events_after is filled, with up to three entries. The other fields of the edit keep their
  // defaults.
  for (std::size_t n = g.below(4); n > 0; --n) i.edit.events_after.push_back(g.look_event());
}
void fill(pi::RemoveEvents& i, Gen& g) { i.events = {g.event()}; }
void fill(pi::SetEventTransition& i, Gen& g) {
  i.event = g.event();
  i.duration = g.num() * 100;
  // Here the transition is an enum value from 0 to 3, while look_event() sets it as text.
  i.transition = static_cast<pc::Transition>(g.below(4));
}
void fill(pi::SplitEvent& i, Gen& g) { i.time = g.time(); }
void fill(pi::PasteEvents& i, Gen& g) {
  for (std::size_t n = g.below(3); n > 0; --n) i.events.push_back(g.look_event());
  i.time = g.time();
}
void fill(pi::SetLoopRange& i, Gen& g) {
  // Drawn separately, so the end may come before the start and either may be NaN.
  i.start = g.time();
  i.end = g.time();
  i.enabled = g.flag();
}
void fill(pi::SeekPerform& i, Gen& g) { i.time = g.time(); }
void fill(pi::StartTake& i, Gen& g) { i.flag = g.flag(); }
void fill(pi::SetSequenceMembership& i, Gen& g) {
  i.in_sequence = g.flag();
  i.cue = g.cue();
}
void fill(pi::BeginPadEdit& i, Gen& g) { i.cue = g.cue(); }
void fill(pi::MakeVariant& i, Gen& g) {
  i.id = g.cue();
  i.kind = static_cast<std::uint8_t>(g.below(4));
}

// "General#26" for the variant positions of an intent.
std::string describe(const Intent& intent) {
  std::ostringstream text;
  // The positions are plain numbers, so an unwrapped intent reads like "5" and a wrapped one like
  // "17#4". To find the arm, count from 0 in the variant's declaration.
  text << intent.value.index();
  std::visit(
      [&](const auto& arm) {
        // Decided at compile time for each arm. Only wrappers have an intent member, and the inner
        // check tells a variant held in a struct's value member from a bare one.
        if constexpr (requires { arm.intent; }) {
          if constexpr (requires { arm.intent.value; }) {
            text << "#" << arm.intent.value.index();
          } else {
            text << "#" << arm.intent.index();
          }
        }
      },
      intent.value);
  return text.str();
}

// What must hold after every dispatch.
std::string broken_invariant(const model::Model& m) {
  // Reports the first rule that fails, starting with the same session check that decides whether
  // it could be saved.
  if (auto valid = m.state.session.validate(m.catalog); !valid)
    return "the working session would not save: " + valid.error().message();
  if (m.look_index >= m.looks.size()) return "the current look is outside the library";
  // Written as a negated range so that NaN fails too. Testing for below -1 or above 1 would let it
  // through, since both comparisons are false for NaN.
  for (double amount : m.macros)
    if (!(amount >= -1 && amount <= 1)) return "a macro amount is outside -1 … 1";
  // Both banks are checked, because a bad value could enter through the base or arise only when
  // the working values are computed.
  for (std::size_t i = 0; i < kParameterCount; ++i)
    if (!std::isfinite(m.base_values[i]) || !std::isfinite(m.values[i])) return "a bank holds a non-finite value";
  // A fixed count: a change to the set of cached layout keys has to change this number as well.
  if (m.state.layout.size() != 18) return "the interface preferences cache lost or gained keys";
  if (m.undo.undo_steps.size() > undo::kMaxSteps) return "the undo history exceeds its cap";
  return {};
}

class IntentFuzzTest : public ModelTest {
 protected:
  void SetUp() override {
    // The base setup runs first because folder is used right after it.
    ModelTest::SetUp();
    // Relative paths in the intents resolve inside the test's own folder.
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder);
  }
  void TearDown() override {
    // The current folder belongs to the whole process. It is restored before the base teardown, so
    // later tests don't resolve their relative paths in this test's folder.
    std::filesystem::current_path(previous_);
    ModelTest::TearDown();
  }

 private:
  std::filesystem::path previous_;
};

TEST_F(IntentFuzzTest, RandomIntentsNeverLeaveAnUnsavableModel) {
  // 24 runs of 250 steps make 6000 intents.
  for (std::uint64_t seed = 1; seed <= 24; ++seed) {
    make();
    // Built after make(), since it keeps a raw pointer to the model for this seed.
    Gen gen{std::mt19937_64(seed), model.get(), folder};
    for (int step = 0; step < 250; ++step) {
      // Time moves before each intent, so timed work can come due between steps. Four steps of 1.1
      // already pass the 4 that a fired trigger waits for its release.
      clock->advance(gen.flag() ? 0.3 : 1.1);
      Intent intent = any<IntentVariant>(gen);
      // Taken before the dispatch, because the intent is moved away there.
      const std::string what = describe(intent);
      model->dispatch(std::move(intent));
      const std::string broken = broken_invariant(*model);
      // Checking after each step ties the failure to the intent that caused it. The assertion ends
      // the whole test, so the seeds after a failing one don't run.
      ASSERT_TRUE(broken.empty()) << "seed " << seed << ", step " << step << ", intent " << what << ": " << broken;
    }
  }
}

}  // namespace
}  // namespace ov_model::testing
