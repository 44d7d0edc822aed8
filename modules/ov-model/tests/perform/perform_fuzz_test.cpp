// Replays seeded random performances (pads added, launched, edited and
// deleted, the sequence stepped and ticked, undo in between) and checks after
// every step that the session would still save and the program is sound.
#include <random>

#include "perform_fixture.h"

namespace ov_model::testing {
namespace {

namespace general = intent::general;
namespace pi = perform_controller::intent;
using perform_controller::PadOrigin;

// Plays random actions against a model and checks its soundness after each one. random_step turns
// a drawn number into a dispatched intent, a direct model call or a direct change of the document
// or controller, and the helpers above it supply targets that mostly exist but sometimes name
// nothing. The draws share one engine, reseeded for each round, so an added or removed draw
// changes everything that follows it in that round.
class PerformFuzzTest : public PerformTest {
 protected:
  std::mt19937_64 rng;

  // n must be at least 1, since at 0 the upper bound n - 1 wraps to the largest size_t. The
  // standard library decides how engine output maps to the range, so a seed may play differently
  // on another platform.
  std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); }
  bool flag() { return below(2) == 1; }

  session::Id any_cue() {
    const auto& cues = model->state.session.cues;
    // Four draws in five give an existing cue; the fifth, or an empty list, gives a fresh id that
    // names nothing.
    if (cues && !cues->empty() && below(5) != 0) return (*cues)[below(cues->size())].id;
    return session::Id::fresh();
  }
  session::Id any_step() {
    const auto& steps = model->document_mut().steps;
    if (!steps.empty() && below(5) != 0) return steps[below(steps.size())].id;
    return session::Id::fresh();
  }
  session::Id any_event() {
    const auto& events = model->document_mut().events;
    if (!events.empty() && below(5) != 0) return events[below(events.size())].id;
    return session::Id::fresh();
  }

  void perform_intent(perform_controller::IntentVariant variant) { model->dispatch(intent::Perform{std::move(variant)}); }

  // A timeline event of a pad, kept in time order as the document requires.
  void add_event_directly() {
    auto& events = model->document_mut().events;
    // Times run 0.5, 1, 1.5 and so on, so a plain append keeps the list sorted.
    const double time = events.empty() ? 0.5 : events.back().time + 0.5;
    session::LookEvent event{session::Id::fresh(), any_cue(), time, "glide", 1, std::nullopt, std::nullopt,
                             std::nullopt};
    // A cue id that finds nothing cannot say what the event shows, so the event carries the
    // current look as its snapshot.
    if (!model->find_cue(event.cue_id)) {
      event.snapshot = model->current_cue("Snapshot");
      event.transition = "cut";
    }
    events.push_back(std::move(event));
  }

  void random_step() {
    // The draw is 0 to 25, and 25 falls to the default. A new case needs a larger bound, or it
    // takes the default's only number.
    switch (below(26)) {
      // Half the names are only spaces, and RenameCue likewise gets empty ones; the session has to
      // validate whatever becomes of them.
      case 0: model->dispatch(intent::General{general::AddCue{flag() ? "Pad" : "   "}}); break;
      case 1: model->dispatch(intent::General{general::AddCurrentLookAsCue{}}); break;
      case 2: model->dispatch(intent::General{general::DuplicateCue{any_cue()}}); break;
      case 3: model->dispatch(intent::General{general::RenameCue{any_cue(), flag() ? "Renamed" : ""}}); break;
      case 4: model->dispatch(intent::General{general::DeleteCue{any_cue()}}); break;
      case 5: perform_intent(pi::TriggerPad{flag(), static_cast<std::uint8_t>(flag() ? 255 : below(5)), any_cue()}); break;
      case 6: perform_intent(pi::LaunchPad{any_cue(), flag() ? 0.0 : 1.5}); break;
      case 7: perform_intent(pi::Step{flag() ? 1 : -1}); break;
      case 8: perform_intent(pi::Tick{}); break;
      case 9: perform_intent(flag() ? perform_controller::IntentVariant{pi::HoldProgram{}} : pi::ResumeProgram{}); break;
      case 10: perform_intent(pi::ActivateProgram{flag()}); break;
      case 11: perform_intent(pi::CopyOrderToLive{}); break;
      case 12: perform_intent(pi::BeginPadEdit{any_cue()}); break;
      case 13: perform_intent(pi::FinishPadEdit{static_cast<std::uint8_t>(below(2))}); break;
      case 14: perform_intent(pi::SaveEditAsNew{}); break;
      // The id and the kind are drawn separately, so a step's id can arrive with the kind meant
      // for events.
      case 15: perform_intent(pi::MakeVariant{flag() ? any_step() : any_event(), static_cast<std::uint8_t>(below(2))}); break;
      case 16: perform_intent(pi::UpdatePad{any_cue()}); break;
      case 17: model->dispatch(flag() ? Intent{intent::Undo{}} : Intent{intent::Redo{}}); break;
      case 18: model->insert_step(any_cue(), below(6)); break;
      case 19:
        model->drop_look(flag() ? "perform-cue:" + any_cue().text() : "library-look:" + model->looks[below(4)].id,
                         flag(), below(4), true, 1);
        break;
      case 20: add_event_directly(); break;
      case 21: model->set_tempo(flag() ? 400 : 90); break;
      // These fields are set past the intents and their checks, and the casts check nothing, so
      // the bounds must fit the enums.
      case 22:
        perform().driver = perform_controller::AdvanceDriver::Beats;
        perform().advance_beats = flag() ? 1 : 4;
        perform().order = static_cast<perform_controller::SequenceOrder>(below(3));
        perform().transition = static_cast<perform_controller::Transition>(below(4));
        break;
      case 23: model->dispatch(flag() ? Intent{intent::TogglePlay{}} : Intent{intent::Seek{static_cast<double>(below(40))}}); break;
      case 24:
        // The drawn cue only decides whether anything happens; the front cue gets the flag.
        if (model->find_cue(any_cue())) cue(model->state.session.cues->front().id).cycles = flag();
        break;
      default: model->fire_pad(any_cue(), std::nullopt); break;
    }
  }
};

TEST_F(PerformFuzzTest, RandomPerformancesKeepASessionThatSaves) {
  for (std::uint64_t seed = 1; seed <= 8; ++seed) {
    model.reset();
    make();
    rng.seed(seed);
    // Odd seeds run without a movie, 2 and 6 with a paused one, 4 and 8 with a playing one.
    if (seed % 2 == 0) load_movie(30, 25, seed % 4 == 0);
    for (int i = 0; i < 3; ++i) pad("Start " + std::to_string(i), model->looks[i].id);
    for (int n = 0; n < 300; ++n) {
      // Short and long gaps let timed rules, such as the merging of pad updates, meet both close
      // and distant calls.
      clock->advance(flag() ? 0.05 : 0.7);
      random_step();
      // Checked after each action and not once at the end, so the message names the action that
      // broke the session.
      if (auto valid = model->state.session.validate(model->catalog); !valid)
        FAIL() << "seed " << seed << ", step " << n << ": " << valid.error().message();
      ASSERT_LT(model->look_index, model->looks.size()) << "seed " << seed << ", step " << n;
      for (double amount : model->macros) ASSERT_TRUE(amount >= -1 && amount <= 1) << "seed " << seed << ", step " << n;
      for (double v : model->values) ASSERT_TRUE(std::isfinite(v)) << "seed " << seed << ", step " << n;
    }
  }
}

}  // namespace
}  // namespace ov_model::testing
