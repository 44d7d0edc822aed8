/*
 * Runs the OSC controller against a model and real UDP sockets, with test doubles for the model
 * host, the advertiser and failing preferences. Datagrams that a test sends are taken in by the
 * server, which posts tasks to the fake host; they reach the model once the test pumps that queue
 * on its own thread. The controller's sense of time comes from a clock that the tests advance by
 * hand, while waits for sockets use real time. So a test starts the controller, pumps until it
 * listens, sends, and pumps again until the expected state shows.
 */
#include <algorithm>
#include <condition_variable>
#include <map>
#include <deque>
#include <mutex>
#include <thread>

#include "model_support.h"
#include "osc_bytes.h"
#include "ov_fs/os_error.h"
#include "ov_model/model/model.h"
#include "ov_osc/bridge.h"
#include "ov_testing/environment.h"
#include "peer_process.h"

namespace ov_osc::testing {
namespace {

using namespace std::chrono_literals;
using bridge::OscController;
using bridge::OscSettings;
using ov_prefs::Key;
using ov_prefs::PrefValue;

// Generous: the waits end as soon as the event is there.
constexpr auto kPatience = 120s;

// The model host as the bridge sees it: intents go straight into the model,
// posted tasks wait until the test pumps them on its own thread.
class FakeModelHost : public bridge::ModelHostPort {
 public:
  explicit FakeModelHost(ov_model::model::Model& model) : model_(model) {}

  const ov_model::model::Model& model() const override { return model_; }
  // Counts before it can refuse, so `external` includes refused attempts: with refuse_from = 1 the
  // first intent is counted, comes back as Busy and leaves the model untouched.
  ov_core::Result<void, bridge::ExternalDispatchError> dispatch_external(ov_model::Intent intent) override {
    ++external;
    if (refuse_from && external >= *refuse_from) return ov_core::err(bridge::ExternalDispatchError::Busy);
    model_.dispatch(std::move(intent));
    return {};
  }
  void dispatch_system(ov_model::Intent intent) override { model_.dispatch(std::move(intent)); }
  void post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    posted_.notify_all();
  }

  // Runs posted tasks until `done` holds or the patience runs out.
  bool pump_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
      std::deque<std::function<void()>> tasks;
      {
        std::unique_lock lock(mutex_);
        // If the queue is still empty at the deadline, `done` gets a last look, since a condition
        // on a socket can turn true without a posted task.
        if (!posted_.wait_until(lock, deadline, [&] { return !tasks_.empty(); })) return done();
        // Taking the whole batch and releasing the lock lets a task post again without deadlocking
        // on the mutex; what it posts runs in a later batch, after `done` has been checked.
        tasks.swap(tasks_);
      }
      for (auto& task : tasks) {
        const int before = external;
        task();
        most_in_one_task = std::max(most_in_one_task, external - before);
      }
    }
    return true;
  }

  int external = 0;
  // The most intents one posted task applied: what holds the UI thread.
  int most_in_one_task = 0;
  std::optional<int> refuse_from;  // the n-th external intent on is refused

 private:
  ov_model::model::Model& model_;
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
};

// Registrations that count themselves.
struct Advertising {
  // Lives as long as its holder keeps the registration, so `alive` tells how many are held. It
  // refers to the counter, which is why the Advertising object must outlive its registrations.
  struct Entry : bridge::Registration {
    explicit Entry(int& alive) : alive_(alive) { ++alive_; }
    ~Entry() override { --alive_; }
    int& alive_;
  };

  // The returned function captures this object. It records the port before looking at `failure`,
  // so a refused attempt shows up in `ports` too while `alive` stays as it was.
  bridge::Advertiser advertiser() {
    return [this](std::uint16_t port) -> ov_core::Result<std::unique_ptr<bridge::Registration>, std::string> {
      ports.push_back(port);
      if (failure) return ov_core::err(*failure);
      return std::unique_ptr<bridge::Registration>(std::make_unique<Entry>(alive));
    };
  }

