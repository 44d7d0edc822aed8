/*
 * Runs a controller::Controller against a real model and checks what becomes of incoming messages:
 * triggers that fire, triggers learned from traffic, the list of clients and the text of the last
 * message. Tests send one message through command or a batch through receive, then read the
 * described intents or the session's public fields. Time is a plain number handed to the calls, so
 * holds and intervals follow from the values in the test. Model, session and feedback keep their
 * state within a test, so the order of steps is part of what is checked.
 */
#include "model_support.h"
#include "ov_model/model/model.h"
#include "ov_osc/controller.h"

namespace ov_osc::testing {
namespace {

using ov_model::session::Signal;
using ov_model::session::Timing;

const IpAddress kLocal = *IpAddress::parse("127.0.0.1");
const IpAddress kOther = *IpAddress::parse("192.168.1.20");

class OscSession : public OscModelTest {
 protected:
  // The base must run first: it makes the model that pad and the session calls work on.
  void SetUp() override {
    OscModelTest::SetUp();
    session.enabled = true;
  }

  // The intents of the command a message gets from the controller.
  std::vector<std::string> command(const Message& message, const IpAddress& from = kLocal) {
    // An empty optional becomes the one word "none", which differs from an empty list, the result
    // of a command without intents.
    auto routed = session.command(message, from, *model, now);
    if (!routed) return {"none"};
    return described(std::move(*routed).into_intents(*model));
  }

  controller::Controller session;
  // A test lets time pass by handing in now + 2 and the like, not by waiting.
  double now = 10;
};

// A press trigger wants exactly one argument equal to one, as an integer of either width, a float
// or true; 0, 2, the text "1", no argument and two arguments all fail. A pulse trigger wants no
// argument, so /clip/2 with {1} goes nowhere. The sender must match, and so must the case of the
// address.
TEST_F(OscSession, TriggersMatchSenderAddressAndSignal) {
  pad("Intro", {trigger("/clip/1", "127.0.0.1", Signal::press)});
  pad("Outro", {trigger("/clip/2", "127.0.0.1", Signal::pulse, Timing::bar)});
  // The default timing gives a fire intent, while Timing::bar below gives a launch that carries
  // its timing as a number.
  const std::vector<std::string> intro{"fire pad Intro", "status External trigger: Intro \u00b7 Immediately"};
  const std::vector<std::string> routed_nowhere{"none"};
  const struct {
    Message message;
    IpAddress from;
    std::vector<std::string> expected;
  } cases[] = {
      {{"/clip/1", {1}}, kLocal, intro},
      {{"/clip/1", {1.0f}}, kLocal, intro},
      {{"/clip/1", {true}}, kLocal, intro},
      {{"/clip/1", {std::int64_t{1}}}, kLocal, intro},
      {{"/clip/1", {1}}, kOther, routed_nowhere},
      {{"/clip/1", {0}}, kLocal, routed_nowhere},
      {{"/clip/1", {2}}, kLocal, routed_nowhere},
      {{"/clip/1", {std::string("1")}}, kLocal, routed_nowhere},
      {{"/clip/1", {}}, kLocal, routed_nowhere},
      {{"/clip/1", {1, 1}}, kLocal, routed_nowhere},
      {{"/CLIP/1", {1}}, kLocal, routed_nowhere},
      {{"/clip/2", {}}, kLocal, {"launch pad Outro timing 2", "status External trigger: Outro \u00b7 Next Bar"}},
      {{"/clip/2", {1}}, kLocal, routed_nowhere},
  };
  for (const auto& c : cases) EXPECT_EQ(command(c.message, c.from), c.expected) << c.message.address;
  // Set as a side effect of the commands in the loop; the second part is the time that was passed
  // in, 10.
  ASSERT_TRUE(session.last_fired);
  EXPECT_EQ(session.last_fired->second, now);
}

TEST_F(OscSession, MessagesThatAreNoTriggerAreRoutedAndHeldBackFromReplies) {
  pad("Intro", {trigger("/clip/1", "127.0.0.1")});
  EXPECT_EQ(command({"/orvelune/param/intensity", {0.5f}}), (std::vector<std::string>{"param intensity 0.5 osc"}));
  const feedback::Snapshot snapshot{{"/orvelune/param/intensity", 0.5f}, {"/orvelune/look", std::int32_t{1}}};
  // Routing the message at t = 10 also marked its address as just received. The first full set for
  // this client at the same time therefore leaves the intensity out and holds one message instead
  // of two.
  const auto replies = session.feedback.changes(kLocal, snapshot, now);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].address, "/orvelune/look");
}

TEST_F(OscSession, TriggersRestWhileTheSessionIsBusy) {
  const auto t = trigger("/clip/1", "127.0.0.1");
  const Id intro = pad("Intro", {t});
  const std::function<void()> busy[] = {
      [&] { model->perform.recording = true; },
      [&] { model->services.export_running = true; },
      [&] { model->perform.pad_edit.emplace(); },
  };
  for (const auto& make_busy : busy) {
    // All three states are put back in each round, so a refusal can come only from the one
    // make_busy sets. The first test_trigger shows that the same trigger does fire when nothing is
    // busy.
    model->perform.recording = false;
    model->services.export_running = false;
    model->perform.pad_edit.reset();
    ASSERT_TRUE(session.test_trigger(t, intro, *model, now));
    make_busy();
    EXPECT_FALSE(session.test_trigger(t, intro, *model, now));
    // The message is taken by its trigger all the same.
    EXPECT_EQ(command({"/clip/1", {1}}), (std::vector<std::string>{"none"}));
  }
}

