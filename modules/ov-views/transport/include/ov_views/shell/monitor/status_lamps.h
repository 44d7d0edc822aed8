// "monitor/status-lamps": which parts of the shown look's signal chain are
// at work or disturbed, as lamp words: OSC, SYNC, COLOR, TAPE, BENT, SYNTH,
// MOD. SYNC and COLOR flicker and MOD blinks, so the row redraws every
// 50 ms while something moves; pressing a lamp opens what lights it.
#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ov_schema/param_id.h"
#include "ov_ui/tasks.h"
#include "ov_ui/update.h"

namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::monitor::status_lamps {

// A parameter's value by key; none for a key the table lacks.
using Lookup = std::function<std::optional<double>(std::string_view)>;

struct LampInputs {
  Lookup values;        // the shown look's current values
  Lookup global;        // the every-look modulation
  std::uint64_t modulators = 0;
  double vertical_roll = 0;  // the model's current value
  bool bent = false;         // a Bent, Chroma or Frame Store parameter is off neutral
};

struct SectionState {
  bool sync_unstable = false;
  bool colour_marginal = false;
  bool colourless = false;
  bool tape = false;
  bool bent = false;
  bool synth = false;
  double mod_rate = 0;  // blinks a second; 0 dark
};
SectionState section_state(const LampInputs& inputs);

struct Lamp {
  const char* name;
  bool lit;
};
// The six section lamps at `t` seconds after the row was made.
std::array<Lamp, 6> lamps(const SectionState& state, double t);
// Something flickers or blinks, or the OSC receiver is on.
bool moving(const SectionState& state, bool osc_on);

struct Target {
  const char* stage;
  const char* param;
};
// The stage a lamp opens, or none for the modulation drawer.
std::optional<Target> lamp_target(std::string_view name);
// "the Sync stage", "the modulation drawer".
std::string target_text(std::string_view name);

struct OscState {
  bool on = false;
  bool recent = false;  // a message arrived a moment ago
};

class StatusLamps : public QWidget {
 public:
  // `osc` reads the remote control's receiver; `reveal` opens a control in
  // the main deck's inspector.
  StatusLamps(model_host::ModelHost& model_host, std::function<OscState()> osc,
              std::function<void(ov_schema::ParamId)> reveal, QWidget* parent = nullptr);
  ~StatusLamps() override;
  void press(std::string_view name);
  bool ticking() const { return tick_.active(); }

 private:
  void render();

  model_host::ModelHost& model_host_;
  std::function<OscState()> osc_;
  std::function<void(ov_schema::ParamId)> reveal_;
  const double created_at_;
  ov_ui::Subscription subscription_;
  ov_ui::Task tick_;
  std::vector<QWidget*> lamps_;  // OSC first, then the table's order
};

}  // namespace ov_views::shell::monitor::status_lamps