  std::vector<std::uint16_t> ports;
  int alive = 0;
  std::optional<std::string> failure;
};

// Fails every write of one key.
class FailingPrefs : public ov_prefs::Prefs {
 public:
  FailingPrefs(std::shared_ptr<ov_prefs::Prefs> inner, Key failing) : inner_(std::move(inner)), failing_(failing) {}
  ov_core::Result<std::optional<PrefValue>, ov_prefs::PrefError> get(Key key) override { return inner_->get(key); }
  ov_core::Result<void, ov_prefs::PrefError> set(Key key, PrefValue value) override {
    // Returns before the inner store is touched, so the failing key keeps its old value, while
    // writes of other keys go through and can be checked for being undone.
    if (key == failing_) return ov_core::err(ov_prefs::PrefError::message("disk full"));
    return inner_->set(key, std::move(value));
  }
  ov_core::Result<void, ov_prefs::PrefError> remove(Key key) override { return inner_->remove(key); }

 private:
  std::shared_ptr<ov_prefs::Prefs> inner_;
  Key failing_;
};

class OscBridge : public OscModelTest {
 protected:
  void SetUp() override {
    OscModelTest::SetUp();
    host_access = std::make_shared<FakeModelHost>(*model);
  }
  void TearDown() override {
    // Quits while the model, clock and preferences of the base fixture are still there; a test may
    // have left the server listening.
    if (osc) osc->quit();
    osc.reset();
    OscModelTest::TearDown();
  }

  std::shared_ptr<OscController> start(std::optional<OscSettings> launch = std::nullopt,
                                       std::shared_ptr<ov_prefs::Prefs> with_prefs = nullptr) {
    bridge::Options options;
    options.clock = clock;
    options.advertiser = advertising.advertiser();
    options.print_error = [this](const std::string& line) { errors.push_back(line); };
    osc = OscController::start(host_access, with_prefs ? with_prefs : prefs, launch, options);
    // The observer joins after start has returned, so states passed through during start are
    // missing from `seen`. A test that counts restarts takes a baseline first.
    osc->add_observer([this] { seen.push_back(osc->status()); });
    return osc;
  }

  // The port once the server listens.
  std::uint16_t listening_port() {
    std::uint16_t port = 0;
    // With port 0 the system chooses, so the number to send to is known only from the Listening
    // state. The result stays 0 if that state does not come in time.
    host_access->pump_until([&] {
      const auto* listening = osc->status() ? std::get_if<server::state::Listening>(&*osc->status()) : nullptr;
      if (listening) port = listening->port;
      return listening != nullptr;
    });
    return port;
  }

  static OscSettings on_any_port(bool loopback_only = true) {
    OscSettings settings;
    settings.enabled = true;
    settings.port = 0;
    settings.loopback_only = loopback_only;
    return settings;
  }

  // Times the status went to Stopped: each restart passes through it.
  int restarts() const {
    // Equal neighbours count once, since an observer call need not mean a new status: Listening,
    // Stopped, Stopped, Listening gives 1.
    int count = 0;
    for (std::size_t i = 0; i < seen.size(); ++i)
      count += seen[i] && std::holds_alternative<server::state::Stopped>(*seen[i]) && (i == 0 || seen[i - 1] != seen[i]);
    return count;
  }

  std::shared_ptr<FakeModelHost> host_access;
  Advertising advertising;
  std::vector<std::string> errors;
  std::vector<std::optional<server::State>> seen;
  // Declared after the host, the advertiser and the lists its callbacks write to, so it is
  // destroyed before them.
  std::shared_ptr<OscController> osc;
};


TEST_F(OscBridge, OffUntilTurnedOnWithTheStoredDefaults) {
  start();
  EXPECT_EQ(osc->settings(), (OscSettings{8000, 9000, false, true, false}));
  ASSERT_TRUE(osc->status());
  EXPECT_TRUE(std::holds_alternative<server::state::Stopped>(*osc->status()));
  EXPECT_TRUE(advertising.ports.empty());
}

