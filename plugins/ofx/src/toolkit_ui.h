// Dialogs and panels drawn with the host's own Qt, when the host runs a
// QApplication: the bundle then opens its Qt module beside it. Otherwise
// the plug-in stays headless.
#pragma once

namespace orvelune::ofx {

// Looks once per process; later calls do nothing.
void installToolkitUi();

}  // namespace orvelune::ofx
