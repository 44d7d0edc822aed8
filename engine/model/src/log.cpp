/*
 * Formats a message and hands it to the installed sink, or to the system log when there is none.
 * The sink pointer is the only shared state and is swapped atomically.
 */
#include "orvelune/log.h"

#include <syslog.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#ifndef ORVELUNE_BUNDLE_ID
#define ORVELUNE_BUNDLE_ID "studio.quillfen.orvelune"
#endif

namespace orvelune::log {
namespace {

// Not owned: a replaced sink must outlive any write still using it.
std::atomic<Sink*> installedSink{nullptr};

int syslogPriority(Level level) {
  switch (level) {
    case Level::Debug: return LOG_DEBUG;
    case Level::Info: return LOG_INFO;
    case Level::Default: return LOG_NOTICE;
    case Level::Error: return LOG_ERR;
  }
  return -1;
}

void openSystemLog() {
  static std::once_flag once;
  // openlog may keep the pointer it is given, so the name must be a string literal.
  std::call_once(once, [] { openlog(ORVELUNE_BUNDLE_ID, LOG_PID | LOG_NDELAY, LOG_USER); });
}

}  // namespace

void write(Level level, const char* category, const char* format, ...) {
  const int priority = syslogPriority(level);
  if (priority < 0 || format == nullptr) return;
  if (category == nullptr) category = "";

  // Longer messages are cut to 1023 bytes.
  char message[1024];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  if (length < 0) return;

  if (Sink* sink = installedSink.load(std::memory_order_acquire)) {
    sink->entry(level, category, message);
    return;
  }
  openSystemLog();
  // The message is passed as an argument, never as the format, so a "%" in it
  // stays literal.
  syslog(priority, "[%s] %s", category, message);
}

// Returns the previous sink; null goes back to the system log.
Sink* setSink(Sink* sink) { return installedSink.exchange(sink, std::memory_order_acq_rel); }

}  // namespace orvelune::log