TEST_F(OscBridge, AnUnreadablePreferenceLeavesItStoppedWithDefaults) {
  prefs->values.insert_or_assign(Key::oscEnabled, PrefValue::of_bool(true));
  // A string is refused even though it spells a port. This one bad value discards the stored
  // settings as a whole, and the failed status names the key.
  prefs->values.insert_or_assign(Key::oscPort, PrefValue::of_string("8000"));
  start();
  EXPECT_EQ(osc->settings(), OscSettings{});
  EXPECT_EQ(osc->status(), server::State(server::state::Failed{"oscPort is not a Integer"}));
}

TEST_F(OscBridge, UnusablePortsStartNothing) {
  // 65535 is the highest UDP port. Cut to 16 bits, these values would turn into 0, 4464 and 65535,
  // which look like usable ports, so the range has to be checked on the wide integer.
  for (const std::int64_t port : {std::int64_t{65536}, std::int64_t{70000}, std::int64_t{-1}}) {
    prefs->values.insert_or_assign(Key::oscEnabled, PrefValue::of_bool(true));
    prefs->values.insert_or_assign(Key::oscPort, PrefValue::of_integer(port));
    start();
    EXPECT_EQ(osc->status(), server::State(server::state::Stopped{})) << port;
    osc->quit();
  }
}

TEST_F(OscBridge, PortInUseIsTheStatus) {
  // Holds the port for the whole test, so the bind fails inside start and the status can be read
  // without pumping.
  UdpReceiver holder;
  OscSettings settings = on_any_port();
  settings.port = holder.port();
  start(settings);
  ASSERT_TRUE(osc->status());
  const auto* failed = std::get_if<server::state::Failed>(&*osc->status());
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->text, ov_fs::os_error_text(EADDRINUSE));
}

TEST_F(OscBridge, RestartsOnlyForWhatTheListenerUses) {
  prefs->values.insert_or_assign(Key::oscEnabled, PrefValue::of_bool(true));
  prefs->values.insert_or_assign(Key::oscPort, PrefValue::of_integer(0));
  start();
  listening_port();
  const int at_start = restarts();

  // The reply port matters when sending, not to the listening socket, so the change is saved
  // without the status passing through Stopped.
  OscSettings replies = osc->settings();
  replies.feedback_port = 9100;
  ASSERT_TRUE(osc->configure(replies));
  EXPECT_EQ(restarts(), at_start);
  EXPECT_EQ(prefs->values.at(Key::oscFeedbackPort), PrefValue::of_integer(9100));

  OscSettings off = replies;
  off.enabled = false;
  ASSERT_TRUE(osc->configure(off));
  EXPECT_EQ(restarts(), at_start + 1);
  EXPECT_EQ(prefs->values.at(Key::oscEnabled), PrefValue::of_bool(false));
}

TEST_F(OscBridge, AFailedSaveChangesNothing) {
  prefs->values.insert_or_assign(Key::oscPort, PrefValue::of_integer(8123));
  // Three values change, but the write of oscFeedback fails. Whatever was written before it must
  // be put back: oscEnabled had no entry and must have none again, and oscPort must read 8123, not
  // 0.
  auto failing = std::make_shared<FailingPrefs>(prefs, Key::oscFeedback);
  start(std::nullopt, failing);
  OscSettings changed = osc->settings();
  changed.enabled = true;
  changed.port = 0;
  changed.feedback = false;
  const auto saved = osc->configure(changed);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().text(), "disk full");
  EXPECT_EQ(osc->settings().port, 8123);
  EXPECT_FALSE(prefs->values.contains(Key::oscEnabled));
  EXPECT_EQ(prefs->values.at(Key::oscPort), PrefValue::of_integer(8123));
}

