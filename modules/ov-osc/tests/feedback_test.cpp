/*
 * Checks the replies that tell control surfaces the state of the model. A snapshot maps OSC
 * addresses to present values, and Feedback compares it with what a client was last sent and
 * returns the messages still due. Feedback remembers sent values per client, while holds on
 * written addresses and the distance between full sets apply across clients. The times in a test
 * therefore run forward, and earlier calls decide what later ones return.
 */
#include <algorithm>

#include "model_support.h"
#include "ov_model/model/model.h"
#include "ov_osc/feedback_cache.h"
#include "ov_osc/saved_look_control.h"

namespace ov_osc::testing {
namespace {

const IpAddress kFirst = *IpAddress::parse("127.0.0.1");
const IpAddress kSecond = *IpAddress::parse("192.168.1.20");

// The engine's table with one parameter's range narrowed to a single value.
class OneValueCore : public ov_model::Core {
 public:
  // The descriptor is read through core_, since the parameter core has been moved from by then.
  // The change goes into the clone, so the wrapped core's own table keeps its range.
  OneValueCore(std::shared_ptr<const ov_model::Core> core, ov_model::ParamId id)
      : core_(std::move(core)), id_(id), narrowed_(core_->descriptor(id).clone()) {
    narrowed_.minimum = narrowed_.maximum = 0.5;
  }
  const ov_model::ParamDesc& descriptor(ov_model::ParamId id) const override {
    return id == id_ ? narrowed_ : core_->descriptor(id);
  }
  // This and the calls below run inside the wrapped core and see the full range; only a caller
  // that asks this object for the descriptor gets the narrowed one.
  std::span<const ov_model::Preset> presets() const override { return core_->presets(); }
  const ov_model::SchemaInfo& schema() const override { return core_->schema(); }
  void inactive_flags(const ov_model::Bank& v, const ov_model::Bank* g, ov_model::InactiveFlags& out) const override {
    core_->inactive_flags(v, g, out);
  }
  void apply_macros_into(const ov_model::MacroAmounts& a, const ov_model::Bank& v, ov_model::Bank& out) const override {
    core_->apply_macros_into(a, v, out);
  }
  ov_core::Result<std::string, ov_model::CoreError> look_json(const ov_model::Bank& v) const override {
    return core_->look_json(v);
  }
  ov_core::Result<ov_model::Bank, ov_model::CoreError> look_values(std::string_view t) const override {
    return core_->look_values(t);
  }
  ov_core::Result<ov_model::Bank, ov_model::CoreError> surprise(std::uint64_t s) const override {
    return core_->surprise(s);
  }
  ov_core::Result<ov_model::Bank, ov_model::CoreError> mutate(const ov_model::Bank& v, std::uint64_t s,
                                                               double a) const override {
    return core_->mutate(v, s, a);
  }
  ov_model::MacroAmounts halden_home(const ov_model::Bank& v) const override { return core_->halden_home(v); }

 private:
  // Must stay declared before narrowed_, whose initialiser reads it: members are built in order of
  // declaration.
  std::shared_ptr<const ov_model::Core> core_;
  ov_model::ParamId id_;
  ov_model::ParamDesc narrowed_;
};

class OscFeedback : public OscModelTest {
 protected:
  // Built anew from the model on each call, so a test changes the model and calls again to see the
  // effect.
  feedback::Snapshot snapshot() { return feedback::snapshot(*model, outputs, false); }

  std::vector<std::string> addresses(const std::vector<Message>& messages) {
    std::vector<std::string> out;
    for (const Message& m : messages) out.push_back(m.address);
    return out;
  }

