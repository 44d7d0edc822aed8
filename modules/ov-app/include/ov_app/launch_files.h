// The files the command line names, looked at before anything starts: a
// run that cannot open or write what it was given says so at once, in the
// words the writer itself would use, rather than after a window has opened.
#pragma once

#include <optional>
#include <string>

#include "ov_app/launch_options.h"

namespace ov_app {

// Why the run cannot go on with the files it names; none when it can.
// --open must name a picture or movie, not a session; a --record-live file
// must be new and able to hold a ProRes QuickTime movie.
std::optional<std::string> launch_file_problem(const LaunchOptions& options);

}  // namespace ov_app
