// Construction, the dispatch paths and their change events, the modal slot,
// the song scrub and the engine's events.
#include <QWidget>
#include <fstream>
#include <thread>

#include "model_host_fixture.h"
#include "ov_views/model_host/modal_claim.h"
#include "ov_model/model/model.h"

namespace ov_views::model_host::testing {
namespace {

namespace intent = ov_model::intent;
namespace pi = ov_model::perform_controller::intent;
using ov_model::Intent;
using ov_prefs::Key;

// Keeps the bits of the Changed events in the order they arrived and passes over events of other
// kinds.
std::vector<Changes> changed_bits(const std::vector<ModelEvent>& events) {
  std::vector<Changes> bits;
  for (const auto& e : events)
    if (const auto* changed = std::get_if<event::Changed>(&e)) bits.push_back(changed->bit);
  return bits;
}

// Uses try_make because one row expects creation to fail. An absent setting means the sound is on,
// but a stored value of the wrong type refuses the host instead of falling back to that default.
TEST_F(ModelHostTest, TheStoredSoundSettingDecidesWhetherTheHostStarts) {
  const struct {
    const char* name;
    std::optional<ov_prefs::PrefValue> stored;
    std::optional<bool> sound;  // none: no host
  } cases[] = {
      {"absent", std::nullopt, true},
      {"on", pv(true), true},
      {"off", pv(false), false},
      {"a text", pv("no"), std::nullopt},
  };
  for (const auto& c : cases) {
    // The rows share one preference store, so the last row's value has to go before the next is
    // set up.
    prefs->values.erase(Key::soundEnabled);
    if (c.stored) prefs->values.insert_or_assign(Key::soundEnabled, *c.stored);
    auto made = try_make();
    if (!c.sound) {
      ASSERT_FALSE(made) << c.name;
      EXPECT_EQ(made.error(), "soundEnabled is not a Bool");
      continue;
    }
    ASSERT_TRUE(made) << c.name;
    EXPECT_EQ((*made)->sound_enabled(), *c.sound) << c.name;
  }
}

TEST_F(ModelHostTest, ConnectTakesTheEventSenderBackWhenTheTestSenderIsRefused) {
  ASSERT_TRUE(ModelHost::connect(*host, true));
  // The fake's records hold a sender after FakeHost accepts it, so both being set shows that
  // connecting with true installs the two of them.
  EXPECT_TRUE(host->event_sender && host->qa_sender);

  host->event_sender.reset();
  host->qa_sender.reset();
  // The event sender is still accepted here and the test sender after it is refused, so connect
  // has something to undo.
  host->failures["set_qa_event_sender"] = {ov_host::HostErrorKind::Unsupported, "no test hooks in this build"};
  const auto refused = ModelHost::connect(*host, true);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "no test hooks in this build");
  EXPECT_FALSE(host->event_sender);
  // One call from the first connect, one from the second, and a third that passes an empty sender
  // to take the second back.
  EXPECT_EQ(host->count("set_event_sender"), 3u);

