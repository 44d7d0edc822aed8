#include "termination_signals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <chrono>
#include <vector>

namespace ov_app {
namespace {

// Each signal arrives as a call on the loop's thread, not as the default end
// of the process; once the watcher goes, the signal's earlier disposition is
// back.
TEST(TerminationSignals, ArriveAsACallAndLeaveTheEarlierDispositionBehind) {
  for (int number : {SIGTERM, SIGINT}) {
    struct sigaction before {};
    ASSERT_EQ(::sigaction(number, nullptr, &before), 0);
    std::vector<int> received;
    {
      TerminationSignals signals([&](int signal) { received.push_back(signal); });
      ASSERT_TRUE(signals.installed());
      ASSERT_EQ(::raise(number), 0);
      // A bound for a loaded machine, not a measure.
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (received.empty() && std::chrono::steady_clock::now() < limit)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      EXPECT_EQ(received, std::vector<int>{number}) << strsignal(number);
    }
    struct sigaction after {};
    ASSERT_EQ(::sigaction(number, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler) << strsignal(number);
  }
}

}  // namespace
}  // namespace ov_app
