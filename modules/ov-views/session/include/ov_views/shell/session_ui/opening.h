// What the outside world hands the application to open: URLs and files from
// a second start, files dropped on the deck, and a start without any while
// the application runs (which brings the deck back).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ov_views/shell/session_ui/session_ui.h"

namespace ov_views::shell::session_ui {

// In the order given: session files go through the session flow, Setup
// pages open the Setup window; anything else is ignored.
void open_urls(const std::shared_ptr<ApplicationWindows>& windows, const ModelHostHandle& host,
               const std::vector<std::string>& urls);

// Only the first path counts: a look file (".json") is imported, anything
// else opened as the picture source unless a movie export runs. True when
// there was a path.
bool open_dropped_paths(const ModelHostHandle& host, const std::vector<std::string>& paths);

// Shows the main deck window in front, and asks the desktop to draw the
// person's attention to it where it may not take the focus.
void bring_forward(const std::shared_ptr<ApplicationWindows>& windows);

// Activates the main deck window, or opens a new one at 1280 × 800 centred
// on the primary display.
void reopen(const std::shared_ptr<ApplicationWindows>& windows);

}  // namespace ov_views::shell::session_ui
