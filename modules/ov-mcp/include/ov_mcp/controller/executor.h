// What agent tools run against: read access to the model (and through it the
// host and the core service), one way to change it, and the MIDI clock
// control while the MIDI service runs. Every call is made on the UI thread,
// between the model host's updates.
#pragma once

#include <optional>
#include <string>

#include "ov_core/result.h"
#include "ov_mcp/json.h"
#include "ov_mcp/outcome.h"
#include "ov_mcp/tool.h"

namespace ov_model {
struct Intent;
namespace model {
class Model;
}
}  // namespace ov_model

namespace ov_mcp::midi {
class Control;
}

namespace ov_mcp::controller {

class Executor {
 public:
  virtual ~Executor() = default;
  virtual const ov_model::model::Model& model() const = 0;
  // Applies the intent before returning, or refuses it: "Orvelune is shutting
  // down." or "Orvelune is busy with a dialog. Dismiss it and try again.".
  virtual std::optional<std::string> dispatch(ov_model::Intent intent) = 0;
  // Null while the MIDI service does not run.
  virtual midi::Control* midi() const = 0;
};

// A tool's answer, or the text of its failure (answered as an error).
using Answer = ov_core::Result<Outcome, std::string>;

// Runs one tool other than render_preview, which the bridge answers itself.
Answer call(Executor& executor, Tool tool, const Json& arguments);

}  // namespace ov_mcp::controller
