#include <gtest/gtest.h>

#include <vector>

#include "tempo_tracker.h"

namespace orvelune::detail {
namespace {

// A steady pulse train never produces a half-tempo estimate (the score's
// 120 BPM preference and half-period term favour the double), so the
// octave rule is checked on the update itself.
TEST(TempoHysteresis, EstimatesMustRepeatBeforeAJump) {
  struct Case {
    const char* name;
    double start;
    std::vector<double> estimates;
    std::vector<double> tempos;  // after each estimate
  };
  const std::vector<Case> cases = {
      {"first estimate is taken", 0.0, {128.0}, {128.0}},
      {"close estimate nudges", 128.0, {130.0}, {128.6}},
      {"other tempo needs four", 128.0, {100.0, 100.5, 99.8, 100.2}, {128.0, 128.0, 128.0, 100.0}},
      {"half tempo needs eight",
       128.0,
       {64.0, 64.0, 64.0, 64.0, 64.0, 64.0, 64.0, 64.0},
       {128.0, 128.0, 128.0, 128.0, 128.0, 128.0, 128.0, 64.0}},
      {"double tempo needs eight",
       100.0,
       {200.0, 200.0, 200.0, 200.0, 200.0, 200.0, 200.0, 200.0},
       {100.0, 100.0, 100.0, 100.0, 100.0, 100.0, 100.0, 200.0}},
      {"a disagreeing estimate restarts the count",
       128.0,
       {100.0, 100.0, 90.0, 100.0, 100.0, 100.0},
       {128.0, 128.0, 128.0, 128.0, 128.0, 128.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempoHysteresis h;
    h.tempo = c.start;
    for (std::size_t i = 0; i < c.estimates.size(); ++i) {
      h.update(c.estimates[i]);
      EXPECT_NEAR(h.tempo, c.tempos[i], 1e-9) << "after estimate " << i;
    }
  }
}

}  // namespace
}  // namespace orvelune::detail
