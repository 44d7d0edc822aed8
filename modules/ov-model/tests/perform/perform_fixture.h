// A model ready for a performance: session looks added directly, the clock
// set to a beat, a movie or song as the media.
#pragma once

#include <string>

#include "model_fixture.h"

namespace ov_model::testing {

class PerformTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    make();
  }

  // A session look showing a library look with a few values of its own.
  session::Id pad(const std::string& name, const std::string& look = "builtin:Clean Slate",
                  session::NumberMap parameters = {}) {
    session::Cue cue;
    cue.id = session::Id::fresh();
    cue.name = name;
    cue.look_id = look;
    cue.parameters = std::move(parameters);
    auto& cues = model->state.session.cues;
    if (!cues) cues.emplace();
    cues->push_back(std::move(cue));
    return cues->back().id;
  }
  session::Cue& cue(const session::Id& id) { return *const_cast<session::Cue*>(model->find_cue(id)); }

  session::Id step(const session::Id& cue) {
    auto& steps = model->document_mut().steps;
    steps.push_back({session::Id::fresh(), cue, std::nullopt, std::nullopt});
    return steps.back().id;
  }

  perform_controller::Controller& perform() { return model->perform; }

  // Moves the application clock to where the running beat clock reads `beat`.
  void at_beat(double beat) {
    const auto& c = model->perform;
    clock->time = c.anchor_time + (beat - c.beat_anchor) * 60 / c.bpm;
  }

  void tick_at(double beat) {
    at_beat(beat);
    model->tick_perform();
  }

  void load_movie(double duration, double rate, bool playing, double time = 0) {
    ov_host::TransportState transport{time, duration, rate, playing, false};
    host->transport = transport;
    model->media.kind = ov_host::MediaKind::Movie;
    model->media.duration = duration;
    model->media.frame_rate = rate;
    model->transport = transport;
  }

  double value(std::string_view key) const { return model->base_values[index(find(key))]; }
  const std::string& status() const { return *model->status.status; }
  std::size_t undo_steps() const { return model->undo.undo_steps.size(); }
};

}  // namespace ov_model::testing
