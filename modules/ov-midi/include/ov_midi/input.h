// MIDI input: a thread "orvelune-midi" that keeps one connection open to
// every MIDI source of the system, rescans the sources twice a second, and
// sends what arrives to the bridge's queue.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "ov_core/result.h"
#include "ov_host/event_queue.h"
#include "ov_midi/parser.h"

namespace ov_midi::input {

class MidiSystem;

// Opens the error the input sends when the system's MIDI service cannot be
// reached at all; what follows a colon says why.
inline constexpr std::string_view kCannotStart = "MIDI support could not be initialized";
inline bool cannot_start(std::string_view status) { return status.starts_with(kCannotStart); }

// One connected source as the rest of the application sees it.
struct Source {
  std::string name;
  // Never 0 (0 stands for any source) and unique among connected sources.
  std::int32_t identity = 0;
  bool operator==(const Source&) const = default;
};

namespace event {
struct Sources {
  std::vector<Source> sources;  // in the system's order
  bool operator==(const Sources&) const = default;
};
// What one delivery of bytes gave, possibly nothing.
struct Messages {
  ParseResult result;
  bool operator==(const Messages&) const = default;
};
struct Error {
  std::string text;
  bool operator==(const Error&) const = default;
};
}  // namespace event

struct Event {
  using Variant = std::variant<event::Sources, event::Messages, event::Error>;
  Variant value;

  template <class T>
  requires std::is_constructible_v<Variant, T> Event(T v) : value(std::move(v)) {}
  bool operator==(const Event&) const = default;
};

// The sending end of the bridge's queue, safe to use from any thread. After
// every event it calls `wake`, which tells the receiving side to drain.
class EventSender {
 public:
  explicit EventSender(ov_host::Sender<Event> queue, std::function<void()> wake = {})
      : queue_(std::move(queue)), wake_(std::move(wake)) {}

  // False when the receiving end is gone and the event was dropped.
  bool send(Event event) const {
    if (!queue_.send(std::move(event))) return false;
    if (wake_) wake_();
    return true;
  }

 private:
  ov_host::Sender<Event> queue_;
  std::function<void()> wake_;
};

// The identity of a source key: the key itself when it reads as a signed
// 32-bit decimal number, else its 32-bit FNV-1a hash (a hash of 0 becomes
// -1). A key "0" gives 0, which no connected source may have.
std::int32_t identity_of_key(std::string_view key);

// Seconds on CLOCK_MONOTONIC, the clock of every MIDI time stamp.
double monotonic_seconds();

class Input {
 public:
  // Starts the input thread over `system`; `start` (monotonic seconds) is
  // the time base of every event time. Fails only when the thread cannot be
  // started, with the system's reason.
  static ov_core::Result<std::unique_ptr<Input>, std::string> start(EventSender sender, double start,
                                                                    std::unique_ptr<MidiSystem> system);
  // Stops the thread and waits for it: every connection is closed on return.
  ~Input();

  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  struct Shared;

 private:
  explicit Input(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  std::shared_ptr<Shared> shared_;
};

}  // namespace ov_midi::input