TEST_F(OscBridge, TestSettingsAreNeverSaved) {
  start(OscSettings::test(0, std::nullopt));
  EXPECT_EQ(osc->settings(), (OscSettings{0, 9000, true, true, true}));
  OscSettings changed = osc->settings();
  changed.feedback_port = 9200;
  ASSERT_TRUE(osc->configure(changed));
  EXPECT_EQ(prefs->writes, 0);
}

TEST_F(OscBridge, AdvertisesWhileListeningOnTheNetwork) {
  start(on_any_port(false));
  const std::uint16_t port = listening_port();
  EXPECT_EQ(advertising.ports, (std::vector<std::uint16_t>{port}));
  EXPECT_EQ(advertising.alive, 1);
  osc->shutdown_listener();
  EXPECT_EQ(advertising.alive, 0);

  // A failing advertiser must not take the server down: it still reaches Listening. The list holds
  // a single line, which also shows that the first, successful start printed nothing.
  advertising.failure = "Daemon not running";
  osc->restart();
  const std::uint16_t again = listening_port();
  EXPECT_EQ(errors, (std::vector<std::string>{"orvelune: OSC is listening on port " + std::to_string(again) +
                                              ", but discovery is unavailable: Daemon not running"}));
}

TEST_F(OscBridge, WithoutAnAvahiDaemonTheFailureIsPrinted) {
  // A system bus where nothing listens stands for a machine without the daemon.
  ov_testing::Environment bus("DBUS_SYSTEM_BUS_ADDRESS");
  bus.set("unix:path=/nonexistent/orvelune-test-bus");
  // Options are built by hand because start() would install the fake advertiser. Leaving it unset
  // selects the built-in one, which goes to Avahi over the bus address set above.
  bridge::Options options;
  options.clock = clock;
  options.print_error = [this](const std::string& line) { errors.push_back(line); };
  osc = OscController::start(host_access, prefs, on_any_port(false), options);
  const std::uint16_t port = listening_port();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "orvelune: OSC is listening on port " + std::to_string(port) +
                           ", but discovery is unavailable: Avahi OSC registration failed (-26: Daemon not running)");
}

TEST_F(OscBridge, LoopbackOnlyIsNotAdvertised) {
  start(on_any_port(true));
  listening_port();
  EXPECT_TRUE(advertising.ports.empty());
}

TEST_F(OscBridge, ARefusedIntentEndsItsCommand) {
  start();
  const Id intro = pad("Intro");
  // The very first external intent is refused. The command consists of the pad intent followed by
  // a notice, so a count of 1 shows that the notice was not even tried.
  host_access->refuse_from = 1;
  EXPECT_FALSE(osc->dispatch(routes::command::DispatchWithNotice{
      ov_model::intent::Perform{ov_model::perform_controller::Intent(
          ov_model::perform_controller::intent::FirePad{intro})},
      "External trigger: Intro"}));
  EXPECT_EQ(host_access->external, 1);
  EXPECT_NE(model->status.status, std::optional<std::string>("External trigger: Intro"));

  host_access->refuse_from.reset();
  EXPECT_TRUE(osc->dispatch(routes::command::Notice{"hello"}));
  EXPECT_EQ(model->status.status, std::optional<std::string>("hello"));
}

