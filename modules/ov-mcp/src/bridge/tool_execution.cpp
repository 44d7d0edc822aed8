/*
 * Carries out one tool call against the UI's model and turns every way it can fail into an error
 * outcome. execute() clears any earlier problem, then either starts a preview, whose picture
 * arrives later through a one-shot channel, or runs the tool through controller::call() and has
 * its answer ready on return. A problem the model shows after a call that seemed to succeed
 * replaces its outcome.
 */
#include "ov_mcp/bridge/tool_execution.h"

#include <algorithm>
#include <cmath>

#include "ov_mcp/controller/readers.h"
#include "ov_model/model/model.h"

namespace ov_mcp::bridge {

namespace services = ov_model::intent::services;

std::string refusal_text(Refusal refusal) {
  switch (refusal) {
    case Refusal::Busy: return "Orvelune is busy with a dialog. Dismiss it and try again.";
    // Leaves the switch for the return below, which gives the function a value on every path.
    case Refusal::ShuttingDown: break;
  }
  return "Orvelune is shutting down.";
}

// An empty result means the intent was accepted; otherwise it is the text to show the agent.
std::optional<std::string> UiExecutor::dispatch(ov_model::Intent intent) {
  if (const auto refused = host_.dispatch_external(std::move(intent))) return refusal_text(*refused);
  return std::nullopt;
}

namespace {

constexpr double kDefaultPreviewWidth = 768;
constexpr double kLeastPreviewWidth = 128;
constexpr double kLargestPreviewSide = 1920;

ov_model::Intent dismiss_problem() { return ov_model::intent::Services{services::DismissProblem{}}; }

controller::Completion render_preview(ModelHostAccess& host, const Json& arguments) {
  const auto& model = host.model();
  std::uint32_t width = model.media.width;
  std::uint32_t height = model.media.height;
  // Without media dimensions the size comes from the live source. Its values are doubles, capped
  // at 65535 before the cast because converting one too large for the integer type is undefined; a
  // size below 1 becomes 0 and ends in the error below.
  if (width == 0 || height == 0) {
    width = height = 0;
    if (const auto live = model.host->live_state(); live && live->width > 0 && live->height > 0) {
      width = static_cast<std::uint32_t>(std::min(live->width, 65535.0));
      height = static_cast<std::uint32_t>(std::min(live->height, 65535.0));
    }
  }
  if (width == 0 || height == 0)
    return controller::Completion::ready(
        Outcome::error("Nothing on screen yet: open an image or movie first (open_media)."));

  const auto [w, h] = preview_size(controller::number(arguments, "width"), width, height);
  const bool with_original = controller::flag(arguments, "include_original").value_or(false);
  const std::string look = model.look().name;
  auto [sender, receiver] = ov_model::oneshot::channel<controller::PreviewAnswer>();
  if (const auto refused = host.dispatch_external(
          ov_model::intent::Services{services::RenderPreview{std::move(sender), w, h, with_original}}))
    return controller::Completion::ready(Outcome::error(refusal_text(*refused)));
  if (const auto& problem = host.model().status.problem) return controller::Completion::ready(Outcome::error(*problem));
  return controller::Completion::pending(std::move(receiver), look);
}

}  // namespace

// Fits the preview to the picture's shape. With no width asked, 1920 x 1080 gives 768 x 432.
std::pair<std::uint32_t, std::uint32_t> preview_size(std::optional<double> asked, std::uint32_t picture_width,
                                                     std::uint32_t picture_height) {
  double width = std::clamp(asked.value_or(kDefaultPreviewWidth), kLeastPreviewWidth, kLargestPreviewSide);
  const double aspect = static_cast<double>(picture_width) / std::max<double>(picture_height, 1);
  double height = std::round(width / aspect);
  width = std::round(width);
  // The width rule alone would let a tall, thin picture ask for any height.
  if (height > kLargestPreviewSide) {
    height = kLargestPreviewSide;
    width = std::round(kLargestPreviewSide * aspect);
  }
  // Extreme shapes can round a side to 0: 10000 x 1 at width 768 gives a height of 0.08, which is
  // raised to 1.
  return {static_cast<std::uint32_t>(std::max(width, 1.0)), static_cast<std::uint32_t>(std::max(height, 1.0))};
}

controller::Completion execute(ModelHostAccess& host, midi::Control* midi, Tool tool, const Json& arguments) {
  // Without this, a problem left from before the call would be reported as this call's failure.
  if (const auto refused = host.dispatch_external(dismiss_problem()))
    return controller::Completion::ready(Outcome::error(refusal_text(*refused)));
  if (tool == Tool::render_preview) return render_preview(host, arguments);

  UiExecutor executor(host, midi);
  auto answer = controller::call(executor, tool, arguments);
  Outcome outcome = answer ? std::move(*answer) : Outcome::error(answer.error());
  // An outcome that is already an error keeps its own text, and the model's problem then stays
  // until it is dismissed elsewhere or by the next call.
  if (!outcome.is_error) {
    if (const auto problem = host.model().status.problem) {
      std::string text = *problem;
      (void)host.dispatch_external(dismiss_problem());
      outcome = Outcome::error(std::move(text));
    }
  }
  return controller::Completion::ready(std::move(outcome));
}

}  // namespace ov_mcp::bridge
