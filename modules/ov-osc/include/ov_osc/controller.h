// The state of the OSC remote control on the UI thread: its settings, the
// clients that talked to it lately, the last message for the Setup page, the
// server state, the learning of session-look triggers and the reply
// bookkeeping. The bridge owns it; the OSC thread never sees it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ov_osc/feedback.h"
#include "ov_osc/ip_address.h"
#include "ov_osc/routes.h"
#include "ov_osc/server.h"
#include "ov_osc/trigger.h"

namespace ov_osc::controller {

using ov_model::model::Model;
using ov_model::session::Id;
using ov_model::session::OscLookTrigger;

// Most recent senders kept as reply clients.
inline constexpr std::size_t kMaxClients = 8;
// The shown last message changes at most this often.
inline constexpr double kLastMessageSeconds = 0.1;
inline constexpr std::size_t kMaxTriggersPerLook = 8;

// "/address 1 0.5 text": numbers in their shortest form, booleans as 1 or 0,
// a text that spells a number as that number; other kinds left out.
std::string describe(const Message& message);

class Controller {
 public:
  // Settings.
  std::uint64_t port = 8000;
  std::uint64_t reply_port = 9000;
  bool enabled = false;
  bool feedback_on = true;
  bool loopback_only = false;

  std::vector<IpAddress> clients;  // most recent first
  std::string last_message;
  std::optional<double> last_message_at;
  std::optional<std::string> pending_message;
  std::optional<std::pair<Id, double>> last_fired;
  std::optional<std::uint64_t> session;  // the model's session generation learning belongs to
  std::optional<server::State> state;
  trigger::Learning learning;
  feedback::Feedback feedback;

  // Notes the sender and the last message, feeds learning; true when the
  // messages are to be routed (learning takes them otherwise).
  bool receive(const std::vector<Message>& messages, const IpAddress& from, const Model& model, double now);
  // Whether the message fires a session look's trigger.
  bool is_trigger(const Message& message, const IpAddress& from, const Model& model) const;
  // A learned trigger's command, else the routed command.
  std::optional<routes::Command> command(const Message& message, const IpAddress& from, const Model& model,
                                         double now);
  // What a session look's trigger does when it fires; none while a take is
  // recorded, an export runs or a session look is edited.
  std::optional<routes::Command> test_trigger(const OscLookTrigger& trigger, const Id& look, const Model& model,
                                              double now);
  bool can_begin_learning(const Id& look, const std::optional<Id>& replacing, const Model& model) const;
  // Starts learning and switches OSC on; false when it cannot.
  bool begin_learning(const Id& look, const std::optional<Id>& replacing, const Model& model);
  // Another session look that already has a trigger from the candidate's
  // host and address.
  std::optional<std::string> conflicting_look_name(const Model& model) const;
  // A waiting last message becomes the shown one once 0.1 s have passed.
  void refresh_last_message(double now);
  void reset();
};

}  // namespace ov_osc::controller