TEST_F(OscBridge, MessagesChangeTheModelAndRepliesFollow) {
  UdpReceiver surface;
  OscSettings settings = on_any_port();
  // Replies go to the sender's address at the feedback port, so the surface can receive on a
  // different socket from the one that sent.
  settings.feedback_port = surface.port();
  start(settings);
  const std::uint16_t port = listening_port();

  send_datagram(port, bytes({str("/orvelune/param/intensity"), str(",f"), f32(0.25f)}));
  ASSERT_TRUE(host_access->pump_until(
      [&] { return model->base_values[ov_model::ParamId::intensity.value()] == 0.25; }));
  EXPECT_EQ(osc->last_message(), "/orvelune/param/intensity 0.25");
  EXPECT_EQ(osc->last_received_at(), 0.0);
  ASSERT_EQ(osc->session().clients, (std::vector<IpAddress>{*IpAddress::parse("127.0.0.1")}));

  std::vector<std::size_t> sizes;
  std::map<std::string, Argument> replies;
  // Drains what has arrived without waiting, so it can run inside a pump condition. It keeps the
  // size of each datagram and, for each address, the newest value.
  const auto collect = [&](UdpReceiver& from) {
    while (auto datagram = from.receive(0ms)) {
      std::vector<Message> messages;
      codec::packet(*datagram, 0, messages);
      sizes.push_back(messages.size());
      for (const Message& m : messages) replies.insert_or_assign(m.address, m.arguments.at(0));
    }
  };
  const std::size_t total = feedback::snapshot(*model, {}, false).size();
  const std::string intensity = "/orvelune/param/intensity";
  // Everything but what the client just wrote, in datagrams of at most 32.
  ASSERT_TRUE(host_access->pump_until([&] {
    collect(surface);
    return replies.size() == total - 1;
  }));
  EXPECT_FALSE(replies.contains(intensity));
  EXPECT_LE(*std::max_element(sizes.begin(), sizes.end()), bridge::kMessagesPerReply);
  // This is division rounded up: at 32 to a datagram, 33 replies need (33 + 31) / 32 = 2. A higher
  // count would mean that datagrams went out part full.
  EXPECT_EQ(sizes.size(), (total - 1 + bridge::kMessagesPerReply - 1) / bridge::kMessagesPerReply);

  // Half a second later the written value is confirmed.
  clock->advance(0.6);
  ASSERT_TRUE(host_access->pump_until([&] {
    collect(surface);
    return replies.contains(intensity);
  }));
  EXPECT_EQ(replies.at(intensity), Argument(0.25f));

  // A new reply port gets everything again; the server keeps listening.
  UdpReceiver moved;
  // Cleared so that the entries counted below come from the new socket, this time with the
  // intensity among them.
  replies.clear();
  settings = osc->settings();
  settings.feedback_port = moved.port();
  ASSERT_TRUE(osc->configure(settings));
  clock->advance(1);
  ASSERT_TRUE(host_access->pump_until([&] {
    collect(moved);
    return replies.size() == total;
  }));
  EXPECT_EQ(listening_port(), port);
}

TEST_F(OscBridge, AFloodOfBundlesLeavesTheHostAnsweringAndTheLastValuesWin) {
  start(on_any_port());
  const std::uint16_t port = listening_port();
  const auto set = [](const char* address, float value) { return bytes({str(address), str(",f"), f32(value)}); };
  const auto value = [&](ov_model::ParamId id) { return model->base_values[id.value()]; };

  // Each datagram as full as a surface can make it: 1,500 values for two
  // parameters, more than a tick applies.
  constexpr int kBundles = 40;
  constexpr int kPerBundle = 1500;
  for (int b = 0; b < kBundles; ++b) {
    std::vector<Bytes> elements;
    // Odd positions set the intensity, even ones the amount. Values climb from 0 towards 1 over
    // 60,000 messages; 0.25 would be number 15,000, an even one, so the flood cannot produce the
    // closing intensity by itself.
    for (int i = 0; i < kPerBundle; ++i)
      elements.push_back(set(i % 2 ? "/param/intensity" : "/amount", float(b * kPerBundle + i) / (kBundles * kPerBundle)));
    const Bytes datagram = bundle(elements);
    ASSERT_LT(datagram.size(), server::kReceiveBufferBytes);
    send_datagram(port, datagram);
  }
  // Another request for the UI thread, behind the flood.
  std::optional<int> applied_before;
  // Runs in queue order on the pumping thread and notes how many intents were applied ahead of it,
  // which is how long another request has to wait.
  host_access->post([&] { applied_before = host_access->external; });
  ASSERT_TRUE(host_access->pump_until([&] { return applied_before.has_value(); }));
  EXPECT_LE(*applied_before, int(intake::kMessagesPerTick));

  // The last of several values in one datagram is the one that stays. The
  // socket may have lost some of the flood, so the closing values go again
  // until they arrive.
  const Bytes closing = bundle({set("/param/intensity", 0.125f), set("/amount", 0.5f), set("/param/intensity", 0.25f),
                                set("/amount", 0.75f)});
  // Each check sends the closing bundle once more. In it 0.125 and 0.5 are overtaken by 0.25 and
  // 0.75, so the wait ends when the later value of both pairs has won.
  ASSERT_TRUE(host_access->pump_until([&] {
    send_datagram(port, closing);
    return value(ov_model::ParamId::intensity) == 0.25 && value(ov_model::ParamId::lookAmount) == 0.75;
  }));
  EXPECT_LE(host_access->most_in_one_task, int(intake::kMessagesPerTick));
  EXPECT_EQ(osc->dropped_messages(), 0u) << "values of one key replace each other";
}

