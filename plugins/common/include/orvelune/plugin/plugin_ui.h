// What the plug-ins ask of the user: three short dialogs and three panels.
// A foreign host owns the interface, so the plug-ins reach it only through
// this interface. The installed interface is headless until a host process
// offers a toolkit: every dialog answers "cancelled", panels are absent and
// nothing ever blocks a render thread. Tests install a scripted one.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orvelune/look.h"
#include "orvelune/plugin/preview_frame.h"

namespace orvelune::plugin {

class PluginUi {
 public:
  // How an animated effect is reset to a look.
  enum Reset : std::int32_t { Cancelled = 0, KeepAnimation = 1, RemoveAnimation = 2 };

  virtual ~PluginUi() = default;

  // Dialogs. They return once the user has answered.
  virtual std::int32_t chooseAnimatedReset(const std::string& title) = 0;
  virtual std::optional<std::string> chooseAudioFile(const std::string& currentPath) = 0;
  virtual std::optional<std::string> chooseLookFile(const std::string& name, const std::filesystem::path& directory) = 0;

  // Panels. A modulation destination index for modulator `slot`; the
  // control finder for `look`; a look menu index from the look browser.
  virtual std::optional<std::int32_t> chooseModulationTarget(int slot, std::int32_t current) = 0;
  virtual void findControls(const CRTParameters& look) = 0;
  virtual std::optional<std::int32_t> chooseLook(std::int32_t current, std::shared_ptr<const LookPreviewFrame> frame,
                                                 const std::string& notice) = 0;
};

class HeadlessUi final : public PluginUi {
 public:
  std::int32_t chooseAnimatedReset(const std::string&) override { return Cancelled; }
  std::optional<std::string> chooseAudioFile(const std::string&) override { return std::nullopt; }
  std::optional<std::string> chooseLookFile(const std::string&, const std::filesystem::path&) override {
    return std::nullopt;
  }
  std::optional<std::int32_t> chooseModulationTarget(int, std::int32_t) override { return std::nullopt; }
  void findControls(const CRTParameters&) override {}
  std::optional<std::int32_t> chooseLook(std::int32_t, std::shared_ptr<const LookPreviewFrame>,
                                         const std::string&) override {
    return std::nullopt;
  }
};

// The interface every dialog and panel of this process goes through.
PluginUi& pluginUi();
// Installs `ui` (null: the headless one) and returns the one it replaces.
// The interface must outlive its installation.
PluginUi* setPluginUi(PluginUi* ui);

// Answers from queues the test fills; an empty queue answers "cancelled".
// Every call is recorded as "<dialog> <argument>".
class ScriptedUi final : public PluginUi {
 public:
  std::deque<std::int32_t> resets;
  std::deque<std::optional<std::string>> audioFiles;
  std::deque<std::optional<std::string>> lookFiles;
  std::deque<std::optional<std::int32_t>> targets;
  std::deque<std::optional<std::int32_t>> looks;
  std::vector<std::string> calls;
  std::shared_ptr<const LookPreviewFrame> lastFrame;  // the frame the browser was given
  std::string lastNotice;

  std::int32_t chooseAnimatedReset(const std::string& title) override;
  std::optional<std::string> chooseAudioFile(const std::string& currentPath) override;
  std::optional<std::string> chooseLookFile(const std::string& name, const std::filesystem::path& directory) override;
  std::optional<std::int32_t> chooseModulationTarget(int slot, std::int32_t current) override;
  void findControls(const CRTParameters& look) override;
  std::optional<std::int32_t> chooseLook(std::int32_t current, std::shared_ptr<const LookPreviewFrame> frame,
                                         const std::string& notice) override;
};

}  // namespace orvelune::plugin
