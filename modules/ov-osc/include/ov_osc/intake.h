// The bridge's queue between the OSC server and the model host. A control
// surface can send far more than the interface can apply: a bundle of one
// datagram holds some 1,500 messages. Messages that set one value (a
// parameter, a macro) replace a waiting message that sets the same value, so
// only the last one is applied and there are never more of them than values;
// of the other messages the queue holds a bounded number, and what finds it
// full is dropped and counted. Each tick applies at most that many.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "ov_osc/ip_address.h"
#include "ov_osc/message.h"

namespace ov_osc::intake {

// A whole look's parameters, macros and amount fit into one tick.
inline constexpr std::size_t kMessagesPerTick = 1024;

struct Waiting {
  Message message;
  IpAddress from;
};

class Intake {
 public:
  explicit Intake(std::size_t per_tick = kMessagesPerTick) : per_tick_(per_tick) {}

  // Queues the message behind the others. With a key, which names one of a
  // fixed set of values, it replaces the waiting message of that key, which
  // is then applied no more. Without one it is dropped, counted and false,
  // when as many messages without a key wait as a tick applies.
  bool admit(Message message, const IpAddress& from, std::optional<std::string> key);
  // The oldest waiting message while this tick's budget lasts.
  std::optional<Waiting> next();
  // A new tick: the budget is whole again.
  void tick() { handled_ = 0; }
  // Forgets what waits (the server that sent it is gone); the count stays.
  void clear();

  std::size_t waiting() const { return live_; }
  std::uint64_t dropped() const { return dropped_; }

 private:
  struct Entry {
    std::optional<Waiting> waiting;  // none once a later message replaced it
    std::optional<std::string> key;
  };

  void compact();

  std::size_t per_tick_;
  std::size_t handled_ = 0;
  std::size_t live_ = 0;
  std::size_t unkeyed_ = 0;  // of live_
  std::uint64_t dropped_ = 0;
  std::uint64_t first_ = 0;  // the sequence number of entries_.front()
  std::deque<Entry> entries_;
  std::unordered_map<std::string, std::uint64_t> keyed_;  // key → sequence number
};

}  // namespace ov_osc::intake
