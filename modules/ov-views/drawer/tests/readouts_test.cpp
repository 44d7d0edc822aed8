// Every value field of the modulation panel over the whole range of the
// setting it shows, as settings arrive from single-precision storage: the
// readout fits its field, carries its unit and reads as the value.
#include <gtest/gtest.h>

#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "drawer_host_fixture.h"
#include "ov_model/model/model.h"
#include "ov_ui/numeric_entry/numeric_entry.h"
#include "ov_ui/window.h"
#include "ov_views/shell/modulation/amount_slider.h"
#include "ov_views/shell/modulation/audio_tray.h"
#include "ov_views/shell/modulation/rack.h"
#include "ov_views/shell/modulation/small_knob.h"

namespace ov_views::shell::modulation {
namespace {

using ov_ui::numeric_entry::NumericEntry;

// The number a readout shows, its sign read from "+", "±", "-" or "−", and
// the decimals it is written with; none when the text holds no number.
struct Reading {
  double value = 0;
  int decimals = 0;
};
std::optional<Reading> read_number(const QString& text) {
  QString rest = text.trimmed();
  double sign = 1;
  if (rest.startsWith(QChar(0x2212)) || rest.startsWith('-')) sign = -1;
  if (sign < 0 || rest.startsWith('+') || rest.startsWith(QChar(0x00b1))) rest = rest.mid(1);
  qsizetype end = 0;
  while (end < rest.size() && (rest[end].isDigit() || rest[end] == '.')) ++end;
  bool ok = false;
  const double number = rest.left(end).toDouble(&ok);
  if (!ok) return std::nullopt;
  const qsizetype point = rest.left(end).indexOf('.');
  return Reading{sign * number, point < 0 ? 0 : int(end - point - 1)};
}

// The kit's widgets carry no meta-object of their own: found by their type.
NumericEntry* entry_in(const QWidget& view) {
  for (QWidget* child : view.findChildren<QWidget*>())
    if (auto* entry = dynamic_cast<NumericEntry*>(child)) return entry;
  return nullptr;
}

class Readouts : public testing::DrawerHostTest {
 protected:
  void SetUp() override {
    DrawerHostTest::SetUp();
    if (HasFatalFailure()) return;
    window = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(window.get());
    knob = new SmallKnobView;
    slider = new AmountSlider;
    column->addWidget(knob);
    column->addWidget(slider);
    ov_ui::adopt_window(window.get());
  }
  void TearDown() override {
    window.reset();
    DrawerHostTest::TearDown();
  }
  // As the look file and the engine hand it over: in single precision.
  void set(std::string_view field, double value) {
    const auto at = ov_model::index(param("mod1" + std::string(field)));
    model().base_values[at] = model().values[at] = double(float(value));
  }
  double destination(std::string_view key) {
    const auto& keys = model().core->schema().modulation_destination_keys;
    for (std::size_t i = 1; i < keys.size(); ++i)
      if (keys[i] == key) return double(i);
    return 0;
  }
  Slot slot() { return {&model(), 0, false}; }

  // The field under the knob shows `made` as it stands; a finding names
  // what was shown and where its setting stood.
  void check_knob(const SmallKnob& made, const std::string& where) {
    knob->set(drawer->state(), 0, false, made, std::nullopt);
    auto* entry = entry_in(*knob);
    ASSERT_NE(entry, nullptr);
    check(*entry, made, where);
  }
  void check_amount(const std::string& where) {
    slider->set(drawer->state(), 0, false, std::nullopt);
    auto* entry = entry_in(*slider);
    ASSERT_NE(entry, nullptr);
    check(*entry, rack::amount_knob(slot()), where);
  }
  void check(const NumericEntry& entry, const SmallKnob& made, const std::string& where) {
    const QString shown = entry.closed_text();
    const std::string text = shown.toStdString();
    ++checked;
    if (entry.natural_width() > entry.width() + 0.5f) {
      if (cut.insert(where.substr(0, where.find(' '))).second)
        ADD_FAILURE() << where << ": \"" << text << "\" needs " << entry.natural_width() << " px of "
                      << entry.width();
      return;
    }
    if (!made.unit.empty() && !text.ends_with(made.unit)) {
      ADD_FAILURE() << where << ": \"" << text << "\" without its unit " << made.unit;
      return;
    }
    const auto reading = read_number(shown);
    if (!reading) {
      ADD_FAILURE() << where << ": \"" << text << "\" shows no number";
      return;
    }
    const double value = made.entry_value * made.entry_unit_factor;
    const double half_step = 0.5 * std::pow(10.0, -reading->decimals);
    if (std::abs(reading->value - value) > half_step * (1 + 1e-6) + 1e-6 * std::abs(value))
      ADD_FAILURE() << where << ": \"" << text << "\" for " << value;
  }

