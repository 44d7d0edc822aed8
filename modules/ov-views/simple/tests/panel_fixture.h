// A simple panel over a real model host and model, with every intent it
// sends written down as a short line before the host applies it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model_host_fixture.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_views/shell/simple/simple_panel.h"

namespace ov_views::shell::simple::testing {

namespace intent = ov_model::intent;

inline std::string number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// "begin simple:screen:1", "macro screen 0.5", "param feedback 0.2", "end",
// "variation 3", "general", "sources" …
inline std::string describe(const ov_model::Intent& sent) {
  if (auto* i = std::get_if<intent::BeginGesture>(&sent.value)) return "begin " + i->key;
  if (std::holds_alternative<intent::EndGesture>(sent.value)) return "end";
  // The optional from from_index is dereferenced unchecked, so the index must be that of a real
  // macro.
  if (auto* i = std::get_if<intent::SetMacro>(&sent.value))
    return "macro " + std::string(MacroId::from_index(i->index)->key()) + " " + number(i->value);
  if (auto* i = std::get_if<intent::SetBaseParameter>(&sent.value))
    return "param " + std::string(i->param.key()) + " " + number(i->value);
  // General intents hold a variant of their own; the kinds not singled out here all read
  // "general".
  if (auto* i = std::get_if<intent::General>(&sent.value)) {
    if (auto* v = std::get_if<intent::general::ApplyVariation>(&i->intent)) return "variation " + number(v->seed);
    if (auto* s = std::get_if<intent::general::StepLook>(&i->intent)) return "step " + number(s->step);
    if (auto* a = std::get_if<intent::general::ApplyLookById>(&i->intent)) return "look " + a->id;
    if (std::holds_alternative<intent::general::SetPreference>(i->intent)) return "preference";
    return "general";
  }
  if (std::holds_alternative<intent::Sources>(sent.value)) return "sources";
  if (std::holds_alternative<intent::Services>(sent.value)) return "services";
  return "other";
}

// Only what the panel sends through its callback is recorded. Intents a test dispatches on
// model_host itself leave no line.
class PanelTest : public model_host::testing::ModelHostTest {
 protected:
  void SetUp() override {
    ModelHostTest::SetUp();
    make();
    // The empty deleter makes this a loan: model_host keeps ownership, and dropping the last
    // shared copy deletes nothing.
    shared = std::shared_ptr<model_host::ModelHost>(model_host.get(), [](model_host::ModelHost*) {});
    panel = std::make_unique<SimplePanel>(shared, std::nullopt, [this] { ++redraws; },
                                          [this](ov_model::Intent sent) {
                                            // Described before the move below, which may leave the
                                            // intent emptied.
                                            sent_lines.push_back(describe(sent));
                                            model_host->dispatch_system(std::move(sent));
                                          });
  }
  void TearDown() override {
    // The panel goes first: releasing it during a drag sends a last "end" through the callback,
    // which needs the host still alive.
    panel.reset();
    shared.reset();
    ModelHostTest::TearDown();
  }

  // Hands over the lines and empties the list, so each call reports only what came since the last
  // one. A bare call discards them.
  std::vector<std::string> sent() { return std::exchange(sent_lines, {}); }
  const ov_model::model::Model& read() const { return model_host->model(); }
  // Computed from the present base values, so the home can move when a parameter changes.
  double home(MacroId macro) const { return read().core->halden_home(read().base_values)[macro.index()]; }
  // Goes straight to the host, past the panel, and so never appears in sent().
  void set_macro(MacroId macro, double amount) {
    model_host->dispatch_system(intent::SetMacro{macro.index(), amount, std::nullopt});
  }
  void undo() { model_host->dispatch_system(intent::Undo{}); }

  std::shared_ptr<model_host::ModelHost> shared;
  std::unique_ptr<SimplePanel> panel;
  std::vector<std::string> sent_lines;
  int redraws = 0;
};

}  // namespace ov_views::shell::simple::testing
