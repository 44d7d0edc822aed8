// A real application model behind the model host, over the model's fake
// engine host, preferences and clock, with the interface runtime's fake
// scheduler driving the host's tasks. The fake host below also records the
// feedback it is asked for and what the host's tasks read.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "model_fixture.h"
#include "ov_feedback/feedback.h"
#include "ov_thermal/thermal.h"
#include "ov_ui_testing/fake_scheduler.h"
#include "ov_views/model_host/model_host.h"

namespace ov_views::model_host::testing {

using namespace std::chrono_literals;
using ov_model::testing::FakeClock;
using ov_model::testing::FakePrefs;
using ov_model::testing::pv;

// Each override adds a record on top of FakeHost, and the place of the record matters. Haptics and
// sounds are written down before the call is forwarded, so a refused one still shows. The surround
// colour and the two event senders are written down after FakeHost accepts them, so a refusal
// leaves those records as they were.
class FeedbackHost : public ov_model::testing::FakeHost {
 public:
  ov_host::UpdaterStatus updater_status() override {
    // Adds its name to calls itself, because it returns the scripted status without going through
    // FakeHost.
    calls.push_back("updater_status");
    return status;
  }
  HostResult<void> haptic(std::uint8_t pattern) override {
    haptics.push_back(pattern);
    return FakeHost::haptic(pattern);
  }
  // Which of the feedback set's sounds, told by its samples.
  HostResult<void> play_pcm(std::span<const float> samples) override {
    // Rendered once, on the first call, and kept for the whole test process. The lookup below
    // needs an exact match sample for sample, so it relies on render giving the same samples each
    // time.
    static const auto known = [] {
      std::array<std::vector<float>, ov_feedback::kSoundCount> all;
      for (std::size_t i = 0; i < all.size(); ++i) all[i] = ov_feedback::render(i);
      return all;
    }();
    // Stays -1 when the samples match none of the rendered sounds, so an unknown buffer still
    // leaves an entry.
    int index = -1;
    for (std::size_t i = 0; i < known.size(); ++i)
      if (std::equal(samples.begin(), samples.end(), known[i].begin(), known[i].end())) index = int(i);
    sounds.push_back(index);
    return FakeHost::play_pcm(samples);
  }
  HostResult<void> set_surround_color(double red, double green, double blue) override {
    if (auto refused = FakeHost::set_surround_color(red, green, blue); !refused) return refused;
    surrounds.push_back({red, green, blue});
    return {};
  }
  HostResult<void> set_event_sender(std::optional<ov_host::HostEventSender> sender) override {
    // FakeHost gets a copy so that the sender can still be moved into the record. An accepted
    // empty optional clears the record, which is how a test sees a sender being taken back.
    if (auto refused = FakeHost::set_event_sender(sender); !refused) return refused;
    event_sender = std::move(sender);
    return {};
  }
  HostResult<void> set_qa_event_sender(std::optional<ov_host::HostEventSender> sender) override {
    if (auto refused = FakeHost::set_qa_event_sender(sender); !refused) return refused;
    qa_sender = std::move(sender);
    return {};
  }

  ov_host::UpdaterStatus status;
  std::vector<std::uint8_t> haptics;
  std::vector<int> sounds;
  std::vector<Rgb> surrounds;
  std::optional<ov_host::HostEventSender> event_sender;
  std::optional<ov_host::HostEventSender> qa_sender;
};

// Heat as the test sets it in current; reads counts how often it was asked for.
class FakeThermal final : public ov_thermal::ThermalSource {
 public:
  ov_thermal::ThermalState state() override {
    ++reads;
    return current;
  }
  ov_thermal::ThermalState current = ov_thermal::ThermalState::Nominal;
  int reads = 0;
};

class ModelHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = ov_model::testing::scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  // The subscription goes first because its handler writes into this fixture. The host goes before
  // the folder that its model was given paths in. With the error code, a folder that can't be
  // removed doesn't throw out of the teardown.
  void TearDown() override {
    subscription.cancel();
    model_host.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  // The launch is finished before the model is handed over, so its changes come before the model
  // host exists. A failed creation is reported as a test failure and gives null.
  std::unique_ptr<ov_model::model::Model> build_model() {
    auto built = ov_model::model::Model::create(host, ov_model::testing::shared_core(), prefs, clock, eval,
                                                {folder / "Looks", folder / "Recovery" / "Last Session.orvelune"});
    if (!built) {
      ADD_FAILURE() << built.error().text();
      return nullptr;
    }
    (*built)->dispatch(ov_model::intent::FinishLaunch{});
    return std::move(*built);
  }

  // Connects to the engine host first, since create takes the connected events over. Both errors
  // come back as plain text, so a test can check a refusal without caring which step gave it.
  ov_core::Result<std::unique_ptr<ModelHost>, std::string> try_make() {
    auto events = ModelHost::connect(*host, false);
    if (!events) return ov_core::err(events.error().message);
    return ModelHost::create(build_model(), host, ov_model::testing::shared_core(), prefs, clock, std::move(*events),
                             {thermal});
  }

  // The host, with its events written down from now on.
  ModelHost& make() {
    auto made = try_make();
    if (!made) ADD_FAILURE() << made.error();
    model_host = std::move(*made);
    // Subscribing after creation keeps anything told during construction out of events.
    subscription = model_host->subscribe([this](const ModelEvent& e) { events.push_back(e); });
    return *model_host;
  }

  // The model host hands out a const model. Casting that away lets a test set up state directly,
  // such as a media generation, without an intent and the changes it would announce.
  ov_model::model::Model& model() { return const_cast<ov_model::model::Model&>(model_host->model()); }
  void run_for(std::chrono::nanoseconds span) { scheduler->advance(span); }
  // Empties the list as it returns it, so each call gives what was told since the last one.
  std::vector<ModelEvent> taken_events() { return std::exchange(events, {}); }

  // The key must exist: the result is dereferenced unchecked.
  static ov_schema::ParamId param(std::string_view key) { return *ov_schema::ParamId::from_key(key); }

  // Declared first, so it is built before the model host and destroyed after it. The subscription,
  // declared last, likewise goes before the host.
  ov_ui_testing::ScopedFakeScheduler scheduler;
  std::filesystem::path folder;
  std::shared_ptr<FeedbackHost> host = std::make_shared<FeedbackHost>();
  std::shared_ptr<FakePrefs> prefs = std::make_shared<FakePrefs>();
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<ov_model::model::EvalState> eval = std::make_shared<ov_model::model::EvalState>();
  std::shared_ptr<FakeThermal> thermal = std::make_shared<FakeThermal>();
  std::unique_ptr<ModelHost> model_host;
  std::vector<ModelEvent> events;
  ov_ui::Subscription subscription;
};

}  // namespace ov_views::model_host::testing
