/*
 * Runs a tool through the bridge on the test's thread, waits up to five seconds for its
 * completion, and plays the host that passes its intents to the model or refuses them.
 */
#include "tool_fixture.h"

#include "ov_model/model/model.h"

namespace ov_mcp::testing {

std::optional<bridge::Refusal> TestModelHost::dispatch_external(ov_model::Intent intent) {
  namespace services = ov_model::intent::services;
  // Shut-down is reported even while a dialog is up; a refused intent neither reaches the model
  // nor counts in dispatched.
  if (shut_down) return bridge::Refusal::ShuttingDown;
  if (dialog_up) {
    const auto* service = std::get_if<ov_model::intent::Services>(&intent.value);
    const bool harmless = service && (std::holds_alternative<services::DismissProblem>(service->intent) ||
                                      std::holds_alternative<services::MidiClock>(service->intent));
    if (!harmless) return bridge::Refusal::Busy;
  }
  ++dispatched;
  model_.dispatch(std::move(intent));
  return std::nullopt;
}

Outcome ToolTest::run(Tool tool, const Json& arguments) {
  auto completion = bridge::execute(*ui, with_midi ? &midi : nullptr, tool, arguments);
  return std::move(completion).finish(std::chrono::steady_clock::now() + std::chrono::seconds(5));
}

Json ToolTest::json(Tool tool, const Json& arguments) {
  const Outcome outcome = run(tool, arguments);
  EXPECT_FALSE(outcome.is_error) << first_text(outcome);
  // The expectation above doesn't end the test, so an error's text must not reach the parser.
  if (outcome.is_error) return Json();
  return Json::parse(first_text(outcome));
}

}  // namespace ov_mcp::testing
