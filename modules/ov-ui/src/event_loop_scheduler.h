// The scheduler over Qt's event loop.
#pragma once

#include <memory>

#include "ov_ui/tasks.h"

namespace ov_ui {

// Needs the application object and lives on its thread; `on_app_gone` runs
// when the application object is destroyed, so that the scheduler is dropped
// while the event loop's parts still exist.
std::shared_ptr<Scheduler> make_event_loop_scheduler(std::function<void()> on_app_gone);

}  // namespace ov_ui
