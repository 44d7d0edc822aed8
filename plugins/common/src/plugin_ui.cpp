/*
 * Gives the plug-in code one exchangeable user interface through an atomic pointer, which starts
 * at a built-in headless one. The scripted interface stands in for a person: its methods log the
 * call as text, and those that must answer take the front of a queue filled beforehand.
 */
#include "orvelune/plugin/plugin_ui.h"

#include <atomic>

namespace orvelune::plugin {

namespace {

HeadlessUi gHeadless;
std::atomic<PluginUi*> gInstalled{&gHeadless};

// An exhausted queue answers like a user who cancels, so a script need not list its trailing
// cancellations.
template <class T>
T next(std::deque<T>& queue, T cancelled) {
  if (queue.empty()) return cancelled;
  T answer = std::move(queue.front());
  queue.pop_front();
  return answer;
}

}  // namespace

PluginUi& pluginUi() { return *gInstalled.load(); }

// Returns the interface that was installed before, so a caller can put it back. Null reinstalls
// the headless one, which keeps pluginUi() from dereferencing null. Nothing is deleted here; an
// installed object must outlive its use.
PluginUi* setPluginUi(PluginUi* ui) { return gInstalled.exchange(ui ? ui : &gHeadless); }

std::int32_t ScriptedUi::chooseAnimatedReset(const std::string& title) {
  calls.push_back("chooseAnimatedReset " + title);
  return next<std::int32_t>(resets, Cancelled);
}

std::optional<std::string> ScriptedUi::chooseAudioFile(const std::string& currentPath) {
  calls.push_back("chooseAudioFile " + currentPath);
  return next<std::optional<std::string>>(audioFiles, std::nullopt);
}

std::optional<std::string> ScriptedUi::chooseLookFile(const std::string& name, const std::filesystem::path& directory) {
  calls.push_back("chooseLookFile " + name + " in " + directory.string());
  return next<std::optional<std::string>>(lookFiles, std::nullopt);
}

std::optional<std::int32_t> ScriptedUi::chooseModulationTarget(int slot, std::int32_t current) {
  calls.push_back("chooseModulationTarget " + std::to_string(slot) + " " + std::to_string(current));
  return next<std::optional<std::int32_t>>(targets, std::nullopt);
}

void ScriptedUi::findControls(const CRTParameters&) { calls.push_back("findControls"); }

std::optional<std::int32_t> ScriptedUi::chooseLook(std::int32_t current, std::shared_ptr<const LookPreviewFrame> frame,
                                                   const std::string& notice) {
  calls.push_back("chooseLook " + std::to_string(current));
  lastFrame = std::move(frame);
  lastNotice = notice;
  return next<std::optional<std::int32_t>>(looks, std::nullopt);
}

}  // namespace orvelune::plugin
