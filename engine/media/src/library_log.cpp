/*
 * Sends FFmpeg's log to the engine's. The first routeLibraryLog() installs one callback for the
 * whole process, which gathers pieces until a newline ends the entry.
 */
#include "orvelune/media/library_log.h"

#include <cstdarg>
#include <mutex>
#include <string>

#include "orvelune/log.h"

extern "C" {
#include <libavutil/log.h>
}

namespace orvelune::media {
namespace {

log::Level engineLevel(int level) {
  if (level <= AV_LOG_ERROR) return log::Level::Error;
  if (level <= AV_LOG_WARNING) return log::Level::Default;
  if (level <= AV_LOG_INFO) return log::Level::Info;
  return log::Level::Debug;
}

// FFmpeg may build one line over several calls; each finished line becomes
// one entry.
void toEngineLog(void* context, int level, const char* format, va_list args) {
  // FFmpeg applies its level in its default callback only, so a replacement has to filter for
  // itself.
  if (level > av_log_get_level()) return;
  // Kept per thread, since decoder threads log at the same time and their half-built lines would
  // mix.
  thread_local std::string pending;
  thread_local int printPrefix = 1;
  char piece[1024];
  if (av_log_format_line2(context, level, format, args, piece, sizeof piece, &printPrefix) < 0) return;
  pending += piece;
  if (pending.empty() || pending.back() != '\n') return;
  while (!pending.empty() && (pending.back() == '\n' || pending.back() == '\r')) pending.pop_back();
  if (!pending.empty()) log::write(engineLevel(level), "media", "%s", pending.c_str());
  pending.clear();
}

}  // namespace

void routeLibraryLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    av_log_set_level(AV_LOG_ERROR);
    av_log_set_callback(&toEngineLog);
  });
}

}  // namespace orvelune::media
