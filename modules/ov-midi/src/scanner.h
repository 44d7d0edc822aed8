// One scan of the system's MIDI sources: connects new sources, closes the
// connections of vanished ones and reports the list when it changed. The
// input thread runs a scan twice a second.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ov_midi/input.h"
#include "ov_midi/midi_system.h"

namespace ov_midi::input {

class Scanner {
 public:
  // `now` reads monotonic seconds, the clock of `start` and of time stamps.
  Scanner(MidiSystem& system, EventSender sender, double start, std::function<double()> now = monotonic_seconds);

  void scan();

 private:
  struct Entry {
    Source source;
    std::unique_ptr<Connection> connection;
  };

  void add(const Endpoint& endpoint);
  void send_error(std::string text) const { sender_.send(event::Error{std::move(text)}); }

  MidiSystem& system_;
  EventSender sender_;
  double start_;
  std::function<double()> now_;
  std::map<std::string, Entry> table_;  // by source key
  std::optional<std::vector<Source>> last_sent_;
};

}  // namespace ov_midi::input
