// The meaning of a received OSC message: its address under the optional root
// "/orvelune" and its first argument give at most one command, which becomes
// at most two model intents. Nothing here changes the model, and a message
// that means nothing yields no command rather than an error: OSC has no
// replies for errors.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ov_model/model/intent.h"
#include "ov_osc/message.h"

namespace ov_model::model {
class Model;
}

namespace ov_osc::routes {

using ov_model::model::Model;

namespace command {
struct Dispatch {
  ov_model::Intent intent;
};
// Made only by a session-look trigger.
struct DispatchWithNotice {
  ov_model::Intent intent;
  std::string notice;
};
struct Output {
  std::string name;  // "syphon", "display", "ndi" or "camera"
  bool on = false;
};
struct Record {
  bool on = false;
};
// A performance action: "next", "previous", "hold", "resume", "record" or
// "recordMoves".
struct Action {
  std::string name;
};
// Back to playing the recorded set.
struct Return {};
// A text for the model's status message.
struct Notice {
  std::string text;
};
}  // namespace command

class Command {
 public:
  using Variant = std::variant<command::Dispatch, command::DispatchWithNotice, command::Output, command::Record,
                               command::Action, command::Return, command::Notice>;

  template <class T>
    requires std::is_constructible_v<Variant, T&&>
  Command(T&& value) : value(std::forward<T>(value)) {}

  // The intents the bridge dispatches for the command, in order.
  std::vector<ov_model::Intent> into_intents(const Model& model) &&;

  Variant value;
};

// How the routes read a message; computed once per message.
struct Reading {
  std::string word;        // the first segment after the root, lower case
  std::string rest;        // the other segments joined with "/", as received
  std::string rest_lower;  // the same in lower case, for fixed words
  // The first argument's number: int, float and boolean arguments, and a
  // text that spells a decimal number; only finite numbers count.
  std::optional<double> value;
  std::optional<std::string> text;  // the first argument when it is a string
  bool press = true;                // no value, or a value other than 0

  // None when no segment is left once the root is dropped.
  static std::optional<Reading> of(const Message& message);
};

// The number a text spells: optional sign, digits with an optional fraction
// and exponent; nothing else, and only a finite number.
std::optional<double> decimal_number(std::string_view text);

// Reads the model and its core service, never changes them.
std::optional<Command> route(const Message& message, const Model& model);

// What the message sets when it sets one value that a later message may
// replace: "param/" and the parameter key for a parameter (not a trigger
// time, which fires), the amount among them, "macro/" and the position for
// a shape macro. None for every other message.
std::optional<std::string> value_key(const Message& message, const Model& model);

}  // namespace ov_osc::routes
