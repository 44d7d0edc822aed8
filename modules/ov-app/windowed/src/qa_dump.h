// A test build's live look at the interface: with ORVELUNE_QA_UI_DUMP naming
// a file, each SIGUSR1 writes the UI dump of every shown window (menus that
// are open included) there, so that a test driving the program from outside
// can see what a person would after each step.
#pragma once

#include <functional>
#include <memory>

namespace ov_app {

// Null when the variable is not set or the signal cannot be watched.
// `before` runs ahead of each dump (the deck turns its accessibility on).
std::shared_ptr<void> dump_on_signal(std::function<void()> before);

}  // namespace ov_app