  // With the first sender refused, its own error comes back, even though no test sender was asked
  // for.
  host->failures["set_event_sender"] = {ov_host::HostErrorKind::Internal, "engine gone"};
  EXPECT_EQ(ModelHost::connect(*host, false).error().message, "engine gone");
}

TEST_F(ModelHostTest, EveryChangedAspectIsOneEventInBitOrder) {
  make();
  const Changes changes = model_host->dispatch_system(intent::EditParameter{2.5, param("bloom")});
  // With a single bit the order below would prove nothing, so the edit must touch at least two
  // aspects.
  ASSERT_GE(std::popcount(changes), 2) << changes;
  std::vector<Changes> expected;
  // Splits the returned mask from the lowest bit up. A mask of 0b101, for example, gives the
  // expected events 1 and 4.
  for (int bit = 0; bit < 32; ++bit)
    if (changes & (Changes{1} << bit)) expected.push_back(Changes{1} << bit);
  EXPECT_EQ(changed_bits(taken_events()), expected);

  // Ending the gesture changes no aspect here, so the mask is 0 and no event is sent.
  EXPECT_EQ(model_host->dispatch_system(intent::EndGesture{}), 0u);
  EXPECT_TRUE(taken_events().empty());
}

// Subscribers never run inside the update that dispatched.
TEST_F(ModelHostTest, EventsReachSubscribersWhenTheOutermostUpdateEnds) {
  make();
  ov_ui::update([&] {
    model_host->dispatch_system(intent::EditParameter{2.5, param("bloom")});
    EXPECT_TRUE(events.empty());
  });
  // No scheduler step is needed: the events are delivered by the time the update returns.
  EXPECT_FALSE(events.empty());
}

// Runs the same enqueue on a hot and a cool machine. When Serious, the export is created but gets
// no calls and the queue reports it as waiting; when Nominal, it is called at once and nothing
// waits. Time isn't advanced between the dispatch and the checks, so the heat has to be known by
// the time dispatch_system returns.
TEST_F(ModelHostTest, AQueuedRenderSeesTheMachinesHeatBeforeItCanStart) {
  std::ofstream(folder / "clip.mov") << "clip";
  for (const auto state : {ov_thermal::ThermalState::Serious, ov_thermal::ThermalState::Nominal}) {
    // Both passes share one fake host, so without this exports[0] would be the export of the hot
    // pass.
    host->exports.clear();
    thermal->current = state;
    make();
    const Changes changes = model_host->dispatch_system(intent::Services{
        intent::services::EnqueueRenders{{{(folder / "clip.mov").string(), (folder / "out.mov").string()}}, 2}});
    const bool hot = state == ov_thermal::ThermalState::Serious;
    EXPECT_EQ(model().services.thermal_pressure, hot);
    ASSERT_EQ(host->exports.size(), 1u);
    EXPECT_EQ(host->exports[0]->calls.empty(), hot);
    EXPECT_EQ(model().services.render_queue.waiting.has_value(), hot);
    // The bits of the service tick and of the addition.
    EXPECT_TRUE(changes & ov_model::changes::RENDER_QUEUE);
    // Drops this pass's model host first; otherwise make would build the next one while the old
    // one is still connected to the same engine host.
    model_host.reset();
  }
}

// Sends external intents one by one while a dialog holds the slot. Dismissing the problem and the
// two OSC tempo intents pass as well as those in the test's name. The glitch hold is judged by its
// value: false passes and true is refused.
TEST_F(ModelHostTest, UnderAModalDialogRemoteControlsKeepOnlyClockGestureAndGlitchRelease) {
  make();
  QWidget dialog;
  ASSERT_TRUE(model_host->claim_modal(&dialog, modal::Dialog{}));
  const auto bloom = param("bloom");
  const double before = model().values[ov_model::index(bloom)];

  struct Case {
    const char* name;
    // A function, so that the intent is built when its row runs.
    std::function<Intent()> make;
    bool applied;
  };
  const std::vector<Case> cases = {
      {"a parameter", [&] { return Intent(intent::EditParameter{before + 1, bloom}); }, false},
      {"a look", [] { return Intent(intent::PickLook{"Living Room TV"}); }, false},
      {"the end of a gesture", [] { return Intent(intent::EndGesture{}); }, true},
      {"the MIDI clock", [] { return Intent(intent::Services{intent::services::MidiClock{120, 4, true}}); }, true},
      {"dismissing the problem", [] { return Intent(intent::Services{intent::services::DismissProblem{}}); }, true},
      {"an OSC tempo", [] { return Intent(intent::Perform{pi::SetOscTempo{128}}); }, true},
      {"an OSC beat", [] { return Intent(intent::Perform{pi::OscBeat{2.0}}); }, true},
      {"a live look", [] { return Intent(intent::Perform{pi::FirePad{}}); }, false},
      {"releasing the glitch", [] { return Intent(intent::General{intent::general::SetGlitchHold{false}}); }, true},
      {"engaging the glitch", [] { return Intent(intent::General{intent::general::SetGlitchHold{true}}); }, false},
  };
  for (const auto& c : cases) {
    const auto result = model_host->dispatch_external(c.make());
    // This tells whether the intent was let in, not whether it changed anything: ending a gesture
    // passes although none was begun.
    EXPECT_EQ(bool(result), c.applied) << c.name;
    if (!c.applied) {
      EXPECT_EQ(result.error(), ExternalDispatchError::Busy) << c.name;
    }
  }
  // The refused edit asked for one more than this value, so an equal value shows that it didn't
  // reach the model before being turned away.
  EXPECT_EQ(model().values[ov_model::index(bloom)], before);
  EXPECT_FALSE(model().state.glitch_hold);

  model_host->shutdown();
  // The dialog is still up, and this same intent passed under it a moment ago. After shutdown it
  // is refused with an error of its own instead of Busy.
  EXPECT_EQ(model_host->dispatch_external(intent::EndGesture{}).error(), ExternalDispatchError::ShuttingDown);
}

TEST_F(ModelHostTest, TheModalSlotHasOneHolderAndOnlyItReleases) {
  make();
  QWidget dialog, other;
  ASSERT_TRUE(model_host->claim_modal(&dialog, modal::Dialog{}));
  EXPECT_EQ(taken_events(), std::vector<ModelEvent>{event::ModalChanged{}});
  EXPECT_EQ(model_host->modal_window(), &dialog);

  // Neither the refused claim nor a release by a window that doesn't hold the slot has an effect,
  // and neither sends an event.
  EXPECT_FALSE(model_host->claim_modal(&other, modal::Dialog{}));
  model_host->release_modal(&other);
  EXPECT_TRUE(taken_events().empty());
  EXPECT_TRUE(model_host->modal_up());

  model_host->release_modal(&dialog);
  EXPECT_EQ(taken_events(), std::vector<ModelEvent>{event::ModalChanged{}});
  EXPECT_FALSE(model_host->modal_up());
  // With the slot empty, no window is held back, not even one whose claim was refused.
  EXPECT_FALSE(model_host->blocks(&other));
}

// A rename names its look by id, and the claim is refused unless the session has that look.
TEST_F(ModelHostTest, ARenameKeepsItsOwnWindowWorkingAndNeedsItsLook) {
  make();
  QWidget deck, panel;
  // A fresh id, so it belongs to no look in the session.
  const auto unknown = ov_model::session::Id::fresh();
  EXPECT_FALSE(model_host->claim_modal(&deck, modal::RenameLook{unknown}));

  model_host->dispatch_system(intent::General{intent::general::AddCue{"Verse"}});
  // The list of cues is optional, so its presence is checked before front is called on it.
  ASSERT_TRUE(model().state.session.cues && !model().state.session.cues->empty());
  const auto look = model().state.session.cues->front().id;
  ASSERT_TRUE(model_host->claim_modal(&deck, modal::RenameLook{look}));
  EXPECT_EQ(model_host->modal_kind(), ModalKind(modal::RenameLook{look}));
  // Unlike a dialog, a rename leaves the window that claimed it usable and blocks the others.
  EXPECT_FALSE(model_host->blocks(&deck));
  EXPECT_TRUE(model_host->blocks(&panel));

  model_host->release_modal(&deck);
  // An empty slot reads as Dialog, so the kind alone doesn't tell whether the slot is taken;
  // modal_up does.
  EXPECT_EQ(model_host->modal_kind(), ModalKind(modal::Dialog{}));
}

// A claim asked in place holds its own window, which goes on taking the
// answer; a dialog's blocks it. Emptied by someone else and taken again,
// the slot is not given back by the earlier claim.
TEST_F(ModelHostTest, AClaimHoldsTheSlotForItsKindAndGivesBackOnlyItsOwn) {
  make();
  // The fixture keeps the host; claims hold it as the views do, shared.
  const std::shared_ptr<ModelHost> shared(model_host.get(), [](ModelHost*) {});
  QWidget deck, panel;
  model_host->dispatch_system(intent::General{intent::general::AddCue{"Verse"}});
  const auto look = model().state.session.cues->front().id;
  const struct {
    const char* name;
    ModalKind kind;
    bool blocks_its_window;
  } cases[] = {
      {"a dialog", modal::Dialog{}, true},
      {"a confirmation", modal::Confirmation{}, false},
      {"a rename", modal::RenameLook{look}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      ModalClaim claim(shared, &deck, c.kind);
      ASSERT_TRUE(claim.held());
      EXPECT_TRUE(claim.owns());
      EXPECT_EQ(model_host->modal_kind(), c.kind);
      EXPECT_EQ(model_host->blocks(&deck), c.blocks_its_window);
      EXPECT_TRUE(model_host->blocks(&panel));
      // Refused while the first claim stands. It is destroyed before that claim, and as it isn't
      // held it has nothing to give back.
      ModalClaim second(shared, &panel, c.kind);
      EXPECT_FALSE(second.held());
    }
    EXPECT_FALSE(model_host->modal_up()) << "given back with the claim";

    ModalClaim earlier(shared, &deck, c.kind);
    ASSERT_TRUE(earlier.held());
    // Empties the slot behind the claim's back by releasing its window directly. If the claim
    // didn't own the slot, null would be passed and the check below would fail.
    model_host->release_modal(earlier.owns() ? model_host->modal_window() : nullptr);
    ASSERT_FALSE(model_host->modal_up());
    // Picks a kind other than the row's own: a confirmation after a rename, otherwise a rename.
    // The window stays the same, so owns has to go by more than the window to tell the new holder
    // from the earlier claim.
    const ModalKind since = std::holds_alternative<modal::RenameLook>(c.kind) ? ModalKind(modal::Confirmation{})
                                                                              : ModalKind(modal::RenameLook{look});
    ASSERT_TRUE(model_host->claim_modal(&deck, since));
    EXPECT_FALSE(earlier.owns());
    earlier.release();
    EXPECT_TRUE(model_host->modal_up()) << "the prompt that took it since keeps it";
    // The earlier claim no longer gives anything back, so the slot is emptied by hand for the next
    // row.
    model_host->release_modal(&deck);
  }
}

// The slot follows the life of the window that claimed it: closing the window or deleting it gives
// the slot back without a call to release_modal.
TEST_F(ModelHostTest, ClosingTheExportReviewReleasesTheSlotAndDropsItsPresentation) {
  make();
  QWidget bystander;
  bystander.show();
  auto* review = new QWidget;
  review->show();
  const auto shown = model_host->claim_export_review(review);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->generation, 1u);
  EXPECT_EQ(shown->session_generation, model().session_generation);
  EXPECT_EQ(model_host->export_presentation(), shown);
  // Discards the event of the claim itself, so that the checks below see what closing brings.
  taken_events();

