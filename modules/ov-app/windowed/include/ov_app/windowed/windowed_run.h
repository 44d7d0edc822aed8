// Program start's windowed branch: the UI application with its two handlers
// (documents the desktop hands over, and requests to show the window again),
// the start-up once the event loop runs, and the loop until the application
// quits.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ov_app/assignments.h"
#include "ov_app/desktop/opened_urls.h"
#include "ov_app/launch_options.h"
#include "ov_app/program_start.h"
#include "ov_host/core.h"
#include "ov_prefs/key.h"

namespace ov_app {

struct WindowedStart {
  LaunchOptions options;
  DataPaths paths;
  std::shared_ptr<const ov_host::core::Core> core;
  std::vector<Assignment> assignments;
  std::map<ov_prefs::Key, std::string> overrides;
  // The documents this start was asked to open, handed over to no one.
  std::optional<desktop::UrlBatch> documents;
};

// The exit status of the event loop.
int run_windowed(int argc, char** argv, WindowedStart start);

// Why no window can open here, or none: without a display the program says
// so instead of letting the toolkit abort.
std::optional<std::string> missing_display();

}  // namespace ov_app
