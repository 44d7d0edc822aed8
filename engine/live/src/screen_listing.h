// Building the display and window entries from what the X server tells.
#pragma once

#include <sys/types.h>

#include <vector>

#include "orvelune/live/live_source_info.h"
#include "x11.h"

namespace orvelune::live {

std::vector<OVLLiveSourceInfo> screenSourcesFrom(const std::string& xDisplay, const std::vector<x11::Output>& outputs,
                                                 const std::vector<x11::TopWindow>& windows, pid_t ownPid);

}  // namespace orvelune::live
