// A model over the engine's table and presets with a fake host, the model
// host's part played by a small UI-thread loop, and helpers that run tools
// the way the bridge does.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "model_fixture.h"
#include "orvelune/exec/queue.h"
#include "ov_canonical_json/writer.h"
#include "ov_mcp/bridge/model_host_access.h"
#include "ov_mcp/bridge/tool_execution.h"
#include "ov_mcp/controller/executor.h"
#include "ov_mcp/midi.h"

namespace ov_mcp::testing {

// The host records the fake model host lets a test fill in.
class ScreenHost : public ov_model::testing::FakeHost {
 public:
  HostResult<std::vector<ov_host::AudioDevice>> audio_devices() override { return devices; }
  HostResult<std::vector<ov_host::Screen>> screens() override {
    if (const auto failing = failures.find("screens"); failing != failures.end()) return ov_core::err(failing->second);
    return screen_list;
  }
  HostResult<std::vector<ov_host::OutputCapability>> output_capabilities() override { return capabilities; }
  HostResult<void> render_current_frame(std::span<const Values> sets, std::uint32_t width, std::uint32_t height,
                                        ov_host::RenderedImagesDone finished) override {
    rendered_sizes.emplace_back(width, height);
    if (hold_pictures) {
      held_pictures.push_back(std::move(finished));
      rendered_sets.assign(sets.begin(), sets.end());
      return {};
    }
    return FakeHost::render_current_frame(sets, width, height, std::move(finished));
  }

  std::vector<ov_host::AudioDevice> devices;
  std::vector<ov_host::Screen> screen_list;
  std::vector<ov_host::OutputCapability> capabilities;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> rendered_sizes;
  bool hold_pictures = false;
  std::vector<ov_host::RenderedImagesDone> held_pictures;
};

// The model host's part: the UI thread is the test's thread, which pumps.
class TestModelHost final : public bridge::ModelHostAccess {
 public:
  explicit TestModelHost(ov_model::model::Model& model) : model_(model) {}

  const ov_model::model::Model& model() const override { return model_; }
  std::optional<bridge::Refusal> dispatch_external(ov_model::Intent intent) override;
  void post(std::function<void()> task) override { queue.async(std::move(task)); }

  orvelune::exec::PumpedMainQueue queue;
  bool dialog_up = false;
  bool shut_down = false;
  std::size_t dispatched = 0;

 private:
  ov_model::model::Model& model_;
};

class FakeMidi final : public midi::Control {
 public:
  midi::Snapshot snapshot() const override { return shown; }
  std::optional<std::string> select_source(std::int32_t id) override {
    selections.push_back(id);
    return refusal;
  }
  midi::Snapshot shown;
  std::vector<std::int32_t> selections;
  std::optional<std::string> refusal;
};

class ToolTest : public ov_model::testing::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    host = screen_host;
    make();
    ui = std::make_shared<TestModelHost>(*model);
  }

  // The tool through the bridge's execution, its picture waited for.
  Outcome run(Tool tool, const Json& arguments = Json::object());
  // The JSON document of a successful answer.
  Json json(Tool tool, const Json& arguments = Json::object());
  std::string text(Tool tool, const Json& arguments = Json::object()) { return first_text(run(tool, arguments)); }

  std::shared_ptr<ScreenHost> screen_host = std::make_shared<ScreenHost>();
  std::shared_ptr<TestModelHost> ui;
  FakeMidi midi;
  bool with_midi = true;
};

inline Json parse_text(const std::string& text) { return Json::parse(text); }

}  // namespace ov_mcp::testing
