/*
 * Turns a signal into a UI dump by way of a pipe: the handler writes a byte, and a notifier on the
 * read end wakes the event loop, which runs the `before` hook and writes the file. The pipe
 * belongs to the whole process, so once one call has made it, later calls return null.
 */
#include "qa_dump.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ov_ui/dump.h"
#include "ov_ui/update.h"

namespace ov_app {
namespace {

// The handler may only write to a pipe; the event loop reads it.
int dump_pipe[2] = {-1, -1};

void request_dump(int) {
  const char byte = 1;
  (void)!::write(dump_pipe[1], &byte, 1);
}

struct SignalledDump {
  std::string path;
  std::function<void()> before;
  std::unique_ptr<QSocketNotifier> notifier;
};

}  // namespace

std::shared_ptr<void> dump_on_signal(std::function<void()> before) {
  const char* path = std::getenv("ORVELUNE_QA_UI_DUMP");
  if (path == nullptr || *path == '\0' || dump_pipe[0] >= 0) return nullptr;
  if (::pipe2(dump_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
  auto dump = std::make_shared<SignalledDump>();
  dump->path = path;
  dump->before = std::move(before);
  dump->notifier = std::make_unique<QSocketNotifier>(dump_pipe[0], QSocketNotifier::Read);
  // Captures a raw pointer, since a shared one would let the notifier keep its own owner alive.
  QObject::connect(dump->notifier.get(), &QSocketNotifier::activated, [raw = dump.get()] {
    char bytes[64];
    // Reads until the non-blocking pipe is empty, so signals that piled up end in one dump.
    while (::read(dump_pipe[0], bytes, sizeof bytes) > 0) {
    }
    ov_ui::update([raw] {
      if (raw->before) raw->before();
    });
    if (auto written = ov_ui::write_ui_dump(raw->path); !written)
      std::fprintf(stderr, "orvelune: %s\n", written.error().c_str());
  });
  struct sigaction action {};
  action.sa_handler = request_dump;
  ::sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGUSR1, &action, nullptr);
  return dump;
}

}  // namespace ov_app