TEST_F(OscSession, DisabledItTakesNothing) {
  session.enabled = false;
  EXPECT_FALSE(session.receive({{"/orvelune/undo", {}}}, kLocal, *model, now));
  EXPECT_EQ(command({"/orvelune/undo", {}}), (std::vector<std::string>{"none"}));
  // A disabled session does not remember the sender as a client either.
  EXPECT_TRUE(session.clients.empty());
}

TEST_F(OscSession, LearningTakesTheFirstUsableMessage) {
  const Id intro = pad("Intro");
  // Without a trigger id the learned trigger is added to the look; with one it takes the place of
  // that trigger.
  ASSERT_TRUE(session.begin_learning(intro, std::nullopt, *model));
  EXPECT_TRUE(session.enabled);

  // Nothing is routed while learning; unusable messages are no candidate.
  EXPECT_FALSE(session.receive({{"/orvelune/param/intensity", {0.5f}}}, kLocal, *model, now));
  EXPECT_FALSE(session.learning.candidate);
  // The value 1 would do for a press, so here the address alone rules the message out. The 0.5
  // before it left both reasons open.
  EXPECT_FALSE(session.receive({{"/orvelune/param/intensity", {1}}}, kLocal, *model, now));
  EXPECT_FALSE(session.learning.candidate) << "an address the routes own is no trigger";
  // One batch, looked through in order: the first address has a space, which OSC does not allow,
  // /clip/1 becomes the candidate, and /clip/2 comes too late.
  EXPECT_FALSE(session.receive({{"/clip one", {1}}, {"/clip/1", {1}}, {"/clip/2", {}}}, kOther, *model, now));
  ASSERT_TRUE(session.learning.candidate);
  EXPECT_EQ(session.learning.candidate->address, "/clip/1");
  EXPECT_EQ(session.learning.candidate->host, "192.168.1.20");
  EXPECT_EQ(session.learning.candidate->signal, Signal::press);
  // A candidate that has been found stays, even when another host sends a usable message later.
  EXPECT_FALSE(session.receive({{"/clip/9", {}}}, kLocal, *model, now));
  EXPECT_EQ(session.learning.candidate->address, "/clip/1");

  auto assignment = session.learning.assignment();
  ASSERT_TRUE(assignment);
  EXPECT_EQ(describe(*assignment), "add trigger /clip/1 from 192.168.1.20 to pad Intro timing 0");
}

TEST_F(OscSession, ReplacingATriggerKeepsItsIdentityAndTiming) {
  const auto old = trigger("/old", "127.0.0.1", Signal::press, Timing::beat);
  // Seven triggers and old make eight, at which a look takes no more. Replacing old is still
  // allowed, because the count stays at eight.
  std::vector<OscLookTrigger> full(7, trigger("/x", "127.0.0.1"));
  full.push_back(old);
  const Id intro = pad("Intro", full);
  EXPECT_FALSE(session.can_begin_learning(intro, std::nullopt, *model)) << "eight triggers already";
  EXPECT_FALSE(session.begin_learning(intro, std::nullopt, *model));
  EXPECT_FALSE(session.learning.active);
  ASSERT_TRUE(session.begin_learning(intro, old.id, *model));
  EXPECT_FALSE(session.receive({{"/new", {}}}, kLocal, *model, now));

  auto assignment = session.learning.assignment();
  ASSERT_TRUE(assignment);
  // The described text shows neither the id nor the signal, so the nested variants are opened by
  // hand. std::get throws if the intent is of another kind, which fails the test.
  const auto& stored =
      std::get<ov_model::perform_controller::intent::AddOscTrigger>(
          std::get<ov_model::intent::Perform>(assignment->value).intent.value);
  EXPECT_EQ(stored.trigger.id, old.id);
  EXPECT_EQ(stored.trigger.timing, Timing::beat);
  // The signal comes from the message and not from old: /new has no argument, so a press trigger
  // turns into a pulse one.
  EXPECT_EQ(stored.trigger.signal, Signal::pulse);
  EXPECT_EQ(stored.replaces, old.id);
}

TEST_F(OscSession, LearningStopsWhenItsLookOrSessionGoes) {
  const std::function<void()> spoilers[] = {
      [&] { ++model->session_generation; },
      [&] { model->state.session.cues->clear(); },
      [&] { model->perform.recording = true; },
  };
  for (const auto& spoil : spoilers) {
    // Each round needs a new look and recording switched off, because the spoilers clear the looks
    // or leave recording on. The id is read again since pad makes a fresh one.
    model->state.session.cues = std::vector<ov_model::session::Cue>{};
    pad("Intro");
    const Id look = model->state.session.cues->front().id;
    model->perform.recording = false;
    ASSERT_TRUE(session.begin_learning(look, std::nullopt, *model));
    spoil();
    // The message would make a good candidate, so finding none shows that the spoiled learning
    // ended before it was considered.
    session.receive({{"/clip/1", {1}}}, kLocal, *model, now);
    EXPECT_FALSE(session.learning.active);
    EXPECT_FALSE(session.learning.candidate);
  }
}