  ov_host::OutputState outputs;
  feedback::Feedback replies;
};

TEST_F(OscFeedback, SnapshotHoldsEveryAddressAControlSurfaceCanSendTo) {
  outputs.display.enabled = true;
  // More than an int32 can hold; the snapshot is expected to stop at 2147483647 instead of
  // wrapping.
  model->perform.hit_count = 5'000'000'000;
  const feedback::Snapshot s = snapshot();

  std::size_t triggers = 0;
  for (const auto id : ov_model::ParamId::all())
    triggers += model->core->descriptor(id).kind == ov_model::ParamKind::TriggerTime;
  const std::size_t shape_macros = static_cast<std::size_t>(
      std::distance(model->core->schema().shape_macros().begin(), model->core->schema().shape_macros().end()));
  // A parameter that is no trigger gives two addresses, param and norm, and each shape macro gives
  // one; 23 more do not depend on the table. With 100 parameters, 4 of them triggers, and 8 macros
  // that is 2 * 96 + 8 + 23 = 223. A new address in the snapshot means a new number here.
  EXPECT_EQ(s.size(), 2 * (ov_model::kParameterCount - triggers) + shape_macros + 23);
  EXPECT_FALSE(s.contains("/orvelune/param/degaussAt"));

  const auto& look = model->looks[model->look_index];
  // Looks count from one in messages and from zero in the model. With no pad on air the number is
  // 0 and the texts are empty, yet the addresses are there. The type counts too: an int32 1 does
  // not equal a float 1.
  const std::vector<std::pair<std::string, Argument>> expected = {
      {"/orvelune/param/intensity", static_cast<float>(model->values[ov_model::ParamId::intensity.value()])},
      {"/orvelune/amount", static_cast<float>(model->values[ov_model::ParamId::lookAmount.value()])},
      {"/orvelune/look", static_cast<std::int32_t>(model->look_index + 1)},
      {"/orvelune/look/name", look.name},
      {"/orvelune/output/display", std::int32_t{1}},
      {"/orvelune/output/ndi", std::int32_t{0}},
      {"/orvelune/record", std::int32_t{0}},
      {"/orvelune/perform/program", std::string("live")},
      {"/orvelune/perform/driver", std::string("hand")},
      {"/orvelune/perform/hits", std::int32_t{2147483647}},
      {"/orvelune/pad", std::int32_t{0}},
      {"/orvelune/pad/name", std::string()},
      {"/orvelune/pad/id", std::string()},
      {"/orvelune/pad/next/id", std::string()},
  };
  for (const auto& [address, value] : expected) {
    ASSERT_TRUE(s.contains(address)) << address;
    EXPECT_EQ(s.at(address), value) << address;
  }
}

TEST_F(OscFeedback, SessionLooksOnAirAndQueued) {
  pad("Intro");
  const Id verse = pad("Verse");
  model->state.session.selected_cue_id = verse;
  // Pads are numbered by their place in the session, from one: Verse on air reads 2 and the queued
  // Intro reads 1.
  model->perform.pending_launch = ov_model::perform_controller::PendingLaunch{4, model->state.session.cues->front().id};
  const feedback::Snapshot s = snapshot();
  EXPECT_EQ(s.at("/orvelune/pad"), Argument(std::int32_t{2}));
  EXPECT_EQ(s.at("/orvelune/pad/name"), Argument(std::string("Verse")));
  EXPECT_EQ(s.at("/orvelune/pad/id"), Argument(saved_look_control::identifier(verse)));
  EXPECT_EQ(s.at("/orvelune/pad/next"), Argument(std::int32_t{1}));
}

TEST_F(OscFeedback, BarsCountDownwardsBelowZero) {
  const struct {
    std::int64_t beat;
    std::int32_t bar;
  } cases[] = {{-1, -1}, {-4, -1}, {-5, -2}, {0, 0}, {7, 1}, {8, 2}, {std::int64_t{1} << 40, 2147483647}};
  for (const auto& c : cases) {
    model->perform.beat_index = c.beat;
    EXPECT_EQ(snapshot().at("/orvelune/clock/bar"), Argument(c.bar)) << c.beat;
  }
}

TEST_F(OscFeedback, NormOfAParameterWithoutRangeIsZero) {
  const auto core = std::make_shared<OneValueCore>(model->core, ov_model::ParamId::intensity);
  // build takes the core apart from the inputs, so the narrowed table can be used while the model
  // keeps its own. The range is 0.5 - 0.5 = 0 wide, and a plain division by it would give no
  // usable number.
  const auto s = feedback_cache::build(feedback_cache::Inputs::of(*model, outputs, false), *core);
  EXPECT_EQ(s.at("/orvelune/norm/intensity"), Argument(0.0f));
}

TEST_F(OscFeedback, EverythingOnceThenOnlyChanges) {
  const feedback::Snapshot s = snapshot();
  const auto first = replies.changes(kFirst, s, 1);
  ASSERT_EQ(first.size(), s.size());
  EXPECT_TRUE(std::is_sorted(first.begin(), first.end(),
                             [](const Message& a, const Message& b) { return a.address < b.address; }));
  EXPECT_TRUE(replies.changes(kFirst, s, 1.05).empty());

  model->values[ov_model::ParamId::intensity.value()] = 0.25;
  // One changed parameter gives two messages, and norm sorts before param.
  EXPECT_EQ(replies.changes(kFirst, snapshot(), 1.1),
            (std::vector<Message>{{"/orvelune/norm/intensity", {0.25f}}, {"/orvelune/param/intensity", {0.25f}}}));

  replies.reset();
  // 2.2 lies more than a second after the full set at 1, so that distance cannot hold this one
  // back.
  EXPECT_EQ(replies.changes(kFirst, s, 2.2).size(), s.size());
}

TEST_F(OscFeedback, WrittenAddressesAreHeldBackForEveryClient) {
  feedback::Snapshot s{{"/orvelune/param/intensity", 1.0f}, {"/orvelune/look", std::int32_t{1}}};
  // Both clients get their full set first, a second apart, so that only changes are due from here
  // on.
  replies.changes(kFirst, s, 0);
  replies.changes(kSecond, s, 1);

  // The second client moves the fader to 0.3 at t = 10.
  replies.received("/orvelune/param/intensity", 10);
  s["/orvelune/param/intensity"] = 0.3f;
  EXPECT_TRUE(replies.changes(kFirst, s, 10.05).empty());
  EXPECT_TRUE(replies.changes(kSecond, s, 10.49).empty());
  EXPECT_EQ(addresses(replies.changes(kFirst, s, 10.5)), (std::vector<std::string>{"/orvelune/param/intensity"}));
  // What was sent is kept per client, so the reply to kFirst does not use up this one.
  EXPECT_EQ(addresses(replies.changes(kSecond, s, 10.5)), (std::vector<std::string>{"/orvelune/param/intensity"}));
  EXPECT_TRUE(replies.changes(kSecond, s, 10.6).empty());

  // A value equal to what was last sent is not sent again after the hold.
  replies.received("/orvelune/look", 20);
  EXPECT_TRUE(replies.changes(kFirst, s, 20.6).empty());
}

TEST_F(OscFeedback, FullSnapshotsAreAtLeastASecondApart) {
  const feedback::Snapshot s{{"/orvelune/look", std::int32_t{1}}};
  EXPECT_EQ(replies.changes(kFirst, s, 5).size(), 1u);
  // The distance is shared: the full set kFirst got at 5 makes kSecond wait until 6, though it has
  // received nothing yet.
  EXPECT_TRUE(replies.changes(kSecond, s, 5).empty());
  EXPECT_TRUE(replies.changes(kSecond, s, 5.9).empty());
  EXPECT_EQ(replies.changes(kSecond, s, 6).size(), 1u);
  // Forgetting a client drops what it was sent but not the time of the last full set. That was at
  // 6, so 6.5 is too early and 7 is not.
  replies.forget_client(kFirst);
  EXPECT_TRUE(replies.changes(kFirst, s, 6.5).empty());
  EXPECT_EQ(replies.changes(kFirst, s, 7).size(), 1u);
}

TEST_F(OscFeedback, RepliesStayOnLocalNetworks) {
  const feedback::Snapshot s{{"/orvelune/look", std::int32_t{1}}};
  // Several cases sit at the edge of a private block: 172.31 is inside and 172.32 outside. An IPv6
  // address that wraps an IPv4 one is judged by the inner address.
  const struct {
    const char* address;
    bool replied;
  } cases[] = {{"127.0.0.1", true},  {"10.1.2.3", true},     {"172.16.0.1", true},  {"172.31.255.254", true},
               {"192.168.0.9", true}, {"169.254.1.1", true},  {"::1", true},         {"fd00::1", true},
               {"fe80::1", true},     {"8.8.8.8", false},     {"172.32.0.1", false}, {"192.169.0.1", false},
               {"2001:db8::1", false}, {"::ffff:8.8.4.4", false}, {"::ffff:10.0.0.1", true}};
  double now = 0;
  for (const auto& c : cases) {
    // Each case is a new client that needs a full set, so the time has to move on by at least a
    // second for it to get one.
    now += 2;
    EXPECT_EQ(replies.changes(*IpAddress::parse(c.address), s, now).empty(), !c.replied) << c.address;
  }
}

TEST_F(OscFeedback, CacheFollowsTheModel) {
  feedback_cache::Cache cache;
  const float before = std::get<float>(cache.snapshot(*model, outputs, false).at("/orvelune/param/intensity"));
  // Chosen to differ from the present value whatever the default is; a fixed number could equal it
  // and prove nothing. Both values are exact as floats.
  model->values[ov_model::ParamId::intensity.value()] = before == 0.25f ? 0.5 : 0.25;
  const float after = std::get<float>(cache.snapshot(*model, outputs, false).at("/orvelune/param/intensity"));
  EXPECT_NE(after, before);
  // The same cache again with another third argument: a result kept from the calls above would
  // still say 0.
  EXPECT_EQ(cache.snapshot(*model, outputs, true).at("/orvelune/record"), Argument(std::int32_t{1}));
}

}  // namespace
}  // namespace ov_osc::testing
