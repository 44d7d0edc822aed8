/*
 * Works out which of six status lamps are lit from the signal settings. section_state() reduces
 * the settings to a SectionState, and lamps() combines that with the time t, so flicker needs no
 * stored state. moving() tells whether time matters, and lamp_target() maps a lamp name to a stage
 * and a setting.
 */
#include <cmath>
#include <numbers>

#include "ov_views/shell/monitor/status_lamps.h"

namespace ov_views::shell::monitor::status_lamps {

namespace {

bool plain_input(const LampInputs& in) {
  // A missing value counts as a plain input.
  const auto input = in.values("videoInput");
  return !input || (*input != 2 && *input != 3);  // not S-Video nor Composite
}

// The first active modulator's rate, the look's own before the global ones.
double modulation_rate(const LampInputs& in) {
  for (const Lookup* bank : {&in.values, &in.global}) {
    for (std::uint64_t k = 1; k <= in.modulators; ++k) {
      const std::string slot = "mod" + std::to_string(k);
      const auto on = [&](const char* field) {
        const auto value = (*bank)(slot + field);
        return value && *value != 0;
      };
      // The three fields must be present and nonzero. The first such slot ends the search even if
      // its rate is missing, which then gives 0 rather than trying the next slot or bank.
      if (on("Enabled") && on("Depth") && on("Target")) return (*bank)(slot + "Rate").value_or(0);
    }
  }
  return 0;
}

}  // namespace

SectionState section_state(const LampInputs& in) {
  SectionState s;
  const bool plain = plain_input(in);
  const auto saturation = in.values("saturation");
  const auto phosphors = in.values("phosphors");
  const double burst = in.values("burstLevel").value_or(0);
  const double killer = in.values("killerThreshold").value_or(0);
  // Tubes from P4 on are monochrome.
  const bool mono = phosphors && *phosphors >= 4;
  // No saturation means no colour, whatever the input. The burst is weighed against the killer
  // only for a non-plain input on a colour tube.
  if (!saturation || *saturation == 0) s.colourless = true;
  else if (plain || mono) s.colourless = mono;
  else s.colourless = burst < killer;
  // With a killer of 0.5, a burst of 0.4 is colourless, 0.6 is marginal and 0.9 is steady.
  s.colour_marginal = !plain && !s.colourless && burst < killer * 1.6;

  const auto sync = in.values("syncLevel");
  const auto above = [&](const char* key, double limit) {
    const auto value = in.values(key);
    return value && *value > limit;
  };
  const auto differs = [&](const char* key, double from) {
    const auto value = in.values(key);
    return value && *value != from;
  };
  // A missing syncLevel counts as unstable, while the other settings count against sync only when
  // present.
  s.sync_unstable = !sync || *sync < 0.7 || differs("hHold", 0) || above("syncTear", 0.2) || above("jitter", 0.25) ||
                    (in.values("signalSource") && *in.values("signalSource") == 3) || in.vertical_roll != 0;
  s.tape = in.values("tapeFormat").value_or(0) != 0;
  s.bent = in.bent;
  s.synth = in.values("synthMix").value_or(0) > 0 || in.values("keyMode").value_or(0) != 0;
  s.mod_rate = modulation_rate(in);
  return s;
}

std::array<Lamp, 6> lamps(const SectionState& s, double t) {
  // Two sines of unrelated speeds make the flicker look irregular, and the -0.4 threshold keeps
  // the lamp lit more often than dark. Colour uses other phases, so the two do not blink together.
  const bool sync = !s.sync_unstable || std::sin(37 * t + 1) + std::sin(23.3 * t + 2) > -0.4;
  const bool colour =
      s.colour_marginal ? std::sin(37 * t + 4) + std::sin(23.3 * t + 8) > -0.4 : !s.colourless;
  const bool mod = s.mod_rate > 0 && std::sin(2 * std::numbers::pi * s.mod_rate * t) > -0.3;
  return {Lamp{"SYNC", sync}, Lamp{"COLOR", colour}, Lamp{"TAPE", s.tape}, Lamp{"BENT", s.bent},
          Lamp{"SYNTH", s.synth}, Lamp{"MOD", mod}};
}

bool moving(const SectionState& s, bool osc_on) {
  // The first three tests mirror the conditions under which lamps() depends on t; a new flicker
  // there needs its test here, or the result could say nothing moves.
  return s.mod_rate > 0 || s.sync_unstable || s.colour_marginal || osc_on;
}

std::optional<Target> lamp_target(std::string_view name) {
  if (name == "SYNC") return Target{"Sync", "syncLevel"};
  if (name == "COLOR") return Target{"Analog", "burstLevel"};
  if (name == "TAPE") return Target{"Tape", "tapeFormat"};
  if (name == "BENT") return Target{"Bent", "drive"};
  if (name == "SYNTH") return Target{"Synth", "synthMix"};
  return std::nullopt;
}

std::string target_text(std::string_view name) {
  const auto target = lamp_target(name);
  // A name without a target, MOD included, gets the drawer text.
  return target ? std::string("the ") + target->stage + " stage" : "the modulation drawer";
}

}  // namespace ov_views::shell::monitor::status_lamps
