// The words of the performance settings and the timeline edit a view hands
// to the model.
#pragma once

#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

#include "ov_model/session/perform.h"

namespace ov_model::perform_controller {

enum class ClockSource : std::uint8_t { Audio, Manual, Midi, Osc };
enum class Launch : std::uint8_t { Now, Beat, Bar, TwoBars, FourBars };
enum class Transition : std::uint8_t { Cut, Glide, SyncKick, Glitch };
enum class SequenceOrder : std::uint8_t { Forward, Random, PingPong };
enum class AdvanceDriver : std::uint8_t { Hand, Hits, Beats };

// "cut", "glide", "syncKick" or "glitch", as events and steps store it.
std::string_view transition_name(Transition transition);

// A timeline edit in progress, as the arrange view built it.
struct EditPreview {
  std::vector<session::LookEvent> events_before;
  std::vector<session::LookEvent> events_after;
  std::set<session::Id> selection_after;
  std::set<session::Id> view_ids;  // read by the view only
  double view_number = 0;           // read by the view only

  bool operator==(const EditPreview&) const = default;
};

}  // namespace ov_model::perform_controller