  // Closing a window that doesn't hold the slot changes nothing.
  bystander.close();
  EXPECT_TRUE(taken_events().empty());
  EXPECT_TRUE(model_host->modal_up());

  review->close();
  EXPECT_EQ(taken_events(), std::vector<ModelEvent>{event::ModalChanged{}});
  EXPECT_FALSE(model_host->modal_up());
  EXPECT_FALSE(model_host->export_presentation());
  // The slot was already given back on closing, so the deletion must not announce it a second
  // time.
  delete review;
  EXPECT_TRUE(taken_events().empty());

  // A dialog deleted without being closed frees the slot too.
  auto* dialog = new QWidget;
  ASSERT_TRUE(model_host->claim_modal(dialog, modal::Dialog{}));
  delete dialog;
  EXPECT_FALSE(model_host->modal_up());
  // The second review gets number 2: the dialog claimed in between didn't use one up.
  EXPECT_EQ(model_host->claim_export_review(&bystander)->generation, 2u);
}

// The token stands for the scrub in the model. When the model ends the scrub through an ordinary
// intent, the token goes too, without being handed back.
TEST_F(ModelHostTest, OneSongScrubAtATimeAndItsTokenEndsWithTheScrub) {
  make();
  QWidget timeline, other;
  const auto token = model_host->begin_song_scrub(&timeline);
  ASSERT_TRUE(token);
  EXPECT_EQ(token->generation, 1u);
  EXPECT_TRUE(model().perform.scrub);
  EXPECT_FALSE(model_host->begin_song_scrub(&other));

  model_host->dispatch_system(intent::Perform{pi::EndScrub{false}});
  EXPECT_FALSE(model_host->song_scrub());
  QWidget dialog;
  ASSERT_TRUE(model_host->claim_modal(&dialog, modal::Dialog{}));
  // A modal dialog keeps a new scrub from starting, even though no other scrub is running.
  EXPECT_FALSE(model_host->begin_song_scrub(&other));
  model_host->release_modal(&dialog);
  // The two refused attempts used up no number, so the second scrub that starts gets 2.
  EXPECT_EQ(model_host->begin_song_scrub(&other)->generation, 2u);
}

