// The plug-ins' dialogs and panels drawn with Qt, for hosts that already run
// a QApplication. A plug-in never links Qt itself: it opens the module that
// holds these only when the host process has Qt's widgets loaded.
#pragma once

#include "orvelune/plugin/plugin_ui.h"

extern "C" {
// The module's one entry: a Qt interface for this process, or null when no
// QApplication runs. `resources` names the folder that holds the fonts.
orvelune::plugin::PluginUi* orvelune_plugin_qt_ui(const char* resources);
}

namespace orvelune::plugin {

// The same inside a program that links the panels (tests).
std::unique_ptr<PluginUi> makeQtPluginUi(const std::string& resources);

}  // namespace orvelune::plugin
