/*
 * Turns a failure text into a log line, a host error code and at most one message per distinct
 * text. Memory failures return early with their own code. renderFailed builds on reportFailure and
 * replaces its success with an error.
 */
#include "failure.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "orvelune/log.h"

namespace orvelune::ae {

PF_Err reportFailure(PF_OutData* out, std::string_view text) {
  const std::string message(text);
  log::write(log::Level::Error, "ae", "render failed: %s", message.c_str());
  // A case-sensitive substring test: "texture allocation failed" contains "alloc" and returns
  // here, before the text is recorded as shown.
  for (std::string_view memory : {"alloc", "out of memory", "Insufficient Memory"}) {
    if (text.find(memory) != std::string_view::npos) return PF_Err_OUT_OF_MEMORY;
  }
  static std::mutex lock;
  static std::set<std::string, std::less<>> shown;
  std::lock_guard guard(lock);
  // With a null out the text isn't inserted, so a later call that can show it still does.
  if (out && shown.insert(message).second) {
    std::snprintf(out->return_msg, sizeof out->return_msg, "Orvelune couldn't render this frame: %s", message.c_str());
    out->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
  }
  return PF_Err_NONE;
}

PF_Err renderFailed(PF_OutData* out, std::string_view text) {
  const PF_Err err = reportFailure(out, text);
  return err != PF_Err_NONE ? err : PF_Err_INTERNAL_STRUCT_DAMAGED;
}

}  // namespace orvelune::ae
