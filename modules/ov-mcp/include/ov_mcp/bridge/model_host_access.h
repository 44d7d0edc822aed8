// What the agent bridge needs of the model host, the UI thread's owner of
// the model. The model host satisfies it with a thin adapter.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ov_model {
struct Intent;
namespace model {
class Model;
}
}  // namespace ov_model

namespace ov_mcp::bridge {

// Why the model host did not apply an intent.
enum class Refusal : std::uint8_t {
  Busy,          // a modal dialog is up and the intent needs the interface
  ShuttingDown,  // shut-down has begun
};

// "Orvelune is busy with a dialog. Dismiss it and try again." or "Orvelune is
// shutting down.".
std::string refusal_text(Refusal refusal);

class ModelHostAccess {
 public:
  virtual ~ModelHostAccess() = default;
  // The model between updates; on the UI thread only.
  virtual const ov_model::model::Model& model() const = 0;
  // Applies an intent of a remote caller before returning, or refuses it.
  // While a dialog is up only the dismissal of the problem message and the
  // MIDI clock pass. On the UI thread only.
  virtual std::optional<Refusal> dispatch_external(ov_model::Intent intent) = 0;
  // Runs the task later on the UI thread, after the tasks posted before it.
  // Any thread may call it, and it never waits for the UI thread.
  virtual void post(std::function<void()> task) = 0;
};

}  // namespace ov_mcp::bridge
