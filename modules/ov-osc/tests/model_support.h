// A real application model (over the engine's parameter table, with a fake
// host) for the routes, triggers, replies and the bridge, and a readable
// form of the intents OSC produces.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model_fixture.h"
#include "ov_osc/message.h"
#include "ov_osc/routes.h"

namespace ov_osc::testing {

using ov_model::session::Id;
using ov_model::session::OscLookTrigger;

class OscModelTest : public ov_model::testing::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    make();
  }

  // A session look added to the session as it stands.
  Id pad(const std::string& name, std::vector<OscLookTrigger> triggers = {}) {
    ov_model::session::Cue cue;
    cue.id = Id::fresh();
    cue.name = name;
    cue.look_id = "builtin:Clean Slate";
    if (!triggers.empty()) cue.osc_triggers = std::move(triggers);
    auto& cues = model->state.session.cues;
    if (!cues) cues.emplace();
    cues->push_back(std::move(cue));
    return cues->back().id;
  }

  // "pad Intro" for the intents that name a session look.
  std::string describe(const ov_model::Intent& intent) const;
  // The intents of the command the routes make of the message, described;
  // "none" when the routes make no command.
  std::vector<std::string> routed(const Message& message) const;
  std::vector<std::string> described(std::vector<ov_model::Intent> intents) const;
};

OscLookTrigger trigger(const std::string& address, const std::string& host,
                       ov_model::session::Signal signal = ov_model::session::Signal::press,
                       ov_model::session::Timing timing = ov_model::session::Timing::now);

}  // namespace ov_osc::testing
