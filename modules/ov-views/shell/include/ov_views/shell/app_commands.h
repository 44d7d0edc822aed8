// The names of the application's own commands, which the application
// windows answer from every window.
#pragma once

#include <string_view>

namespace ov_views::shell::commands {

// Defines the command names as compile-time string views that share the prefix "orvelune::", so
// code that includes them can use one spelling. They point at string literals, so they stay valid
// for the whole run.
inline constexpr std::string_view kAbout = "orvelune::About";
inline constexpr std::string_view kCheckForUpdates = "orvelune::CheckForUpdates";
inline constexpr std::string_view kCloseWindow = "orvelune::CloseWindow";
inline constexpr std::string_view kCloseAllWindows = "orvelune::CloseAllWindows";
inline constexpr std::string_view kOpenRenderQueue = "orvelune::OpenRenderQueue";
// This name and kOpenSetup differ as text, so neither matches the other when names are compared.
inline constexpr std::string_view kShowSetupWindow = "orvelune::ShowSetupWindow";
inline constexpr std::string_view kOpenWorkflowGuide = "orvelune::OpenWorkflowGuide";
inline constexpr std::string_view kOpenReferenceGuide = "orvelune::OpenReferenceGuide";
inline constexpr std::string_view kQuit = "orvelune::Quit";
inline constexpr std::string_view kShowDeck = "orvelune::ShowDeck";
inline constexpr std::string_view kOpenSetup = "orvelune::OpenSetup";

}  // namespace ov_views::shell::commands
