#include "toolkit_ui.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>

#include "orvelune/log.h"
#include "orvelune/plugin/plugin_ui.h"

namespace orvelune::ofx {

namespace {

using QtUiEntry = plugin::PluginUi* (*)(const char* resources);

// The folder this bundle's binary lies in.
std::filesystem::path binaryFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&installToolkitUi), &info) == 0 || !info.dli_fname) return {};
  return std::filesystem::path(info.dli_fname).parent_path();
}

}  // namespace

void installToolkitUi() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Only a host that already has Qt's widgets loaded gets Qt panels; the
    // bundle never brings a toolkit of its own into a host.
    void* widgets = ::dlopen("libQt6Widgets.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!widgets) return;
    ::dlclose(widgets);
    const std::filesystem::path folder = binaryFolder();
    const std::filesystem::path module = folder / "OrveluneQt.so";
    // Qt keeps state of its own for a module's widgets; the module stays.
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
      log::write(log::Level::Default, "ofx", "no Qt panels: %s", ::dlerror());
      return;
    }
    auto entry = reinterpret_cast<QtUiEntry>(::dlsym(handle, "orvelune_plugin_qt_ui"));
    const std::string resources = (folder.parent_path() / "Resources").string();
    if (plugin::PluginUi* ui = entry ? entry(resources.c_str()) : nullptr) plugin::setPluginUi(ui);
  });
}

}  // namespace orvelune::ofx
