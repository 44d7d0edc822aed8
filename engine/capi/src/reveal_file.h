// Showing a file in the desktop's file manager.
#pragma once

#include <optional>
#include <string>

namespace orvelune::capi {

// Asks the file manager over the session bus to show the file selected;
// without one, opens the file's folder with the desktop's opener. Never
// through a shell: the path stays one argument whatever it holds. The
// failure's text when neither works.
std::optional<std::string> revealFile(const std::string& path);

}  // namespace orvelune::capi
