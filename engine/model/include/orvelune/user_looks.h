// The folder of the user's look files, shared by the application and the
// editor plug-ins.
#pragma once

#include <filesystem>

namespace orvelune {

// $XDG_DATA_HOME/Orvelune/Looks, else <home>/.local/share/Orvelune/Looks with
// the home from $HOME or the password database. Only absolute locations are
// used; with none the result is empty. The folder is neither created nor
// checked.
std::filesystem::path userLooksDirectory();

}  // namespace orvelune
