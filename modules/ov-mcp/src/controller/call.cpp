// The dispatch over the tools.
#include "ov_mcp/controller/executor.h"
#include "ov_mcp/controller/reports.h"

namespace ov_mcp::controller {

Answer call(Executor& executor, Tool tool, const Json& arguments) {
  (void)arguments;
  switch (tool) {
    case Tool::get_status: {
      auto report = status(executor);
      if (!report) return ov_core::err(report.error());
      return Outcome::json(*report);
    }
    default: break;
  }
  return ov_core::err(std::string("This tool isn't available yet."));
}

}  // namespace ov_mcp::controller