TEST_F(OscBridge, MessagesBeyondWhatATickAppliesAreDroppedAndCounted) {
  start(on_any_port());
  std::vector<Bytes> elements;
  constexpr std::size_t kSent = 1500;
  // The addresses all differ, so no message can replace an earlier one as repeated values of one
  // parameter do. One datagram carries them all, so they compete for the same tick.
  for (std::size_t i = 0; i < kSent; ++i) elements.push_back(bytes({str("/nowhere/" + std::to_string(i)), str(",")}));
  send_datagram(listening_port(), bundle(elements));
  ASSERT_TRUE(host_access->pump_until([&] { return osc->dropped_messages() > 0; }));
  EXPECT_EQ(osc->dropped_messages(), kSent - intake::kMessagesPerTick);
  EXPECT_EQ(osc->last_message(), "/nowhere/1499");
}

TEST_F(OscBridge, TicksThatPiledUpWhileTheHostWasBusyGiveOneTicksBudget) {
  start(on_any_port());
  const std::uint16_t port = listening_port();
  // Messages that each apply an intent and set no value of their own.
  std::vector<Bytes> tempo;
  for (std::size_t i = 0; i < 1500; ++i) tempo.push_back(bytes({str("/orvelune/clock/bpm"), str(",f"), f32(120)}));
  // Nothing is pumped meanwhile: the server's ticks queue up between them.
  send_datagram(port, bundle(tempo));
  // Gives the server time to tick, so that the second bundle lands in a later batch than the
  // first.
  std::this_thread::sleep_for(150ms);
  send_datagram(port, bundle(tempo));
  // The first bundle alone accounts for 1500 - kMessagesPerTick drops. Waiting for more than that
  // makes sure the second has been handled too before the largest task is judged.
  ASSERT_TRUE(host_access->pump_until([&] { return osc->dropped_messages() > 1500 - intake::kMessagesPerTick; }));
  EXPECT_LE(host_access->most_in_one_task, int(intake::kMessagesPerTick));
}

TEST_F(OscBridge, AHostThatCannotReportItsOutputsSkipsTheReplies) {
  UdpReceiver surface;
  OscSettings settings = on_any_port();
  settings.feedback_port = surface.port();
  start(settings);
  // Set after the start, so the failure hits while replies are being gathered. The undo message
  // makes its sender a client that is due replies.
  host->failures.emplace("output_state", ov_host::HostError{ov_host::HostErrorKind::NativeFailure, "no outputs"});
  send_datagram(listening_port(), bytes({str("/orvelune/undo"), str(",")}));
  ASSERT_TRUE(host_access->pump_until(
      [&] { return osc->status() == server::State(server::state::Failed{"no outputs"}); }));
  EXPECT_FALSE(surface.receive(0ms));
}