  // Positions over the knob's whole travel: both ends, even steps and
  // uneven ones between them.
  static std::vector<double> travel(const SmallKnob& made, int steps) {
    const double low = made.knob_range.minimum;
    const double high = made.knob_range.maximum;
    std::vector<double> at{low, high};
    for (int i = 1; i < steps; ++i) at.push_back(low + (high - low) * i / steps);
    for (int i = 1; i < steps; ++i) at.push_back(low + (high - low) * std::fmod(i * 0.6180339887498949, 1.0));
    return at;
  }

  std::unique_ptr<QWidget> window;
  SmallKnobView* knob = nullptr;
  AmountSlider* slider = nullptr;
  std::set<std::string> cut;  // one finding for each readout cut
  int checked = 0;
};

// The rate, waves and scroll knobs of a wave route's detail.
TEST_F(Readouts, WaveSettingsOverTheirRanges) {
  const struct {
    const char* field;
    std::function<SmallKnob(const Slot&)> make;
  } knobs[] = {
      {"Rate", [](const Slot& s) { return rack::rate_knob(s, false); }},
      {"Rate", [](const Slot& s) { return rack::rate_knob(s, true); }},
      {"Scroll", [](const Slot& s) { return rack::scroll_knob(s); }},
  };
  for (const auto& k : knobs) {
    const SmallKnob first = k.make(slot());
    for (const double position : travel(first, 400)) {
      set(k.field, first.knob_scale.stored(position));
      const SmallKnob made = k.make(slot());
      check_knob(made, std::string(made.label) + " at " + std::to_string(slot().value(k.field)));
    }
  }
  EXPECT_GT(checked, 2000);
}

// Every knob a sound route's tray shows, whatever it listens to and however
// it answers, once or down the picture.
TEST_F(Readouts, SoundSettingsOverTheirRanges) {
  set("Shape", 6);
  std::set<std::string> seen;
  for (const double listen : {0, 1, 2, 3, 4, 5, 6, 7})
    for (const double mode : {0, 1})
      for (const double clock : {0, 1})
        for (const bool per_line : {false, true}) {
          const auto build = [&] {
            set("Audio", listen);
            set("AudioMode", mode);
            set("TempoSource", clock);
            const AudioTray tray = audio_tray(slot(), per_line, {}, {});
            std::vector<SmallKnob> all = tray.response;
            all.insert(all.end(), tray.tune_response.begin(), tray.tune_response.end());
            all.insert(all.end(), tray.tune_input.begin(), tray.tune_input.end());
            return all;
          };
          for (const SmallKnob& first : build()) {
            if (!seen.insert(std::string(first.label)).second) continue;
            for (const double position : travel(first, 300)) {
              set(first.field, first.knob_scale.stored(position));
              for (const SmallKnob& made : build())
                if (made.label == first.label)
                  check_knob(made, std::string(made.label) + " at " + std::to_string(slot().value(first.field)));
            }
          }
        }
  EXPECT_EQ(seen, (std::set<std::string>{"Attack", "Freq", "Gain", "Gate", "Hold", "Phase", "Release", "Sensitivity",
                                         "Smooth", "Span", "Tempo", "Width"}));
}

// The amount beside each route's slider: with no destination in percent,
// with one in that control's own units, for a wave and for a sound.
TEST_F(Readouts, AmountOverEveryDestination) {
  std::vector<std::string> targets{""};
  for (const auto& key : model().core->schema().modulation_destination_keys)
    if (!key.empty()) targets.push_back(key);
  for (const std::string& target : targets)
    for (const double shape : {0, 6}) {
      set("Target", target.empty() ? 0 : destination(target));
      set("Shape", shape);
      const int steps = target.empty() ? 400 : 8;
      for (int i = -steps; i <= steps; ++i) {
        set("Depth", std::clamp(i / double(steps) + (i % 3) * 0.0123456789, -1.0, 1.0));
        check_amount((target.empty() ? std::string("none") : target) + (shape == 6 ? " sound" : " wave") +
                     " at depth " + std::to_string(slot().value("Depth")));
      }
    }
}

}  // namespace
}  // namespace ov_views::shell::modulation
