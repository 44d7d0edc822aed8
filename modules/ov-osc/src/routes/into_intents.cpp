/*
 * Turns a routed command into model intents, listed in the order they are pushed. The command is
 * consumed, since its strings and intents are moved out, and an empty list means that there is
 * nothing to do.
 */
#include <array>

#include "ov_model/model/model.h"
#include "ov_osc/routes.h"
#include "route_intents.h"

namespace ov_osc::routes {
namespace {

namespace services_intent = ov_model::intent::services;
namespace pc = ov_model::perform_controller;

// Compares exactly, so names must arrive in lower case, as the router passes them. An unknown name
// ends up producing no intent.
std::optional<ov_host::OutputKind> output_kind(std::string_view name) {
  if (name == "syphon") return ov_host::OutputKind::FrameShare;
  if (name == "ndi") return ov_host::OutputKind::Ndi;
  if (name == "camera") return ov_host::OutputKind::VirtualCamera;
  if (name == "display") return ov_host::OutputKind::Display;
  return std::nullopt;
}

}  // namespace

std::vector<ov_model::Intent> Command::into_intents(const Model& model) && {
  std::vector<ov_model::Intent> intents;
  std::visit(
      [&](auto& command) {
        using T = std::decay_t<decltype(command)>;
        if constexpr (std::is_same_v<T, command::Dispatch>) {
          intents.push_back(std::move(command.intent));
        } else if constexpr (std::is_same_v<T, command::DispatchWithNotice>) {
          // The intent goes ahead of its notice, so the status follows the change it reports.
          intents.push_back(std::move(command.intent));
          intents.push_back(services(services_intent::ShowStatus{std::move(command.notice)}));
        } else if constexpr (std::is_same_v<T, command::Output>) {
          if (const auto kind = output_kind(command.name))
            intents.push_back(services(services_intent::SetOutputEnabled{command.on, *kind}));
        } else if constexpr (std::is_same_v<T, command::Record>) {
          // Only a live picture can be recorded.
          if (model.sources.live.live) intents.push_back(services(services_intent::SetRecording{command.on}));
        } else if constexpr (std::is_same_v<T, command::Action>) {
          intents.push_back(perform(pc::intent::PerformAction{std::move(command.name)}));
        } else if constexpr (std::is_same_v<T, command::Return>) {
          // This is the same intent that the router dispatches for the "timeline" program.
          intents.push_back(perform(pc::intent::PlaySet{}));
        } else {
          // A new command alternative without a branch of its own stops compilation here instead
          // of being dropped silently.
          static_assert(std::is_same_v<T, command::Notice>);
          intents.push_back(services(services_intent::ShowStatus{std::move(command.text)}));
        }
      },
      value);
  return intents;
}

}  // namespace ov_osc::routes
