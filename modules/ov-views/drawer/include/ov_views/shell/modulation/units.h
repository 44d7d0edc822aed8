// The unit texts of the modulation drawer: the suffix a destination's
// numbers carry, a wave's rate and a response setting's readout.
#pragma once

#include <string>
#include <string_view>

namespace ov_views::shell::modulation::units {

// The unit written directly after a number of `key`, with its own leading
// blank where it has one; empty for a key without a unit.
std::string_view suffix(std::string_view key);

// A wave's rate: cycles per picture height when it runs per scan line, else
// cycles per second.
std::string rate(bool per_line, double rate);

// A response setting's readout: value × scale and the unit.
std::string response(std::string_view field, std::string_view unit, double value, double scale);

// Helpers shared by the drawer's texts.
std::string fixed(double value, int decimals);
// A number as a readout shows it: at most two decimals and four figures (a
// larger number keeps its whole part), no zeros that say nothing: 12.25,
// 113.8, 1894, 2.
std::string readable(double value);

}  // namespace ov_views::shell::modulation::units