// Events sent from another thread wait for the scheduler and are then told in the order they were
// sent, except those of a movie that has been replaced.
TEST_F(ModelHostTest, EngineEventsFromAnyThreadAreTakenOnTheUiThread) {
  make();
  ASSERT_TRUE(host->event_sender);
  // A copy, as the engine would keep one. It is used again after shutdown to show that a late
  // event goes nowhere.
  const ov_host::HostEventSender sender = *host->event_sender;
  // Set directly in the model, so 7 is the current movie and a Ready for generation 6 is out of
  // date.
  model().media.generation = 7;
  const auto ready = [](std::uint64_t generation) {
    ov_host::MediaEvent e;
    e.kind = ov_host::MediaEventKind::Ready;
    e.info = {ov_host::MediaKind::Movie, 64, 48, false, 1, 10, generation};
    return e;
  };
  std::thread engine([&] {
    sender.send(ov_host::event::FirstDrawable{42});
    sender.send(ready(6));  // of a movie replaced meanwhile
    sender.send(ready(7));
  });
  engine.join();
  // The thread has been joined, so the events are sent by now; still nothing is told until
  // run_ready runs the UI side.
  EXPECT_TRUE(taken_events().empty());
  scheduler->run_ready();
  std::vector<ModelEvent> told;
  // The changes these events cause in the model are left out, so the check covers the engine's
  // news alone.
  for (const auto& e : taken_events())
    if (!std::holds_alternative<event::Changed>(e)) told.push_back(e);
  EXPECT_EQ(told, (std::vector<ModelEvent>{event::FirstDrawable{42}, event::MediaReady{7}}));
  EXPECT_EQ(model().media.generation, 7u);

  model_host->shutdown();
  sender.send(ready(7));
  scheduler->run_ready();
  EXPECT_TRUE(taken_events().empty());
}

// No setting is stored at first, which counts as on, so the first toggle stores false. The sound
// has an event of its own, while the background colour goes out as PreferenceChanged with its key.
TEST_F(ModelHostTest, SoundAndPreferencesStoredThroughTheHostAreAnnounced) {
  make();
  ASSERT_TRUE(model_host->toggle_sound());
  EXPECT_EQ(prefs->values.at(Key::soundEnabled), pv(false));
  EXPECT_FALSE(model_host->sound_enabled());
  ASSERT_TRUE(model_host->store_preference(Key::viewerBackgroundRGB, pv(std::int64_t{0x102030})));
  EXPECT_EQ(taken_events(),
            (std::vector<ModelEvent>{event::SoundChanged{}, event::PreferenceChanged{Key::viewerBackgroundRGB}}));

  prefs->failure = "the disk is full";
  // A failed write leaves the sound as it was and announces nothing, so what the views show still
  // matches what is stored.
  EXPECT_EQ(model_host->toggle_sound().error().text(), "the disk is full");
  EXPECT_FALSE(model_host->sound_enabled());
  EXPECT_TRUE(taken_events().empty());
}

}  // namespace
}  // namespace ov_views::model_host::testing
