// Play, pause and seek of the movie transport as the performance drives it.
#include <cmath>

#include "perform_fixture.h"

namespace ov_model::testing {
namespace {

using TransportTest = PerformTest;

// At 25 frames a second a frame lasts 0.04 s, so the last one of a 10 s movie begins at 9.96.
// Playing from 9.98 starts over, while 9.9 is before it and plays on without a seek.
TEST_F(TransportTest, PlayingFromTheLastFrameStartsOver) {
  load_movie(10, 25, false, 9.98);
  model->toggle_play();
  EXPECT_EQ(host->seeks, std::vector<double>{0});
  EXPECT_TRUE(model->transport->playing);
  EXPECT_EQ(model->transport->time, 0);

  load_movie(10, 25, false, 9.9);
  host->seeks.clear();
  model->toggle_play();
  EXPECT_TRUE(host->seeks.empty());
  model->toggle_play();
  EXPECT_FALSE(model->transport->playing);
}

TEST_F(TransportTest, SeeksAreClampedToTheMovie) {
  struct Case {
    double asked;
    std::optional<double> sought;
  };
  load_movie(60, 25, false);
  for (const Case& c : {Case{-3, 0}, Case{1e9, 60}, Case{12, 12}, Case{std::nan(""), std::nullopt}}) {
    SCOPED_TRACE(c.asked);
    host->seeks.clear();
    // True does not mean that a seek was made: a time that is not a number and a missing movie
    // give it too, with nothing sent to the host. A host failure gives false.
    EXPECT_TRUE(model->try_seek(c.asked));
    EXPECT_EQ(host->seeks, c.sought ? std::vector<double>{*c.sought} : std::vector<double>{});
    if (c.sought) {
      EXPECT_TRUE(model->transport->seeking);
    }
  }
  model->transport.reset();  // no movie: nothing to seek
  host->seeks.clear();
  EXPECT_TRUE(model->try_seek(5));
  EXPECT_TRUE(host->seeks.empty());
}

TEST_F(TransportTest, HostFailuresBecomeTheProblemText) {
  load_movie(60, 25, true);
  model->awaiting_transport = true;
  host->failures["pause"] = {ov_host::HostErrorKind::Unavailable, "cannot pause"};
  // The host's time now differs from the model's, so reading 33 after the failed pause shows that
  // the state was fetched again. The pending wait is kept until a pause succeeds.
  host->transport->time = 33;
  model->pause();
  EXPECT_EQ(model->status.problem, "cannot pause");
  EXPECT_EQ(model->transport->time, 33);  // refreshed from the host
  EXPECT_TRUE(model->awaiting_transport);

  host->failures.clear();
  model->pause();
  EXPECT_FALSE(model->transport->playing);
  EXPECT_FALSE(model->awaiting_transport);

  host->failures["seek"] = {ov_host::HostErrorKind::Unavailable, "cannot seek"};
  EXPECT_FALSE(model->try_seek(3));
  model->seek(3);
  EXPECT_EQ(model->status.problem, "cannot seek");
}

}  // namespace
}  // namespace ov_model::testing