TEST_F(OscBridge, LearnsATriggerAndFiresItsLook) {
  prefs->values.insert_or_assign(Key::oscPort, PrefValue::of_integer(0));
  start();
  const Id intro = pad("Intro");
  EXPECT_FALSE(osc->confirm_learning());

  auto began = osc->begin_learning(intro, std::nullopt);
  ASSERT_TRUE(began);
  EXPECT_TRUE(*began);
  EXPECT_EQ(prefs->values.at(Key::oscEnabled), PrefValue::of_bool(true));
  const std::uint16_t port = listening_port();
  send_datagram(port, bytes({str("/clip/1"), str(",i"), i32(1)}));
  ASSERT_TRUE(host_access->pump_until([&] { return osc->session().learning.candidate.has_value(); }));
  EXPECT_EQ(host_access->external, 0) << "nothing is routed while learning";

  // Confirming writes the trigger into the look and ends learning, so the same message sent again
  // below is routed and fires it.
  ASSERT_TRUE(osc->confirm_learning());
  EXPECT_FALSE(osc->session().learning.active);
  const auto& triggers = model->find_cue(intro)->osc_triggers;
  ASSERT_TRUE(triggers);
  ASSERT_EQ(triggers->size(), 1u);
  EXPECT_EQ(triggers->front().address, "/clip/1");
  EXPECT_EQ(triggers->front().host, "127.0.0.1");

  send_datagram(port, bytes({str("/clip/1"), str(",i"), i32(1)}));
  ASSERT_TRUE(host_access->pump_until([&] { return host_access->external == 2; }));
  EXPECT_EQ(model->status.status, std::optional<std::string>("External trigger: Intro \u00b7 Immediately"));
  EXPECT_TRUE(osc->test_trigger(intro, triggers->front()));
}

TEST_F(OscBridge, ChoosingAnotherWaitsForTheNextMessageWithTheChosenTiming) {
  prefs->values.insert_or_assign(Key::oscPort, PrefValue::of_integer(0));
  start();
  const Id intro = pad("Intro");
  const Id outro = pad("Outro");
  osc->set_learning_timing(ov_model::session::Timing::bar);
  EXPECT_FALSE(osc->session().learning.timing) << "nothing is learned";
  ASSERT_TRUE(osc->begin_learning(intro, std::nullopt));
  const std::uint16_t port = listening_port();
  send_datagram(port, bytes({str("/clip/1"), str(",i"), i32(1)}));
  ASSERT_TRUE(host_access->pump_until([&] { return osc->session().learning.candidate.has_value(); }));

  osc->set_learning_timing(ov_model::session::Timing::bar);
  // Drops the candidate but keeps learning active and keeps the timing set just before, which
  // shows up as bar in the stored trigger.
  osc->choose_another();
  EXPECT_FALSE(osc->session().learning.candidate);
  EXPECT_TRUE(osc->session().learning.active);
  send_datagram(port, bytes({str("/clip/2"), str(",")}));
  ASSERT_TRUE(host_access->pump_until([&] { return osc->session().learning.candidate.has_value(); }));
  EXPECT_EQ(osc->session().learning.candidate->address, "/clip/2");
  ASSERT_TRUE(osc->confirm_learning());
  const auto& triggers = *model->find_cue(intro)->osc_triggers;
  ASSERT_EQ(triggers.size(), 1u);
  EXPECT_EQ(triggers.front().address, "/clip/2");
  EXPECT_EQ(triggers.front().timing, ov_model::session::Timing::bar);

  EXPECT_FALSE(osc->last_trigger_age(intro)) << "nothing fired yet";
  ASSERT_TRUE(osc->test_trigger(intro, triggers.front()));
  // The age runs on the test clock from the last firing and is kept per look: 90 seconds for one,
  // nothing for the other.
  clock->advance(90);
  ASSERT_TRUE(osc->last_trigger_age(intro));
  EXPECT_DOUBLE_EQ(*osc->last_trigger_age(intro), 90);
  EXPECT_FALSE(osc->last_trigger_age(outro));
}