TEST_F(OscSession, ConflictingLookIsNamedBeforeTheSameButtonIsConnectedTwice) {
  // Verse waits for a pulse and the message learned below is a press. It still counts as a
  // conflict, so a different signal does not keep two looks apart.
  pad("Verse", {trigger("/clip/1", "127.0.0.1", Signal::pulse)});
  const Id intro = pad("Intro");
  ASSERT_TRUE(session.begin_learning(intro, std::nullopt, *model));
  EXPECT_EQ(session.conflicting_look_name(*model), std::nullopt);
  session.receive({{"/clip/1", {1}}}, kLocal, *model, now);
  EXPECT_EQ(session.conflicting_look_name(*model), "Verse");
  // Cancelling works only with the id of the look being learned for; a fresh id matches none.
  session.learning.cancel(Id::fresh());
  EXPECT_TRUE(session.learning.active) << "cancelling another look's learning";
  session.learning.cancel(intro);
  EXPECT_FALSE(session.learning.active);
}

TEST_F(OscSession, KeepsTheEightMostRecentClients) {
  std::vector<IpAddress> senders;
  // Nine senders, one more than the list keeps.
  for (int i = 1; i <= 9; ++i) senders.push_back(*IpAddress::parse("10.0.0." + std::to_string(i)));
  const feedback::Snapshot snapshot{{"/orvelune/look", std::int32_t{1}}};

  session.receive({{"/x", {}}}, senders[0], *model, now);
  EXPECT_EQ(session.feedback.changes(senders[0], snapshot, now).size(), 1u);
  // Nothing is due two seconds later, because this client already has the same snapshot.
  EXPECT_TRUE(session.feedback.changes(senders[0], snapshot, now + 2).empty());
  for (int i = 1; i < 9; ++i) session.receive({{"/x", {}}}, senders[i], *model, now);
  ASSERT_EQ(session.clients.size(), 8u);
  // The newest client stands in front, so the ninth sender pushed out senders[0] and left
  // senders[1] at the back.
  EXPECT_EQ(session.clients.front(), senders[8]);
  EXPECT_EQ(session.clients.back(), senders[1]);

  // The oldest comes back as a newcomer and gets everything again.
  session.receive({{"/x", {}}}, senders[0], *model, now);
  EXPECT_EQ(session.clients.front(), senders[0]);
  // The checks lie two seconds apart, beyond the one second required between full snapshots, so
  // that limit cannot be why a reply is empty.
  EXPECT_EQ(session.feedback.changes(senders[0], snapshot, now + 4).size(), 1u);
  // A known client moving to the front keeps what it was sent.
  session.receive({{"/x", {}}}, senders[5], *model, now);
  session.receive({{"/x", {}}}, senders[0], *model, now);
  EXPECT_TRUE(session.feedback.changes(senders[0], snapshot, now + 6).empty());
}

TEST_F(OscSession, LastMessageChangesAtMostTenTimesASecond) {
  std::vector<Message> ten;
  for (int i = 1; i <= 10; ++i) ten.push_back({"/m/" + std::to_string(i), {i}});
  session.receive(ten, kLocal, *model, 1.0);
  EXPECT_EQ(session.last_message, "/m/10 10");

  // Arrives 0.05 s after the shown text and has to wait. At 1.09 the tenth of a second is not yet
  // over; at 1.1 the refresh shows it and empties pending_message.
  session.receive({{"/next", {std::string("0.50"), 0.1f, true, Nil{}, std::string("text")}}}, kLocal, *model, 1.05);
  EXPECT_EQ(session.last_message, "/m/10 10");
  session.refresh_last_message(1.09);
  EXPECT_EQ(session.last_message, "/m/10 10");
  session.refresh_last_message(1.1);
  // Text that reads as a number is printed as one, "0.50" as 0.5. The float 0.1f shows the digits
  // it has as a double, true becomes 1, and Nil leaves no word.
  EXPECT_EQ(session.last_message, "/next 0.5 0.10000000149011612 1 text");
  EXPECT_FALSE(session.pending_message);
}

TEST(Describe, NumbersInTheirShortestForm) {
  // 4294967298 is 2^32 + 2 and would read 2 if it were cut to 32 bits. The blob leaves no word.
  EXPECT_EQ(controller::describe({"/a", {1.0f, std::int64_t{4294967298}, -0.5, false, Blob{{1}}}}),
            "/a 1 4294967298 -0.5 0");
  // Large values are written out without an exponent; 1e21 is also beyond the range of a 64-bit
  // integer.
  EXPECT_EQ(controller::describe({"/a", {1e21}}), "/a 1000000000000000000000");
}

}  // namespace
}  // namespace ov_osc::testing
