// The Qt panels as a module that a plug-in opens at run time.
#include "orvelune/plugin/qt_ui.h"

extern "C" __attribute__((visibility("default"))) orvelune::plugin::PluginUi* orvelune_plugin_qt_ui(
    const char* resources) {
  // Kept for the life of the process: the module is never unloaded.
  static std::unique_ptr<orvelune::plugin::PluginUi> ui = orvelune::plugin::makeQtPluginUi(resources ? resources : "");
  return ui.get();
}