TEST_F(OscBridge, LearningAgainRetriesAFailedListener) {
  auto holder = std::make_unique<UdpReceiver>();
  OscSettings settings = on_any_port();
  settings.port = holder->port();
  start(settings);
  const auto failed = [this] {
    return osc->status() && std::holds_alternative<server::state::Failed>(*osc->status());
  };
  ASSERT_TRUE(failed());
  const Id intro = pad("Intro");
  // Learning begins even though the listener cannot: the call succeeds while the status stays
  // Failed, which leaves room for a second attempt.
  ASSERT_TRUE(osc->begin_learning(intro, std::nullopt));
  EXPECT_TRUE(failed()) << "the port is still taken";
  EXPECT_TRUE(osc->session().learning.active);

  // Frees the port, after which the same call tries the bind again. Passing on the current
  // `replacing` keeps the learning target as it was.
  holder.reset();
  ASSERT_TRUE(osc->begin_learning(intro, osc->session().learning.replacing));
  EXPECT_EQ(listening_port(), settings.port);
  EXPECT_TRUE(osc->session().learning.active);
  EXPECT_EQ(osc->session().learning.look, intro);
}

TEST_F(OscBridge, AnotherSessionDropsTheCandidate) {
  prefs->values.insert_or_assign(Key::oscPort, PrefValue::of_integer(0));
  start();
  const Id intro = pad("Intro");
  ASSERT_TRUE(osc->begin_learning(intro, std::nullopt));
  send_datagram(listening_port(), bytes({str("/clip/1"), str(",")}));
  ASSERT_TRUE(host_access->pump_until([&] { return osc->session().learning.candidate.has_value(); }));

  // The fake host does not report model changes, so the test passes them on itself. A parameter
  // change keeps the candidate; a new session generation drops it, and then there is nothing left
  // to confirm.
  osc->model_changed(ov_model::changes::PARAMETERS);
  EXPECT_TRUE(osc->session().learning.candidate);
  const auto generation = model->session_generation;
  const auto changes = model->dispatch(ov_model::intent::General{ov_model::intent::general::NewSession{}});
  ASSERT_NE(model->session_generation, generation);
  osc->model_changed(changes);
  EXPECT_FALSE(osc->session().learning.candidate);
  EXPECT_FALSE(osc->confirm_learning());
}

TEST_F(OscBridge, RealPeersOscsendAndOscdump) {
  if (!have_program("oscsend") || !have_program("oscdump")) GTEST_SKIP() << "liblo-tools is not installed";
  const std::uint16_t dump_port = free_udp_port();
  // With -L oscdump writes line by line even when its output is not a terminal, so read_line gets
  // each message as it comes.
  PeerProcess dump({"oscdump", "-L", std::to_string(dump_port)});
  // UDP does not hold datagrams for a receiver that is not there yet, so the controller starts
  // after oscdump has bound its port.
  for (const auto deadline = std::chrono::steady_clock::now() + kPatience;
       !udp_port_taken(dump_port) && std::chrono::steady_clock::now() < deadline;)
    std::this_thread::sleep_for(10ms);

  start(OscSettings::test(0, dump_port));
  const std::string port = std::to_string(listening_port());
  ASSERT_EQ(run_program({"oscsend", "127.0.0.1", port, "/orvelune/param/intensity", "f", "0.25"}), 0);
  ASSERT_TRUE(host_access->pump_until(
      [&] { return model->base_values[ov_model::ParamId::intensity.value()] == 0.25; }));

  // Moves past the half second in which a value is held back from the client that wrote it.
  clock->advance(0.6);
  bool look_name = false;
  std::optional<std::string> intensity;
  ASSERT_TRUE(host_access->pump_until([&] {
    while (auto line = dump.read_line(0ms)) {
      const std::string message = without_time_tag(*line);
      look_name = look_name || message.starts_with("/orvelune/look/name s ");
      if (message.starts_with("/orvelune/param/intensity ")) intensity = message;
    }
    return look_name && intensity;
  }));
  EXPECT_EQ(intensity, "/orvelune/param/intensity f 0.250000");
}

}  // namespace
}  // namespace ov_osc::testing
