// The perform tool.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>

#include "ov_mcp/controller/perform.h"
#include "ov_mcp/controller/readers.h"
#include "ov_model/model/model.h"

namespace ov_mcp::controller {

using ov_canonical_json::Array;
using ov_canonical_json::Object;
namespace pc = ov_model::perform_controller;
namespace pi = ov_model::perform_controller::intent;
namespace general = ov_model::intent::general;

namespace {

// Each of these four tables is tied to an enum by position: position_of turns a name into an index
// that is cast to the enum, and name_of goes the other way. An entry moved or inserted here
// without the same change in the enum would set and report the wrong choice.
constexpr const char* kSources[] = {"audio", "manual", "midi", "osc"};
constexpr const char* kLaunches[] = {"now", "beat", "bar", "twoBars", "fourBars"};
constexpr const char* kTransitions[] = {"cut", "glide", "syncKick", "glitch"};
constexpr const char* kOrders[] = {"forward", "random", "pingPong"};
// Requested beats are compared with these values by ==. That works because each one is exact in
// binary, so 0.25 from JSON equals 0.25 here. For the advance, 0 means the pads are advanced by
// hand.
constexpr double kGlideBeats[] = {0.25, 0.5, 1, 2, 4};
constexpr double kAdvanceBeats[] = {0, 1, 2, 4, 8, 16, 32};

// The match is case-sensitive, and an empty name matches nothing, so callers can pass "" for a
// missing argument and skip the setting.
template <std::size_t N>
std::optional<std::uint8_t> position_of(const char* const (&names)[N], std::string_view name) {
  for (std::size_t i = 0; i < N; ++i)
    if (name == names[i]) return static_cast<std::uint8_t>(i);
  return std::nullopt;
}

// An enum value past the end of its table gives an empty text instead of reading beyond the array.
template <class Enum, std::size_t N>
const char* name_of(const char* const (&names)[N], Enum value) {
  const auto i = static_cast<std::size_t>(value);
  return i < N ? names[i] : "";
}

// Without a cue list this returns one shared empty vector, so callers can loop without a check.
// Otherwise the reference points into the model's own list, so don't hold it across a dispatch
// that may change the pads.
const std::vector<ov_model::session::Cue>& pads(const ov_model::model::Model& model) {
  static const std::vector<ov_model::session::Cue> none;
  return model.state.session.cues ? *model.state.session.cues : none;
}

// Rounding happens before printing so that halves go away from zero: 120.25 becomes 1202.5, then
// 1203, and prints as 120.3, where the format alone would give 120.2.
std::string one_decimal(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", std::round(x * 10) / 10);
  return text;
}

// A JSON value that is a number or a boolean.
std::optional<double> number_value(const Json& arguments, std::string_view name) { return number(arguments, name); }

// The unsigned test comes first because the JSON library also counts unsigned values as integers.
// A value above the signed maximum is refused, as the cast would make it negative. A number
// written as 2.0 is a float and gives nothing.
std::optional<std::int64_t> integer(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(n);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

// Pad numbers count from 1, so with 4 pads 1 to 4 are valid and 4 reads index 3. Testing n < 1
// first keeps the unsigned cast from turning a negative number into a huge one.
std::optional<ov_model::session::Id> pad_numbered(const ov_model::model::Model& model, std::int64_t n) {
  const auto& listed = pads(model);
  if (n < 1 || static_cast<std::uint64_t>(n) > listed.size()) return std::nullopt;
  return listed[static_cast<std::size_t>(n - 1)].id;
}

// The inverse of pad_numbered. An id that is not in the list would give the size plus one, so pass
// an id just found in the same model.
std::size_t number_of(const ov_model::model::Model& model, const ov_model::session::Id& id) {
  const auto& listed = pads(model);
  const auto found = std::find_if(listed.begin(), listed.end(), [&](const auto& cue) { return cue.id == id; });
  return static_cast<std::size_t>(found - listed.begin()) + 1;
}

bool queued(const ov_model::model::Model& model, const ov_model::session::Id& id) {
  return model.perform.pending_launch && model.perform.pending_launch->cue == id;
}

// The pad numbers given here are the ones that pad() accepts, since both count the session's cues
// in order from 1.
Answer list(const ov_model::model::Model& model) {
  const auto& perform = model.perform;
  Array listed;
  std::size_t n = 0;
  for (const auto& cue : pads(model))
    listed.push_back(Object{{"pad", static_cast<std::uint64_t>(++n)},
                            {"name", cue.name},
                            {"look", cue.look_id},
                            {"kind", cue.look_only.value_or(false) ? "look" : "snapshot"},
                            {"cycle", cue.cycles.value_or(false)},
                            {"live", model.state.session.selected_cue_id == cue.id},
                            {"queued", queued(model, cue.id)}});
  // The floor is needed because saturating_int64 cuts toward zero: beat -0.5 must be reported as
  // -1, not 0.
  const double beat = std::floor(perform.beat(model.clock->now()));
  return Outcome::json(Object{
      {"pads", std::move(listed)},
      {"clock", Object{{"bpm", rounded(perform.bpm, 1)},
                       {"source", name_of(kSources, perform.clock_source)},
                       {"beat", saturating_int64(beat)},
                       {"heard_bpm", rounded(perform.heard_bpm, 1)},
                       {"confidence", rounded(perform.heard_confidence, 2)}}},
      {"launch", name_of(kLaunches, perform.launch)},
      {"transition", name_of(kTransitions, perform.transition)},
      {"glide_beats", Value(perform.glide_beats)},
      {"advance_beats", Value(perform.advance_beats)},
      {"order", name_of(kOrders, perform.order)},
  });
}

ov_model::Intent perform_intent(pc::Intent intent) { return ov_model::intent::Perform{std::move(intent)}; }

// The answer when the performance model added no pad: it holds 64 at most,
// and refuses new ones while it cannot be edited.
constexpr std::string_view kNoPadAdded =
    "Couldn't add the pad (64 pads at most, or the performance can't be edited now).";

constexpr std::string_view kNotLaunched =
    "Couldn't launch the pad while a pad is being edited or moves are being recorded.";

}  // namespace

// Resolves a pad from a JSON integer, a string that holds an integer, or a name. The result is an
// id, which stays meaningful when positions shift.
std::optional<ov_model::session::Id> pad(const ov_model::model::Model& model, const Json* argument) {
  if (argument == nullptr) return std::nullopt;
  if (const auto n = integer(*argument)) return pad_numbered(model, *n);
  if (!argument->is_string()) return std::nullopt;
  const std::string& text = argument->get_ref<const std::string&>();
  std::string_view digits = text;
  // from_chars does not accept a leading plus, so it is taken off here. The check below then keeps
  // "+-3" from being read as -3.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  std::int64_t n = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // The whole string must be the number, so "3 drums" is looked up as a name, and so are digits
  // too long for 64 bits.
  const bool number = !digits.empty() && !(text.starts_with('+') && digits.starts_with('-')) && error == std::errc() &&
                      end == digits.data() + digits.size();
  // A number wins over a name and there is no fallback: with 4 pads, "12" finds nothing even if a
  // pad is called "12".
  if (number) return pad_numbered(model, n);
  // When several pads share a name, the first in session order is chosen.
  for (const auto& cue : pads(model))
    if (equal_ignoring_ascii_case(cue.name, text)) return cue.id;
  return std::nullopt;
}

// Runs one action and answers with a text, or with JSON for the list. A dispatch returns a refusal
// text or nothing, and the first refusal ends the action; steps sent before it are not undone
// here. State is read again through the executor after a dispatch, so replies describe the result
// and not the request.
Answer perform_tool(Executor& executor, const Json& arguments) {
  const auto& model = executor.model();
  // A missing action, or one that is not a string, becomes "" and so reaches the error at the end.
  const std::string action = lowercase(arguments, "action");
  const auto pad_member = arguments.find("pad");
  const Json* pad_argument = pad_member == arguments.end() ? nullptr : &*pad_member;

  if (action == "list") return list(model);

  if (action == "add_look") {
    // Without a look argument the pad is made from the current look. With one, find_look may have
    // matched an alias or other letter case, so the look's own name is sent on.
    std::string name = model.look().name;
    if (const auto look = string(arguments, "look")) {
      const auto* found = find_look(model, *look);
      if (found == nullptr) return ov_core::err(std::string("No look with that name (see list_looks)."));
      name = found->name;
    }
    // A dispatch can pass without a refusal and still add nothing, so success is judged by the pad
    // count. Going from 3 to 4 answers "Added pad 4", which relies on new pads going to the end;
    // 64 before and after is an error.
    const std::size_t before = pads(model).size();
    if (auto refusal = executor.dispatch(perform_intent(pi::AddLibraryLook{name}))) return ov_core::err(*refusal);
    const std::size_t after = pads(executor.model()).size();
    if (after <= before) return ov_core::err(std::string(kNoPadAdded));
    return Outcome::text("Added pad " + std::to_string(after) + ": " + name + ".");
  }

  if (action == "add_snapshot") {
    const std::size_t before = pads(model).size();
    if (auto refusal = executor.dispatch(ov_model::intent::General{general::AddCurrentLookAsCue{}}))
      return ov_core::err(*refusal);
    const std::size_t after = pads(executor.model()).size();
    if (after <= before) return ov_core::err(std::string(kNoPadAdded));
    return Outcome::text("Added pad " + std::to_string(after) + ": a snapshot of the current settings.");
  }

  if (action == "launch") {
    const auto id = pad(model, pad_argument);
    if (!id) return ov_core::err(std::string("pad is a pad number from 1, or a pad name (see action list)."));
    // The number is taken before the dispatch, from the same state in which the id was found.
    const std::size_t number = number_of(model, *id);
    // Now means now, also for a pad already waiting for its boundary.
    const bool now = flag(arguments, "now") == true;
    if (auto refusal =
            executor.dispatch(perform_intent(pi::TriggerPad{true, now ? std::uint8_t{0} : std::uint8_t{255}, *id})))
      return ov_core::err(*refusal);
    // The performance ignores launches while a pad is edited or moves are
    // recorded over a playing movie.
    const auto& after = executor.model();
    if (!queued(after, *id) && after.state.session.selected_cue_id != *id)
      return ov_core::err(std::string(kNotLaunched));
    // Waiting is tested before live, so a pad that is already live and also queued is reported as
    // waiting for its boundary.
    if (queued(after, *id))
      return Outcome::text("Pad " + std::to_string(number) + " launches on the next " +
                           name_of(kLaunches, after.perform.launch) + " boundary.");
    return Outcome::text("Launched pad " + std::to_string(number) + ".");
  }

  if (action == "remove") {
    const auto id = pad(model, pad_argument);
    if (!id) return ov_core::err(std::string("pad is a pad number from 1, or a pad name."));
    // Pad numbers are positions in the list, so a number the client read before a removal may name
    // another pad afterwards.
    if (auto refusal = executor.dispatch(ov_model::intent::General{general::DeleteCue{*id}}))
      return ov_core::err(*refusal);
    return Outcome::text("Removed the pad.");
  }

  if (action == "clock") {
    // Each member is optional and handled on its own. An unknown source is skipped without an
    // error, and the reply then shows the source still in use.
    if (const auto source = position_of(kSources, lowercase(arguments, "source")))
      if (auto refusal = executor.dispatch(perform_intent(pi::SetClockSource{static_cast<pc::ClockSource>(*source)})))
        return ov_core::err(*refusal);
    if (const auto bpm = number_value(arguments, "bpm"))
      if (auto refusal = executor.dispatch(perform_intent(pi::SetManualTempo{*bpm}))) return ov_core::err(*refusal);
    if (flag(arguments, "restart_bar") == true)
      if (auto refusal = executor.dispatch(perform_intent(pi::RestartBar{}))) return ov_core::err(*refusal);
    const auto& perform = executor.model().perform;
    return Outcome::text("Clock: " + one_decimal(perform.bpm) + " BPM, following " +
                         name_of(kSources, perform.clock_source) + ".");
  }

  if (action == "settings") {
    // The settings go out one at a time in a fixed order, so a refusal leaves the later ones
    // unsent.
    auto send = [&](pc::Intent intent) { return executor.dispatch(perform_intent(std::move(intent))); };
    // These names are not lowercased, because the tables hold mixed case such as twoBars and
    // syncKick; "twobars" matches nothing and is skipped.
    if (const auto launch = position_of(kLaunches, string(arguments, "launch").value_or("")))
      if (auto refusal = send(pi::SetLaunch{static_cast<pc::Launch>(*launch)})) return ov_core::err(*refusal);
    if (const auto transition = position_of(kTransitions, string(arguments, "transition").value_or("")))
      if (auto refusal = send(pi::SetTransition{static_cast<pc::Transition>(*transition)}))
        return ov_core::err(*refusal);
    // A value that is not in the table, such as 3, is skipped and not rounded to a neighbour. The
    // closing text reports the launch, transition, advance and cycle, but not the glide.
    if (const auto glide = number_value(arguments, "glide_beats");
        glide && std::find(std::begin(kGlideBeats), std::end(kGlideBeats), *glide) != std::end(kGlideBeats))
      if (auto refusal = send(pi::SetGlideBeats{*glide})) return ov_core::err(*refusal);
    if (const auto advance = number_value(arguments, "advance_beats");
        advance && std::find(std::begin(kAdvanceBeats), std::end(kAdvanceBeats), *advance) != std::end(kAdvanceBeats))
      if (auto refusal = send(pi::SetAdvanceBeats{*advance})) return ov_core::err(*refusal);
    if (const auto order = position_of(kOrders, string(arguments, "order").value_or("")))
      if (auto refusal = send(pi::SetOrder{static_cast<pc::SequenceOrder>(*order)})) return ov_core::err(*refusal);
    // The array is the complete membership wanted, not an addition. With pads 1 and 2 in the
    // cycle, [2, 3] takes out 1, adds 3 and sends nothing for 2; an empty array takes out every
    // pad.
    if (const auto cycle = arguments.find("cycle"); cycle != arguments.end() && cycle->is_array()) {
      std::set<std::int64_t> listed;
      bool usable = true;
      for (const Json& element : *cycle) {
        const auto n = integer(element);
        // One element that is not an integer discards the whole array, so a malformed list is
        // never applied in part. Duplicates merge in the set, and numbers without a pad have no
        // effect.
        usable = usable && n.has_value();
        if (n) listed.insert(*n);
      }
      if (usable) {
        // Every pad whose membership changes, in session order.
        std::vector<std::pair<ov_model::session::Id, bool>> changes;
        // The changes are gathered as copied ids before anything is sent, because a dispatch may
        // alter the list this loop walks through.
        std::int64_t n = 0;
        for (const auto& cue : pads(executor.model())) {
          const bool wanted = listed.contains(++n);
          if (wanted != cue.cycles.value_or(false)) changes.emplace_back(cue.id, wanted);
        }
        for (const auto& [id, wanted] : changes)
          if (auto refusal = send(pi::SetSequenceMembership{wanted, id})) return ov_core::err(*refusal);
      }
    }
    const auto& after = executor.model();
    const auto in_cycle = std::count_if(pads(after).begin(), pads(after).end(),
                                        [](const auto& cue) { return cue.cycles.value_or(false); });
    return Outcome::text(std::string("Launch ") + name_of(kLaunches, after.perform.launch) + ", transition " +
                         name_of(kTransitions, after.perform.transition) + ", advance every " +
                         one_decimal(after.perform.advance_beats) + " beats (0 = manual), " + std::to_string(in_cycle) +
                         " pads in the cycle.");
  }

  return ov_core::err(std::string("action is list, add_look, add_snapshot, launch, remove, clock or settings."));
}

}  // namespace ov_mcp::controller
