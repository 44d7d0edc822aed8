// The engine's main queue on the UI toolkit's event loop: tasks posted from
// any thread run on the UI thread, in order, each as an event of its own.
#pragma once

#include "orvelune/exec/queue.h"

namespace ov_app {

class QtMainQueue final : public orvelune::exec::MainQueue {
 public:
  void async(orvelune::exec::Task task) override;
  bool isCurrent() const override;
};

}  // namespace ov_app
