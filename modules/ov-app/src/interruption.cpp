/*
 * Notes the first SIGINT or SIGTERM for signal() to report, and puts the earlier handlers back on
 * destruction.
 */
#include "ov_app/interruption.h"

#include <unistd.h>

namespace ov_app {

namespace {

volatile sig_atomic_t received = 0;

constexpr int kSignals[2] = {SIGINT, SIGTERM};

void note(int number) {
  // A second signal ends the process at once, with 130 for SIGINT.
  if (received != 0) ::_exit(128 + number);
  received = number;
}

}  // namespace

Interruption::Interruption() {
  // Cleared before the handlers go in, so that no signal caught by them is wiped.
  received = 0;
  struct sigaction action {};
  action.sa_handler = note;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < 2; ++i) ::sigaction(kSignals[i], &action, &before_[i]);
}

Interruption::~Interruption() {
  for (int i = 0; i < 2; ++i) ::sigaction(kSignals[i], &before_[i], nullptr);
}

int Interruption::signal() const { return received; }

}  // namespace ov_app
