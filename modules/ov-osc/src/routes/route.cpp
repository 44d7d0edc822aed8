/*
 * Routes one message to at most one command. The message is parsed into a reading, then a
 * short-lived router picks a branch by its first word and checks the value, text or press that the
 * branch needs. An empty result means that the message asks for nothing here, while a notice is a
 * command that tells the user why a look was not launched. The model is only read. A second entry
 * point gives messages that set the same parameter or macro a common key.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "ascii.h"
#include "ov_model/model/looks.h"
#include "ov_model/model/model.h"
#include "ov_model/model/parameter_scale.h"
#include "ov_osc/routes.h"
#include "ov_osc/saved_look_control.h"
#include "route_intents.h"

namespace ov_osc::routes {
namespace {

using ov_model::ParamDesc;
using ov_model::ParamId;
using ov_model::ParamKind;
using ov_model::session::Cue;
using ov_model::session::Id;
namespace pc = ov_model::perform_controller;

// The position of a word in a list of words; none for any other text.
template <std::size_t N>
std::optional<std::size_t> word_index(std::string_view word, const std::array<std::string_view, N>& words) {
  const auto found = std::find(words.begin(), words.end(), word);
  if (found == words.end()) return std::nullopt;
  return static_cast<std::size_t>(found - words.begin());
}

std::string without_spaces(std::string text) {
  std::erase(text, ' ');
  return text;
}

const std::vector<Cue>& session_looks(const Model& model) {
  // The function returns a reference, so the empty list has to outlive the call when the session
  // has no cues.
  static const std::vector<Cue> none;
  return model.state.session.cues ? *model.state.session.cues : none;
}

Command dispatch(ov_model::Intent intent) { return command::Dispatch{std::move(intent)}; }

class Router {
 public:
  // Both arguments are kept as references and must outlive the router.
  Router(const Reading& reading, const Model& model) : r_(reading), model_(model) {}

  std::optional<Command> route() {
    const std::string& word = r_.word;
    if (word == "param" || word == "norm") return parameter(word == "norm");
    if (word == "macro") return macro();
    // The look amount is passed on as received, without the clamping that the "param" branch
    // applies.
    if (word == "amount") {
      if (!r_.value) return std::nullopt;
      return dispatch(ov_model::intent::SetBaseParameter{ParamId::lookAmount, *r_.value, kSource});
    }
    if (word == "look") return look();
    if (word == "undo" || word == "redo") {
      if (!r_.press) return std::nullopt;
      return word == "undo" ? dispatch(ov_model::intent::Undo{}) : dispatch(ov_model::intent::Redo{});
    }
    // Press and release both matter for a hold, so zero is dispatched as false here instead of
    // being ignored. The record and output branches below treat it the same way.
    if (word == "glitch") return dispatch(general(ov_model::intent::general::SetGlitchHold{r_.press}));
    if (word == "record") return command::Record{r_.press};
    if (word == "output") {
      static constexpr std::array<std::string_view, 4> kOutputs = {"syphon", "display", "ndi", "camera"};
      // The list only tests membership, so its order is free, unlike the lists whose positions are
      // cast to enums.
      if (!word_index(r_.rest_lower, kOutputs)) return std::nullopt;
      return command::Output{r_.rest_lower, r_.press};
    }
    if (word == "trigger") return trigger();
    if (word == "launch") {
      static constexpr std::array<std::string_view, 5> kLaunch = {"now", "beat", "bar", "2bars", "4bars"};
      const auto launch = text_word(kLaunch, true);
      if (!launch) return std::nullopt;
      // The position in the list becomes the enum value, so the words must stay in the order of
      // pc::Launch: "bar" is cast from 2. Since spaces are dropped, "2 Bars" is found as "2bars".
      return dispatch(perform(pc::intent::SetLaunch{static_cast<pc::Launch>(*launch)}));
    }
    if (word == "transition") {
      static constexpr std::array<std::string_view, 4> kTransitions = {"cut", "glide", "synckick", "glitch"};
      const auto transition = text_word(kTransitions, true);
      if (!transition) return std::nullopt;
      // The same dependence on order holds between kTransitions and pc::Transition.
      return dispatch(perform(pc::intent::SetTransition{static_cast<pc::Transition>(*transition)}));
    }
    if (word == "clock") return clock();
    if (word == "pad") return pad();
    if (word == "perform") return perform_word();
    return std::nullopt;
  }

 private:
  static inline const std::string kSource = "osc";

  // The first argument's text, lower case (and without spaces when asked),
  // as a position in `words`.
  template <std::size_t N>
  std::optional<std::size_t> text_word(const std::array<std::string_view, N>& words, bool drop_spaces = false) const {
    // Only a text argument can name a word; a number is not taken as a position.
    if (!r_.text) return std::nullopt;
    const std::string text = ascii::lower(*r_.text);
    return word_index(drop_spaces ? without_spaces(text) : text, words);
  }

  std::optional<Command> parameter(bool normalised) const {
    // The key is looked up with the case it was sent in, because the rest is not lowered here.
    const auto id = ParamId::from_key(r_.rest);
    if (!id) return std::nullopt;
    const ParamDesc& desc = model_.core->descriptor(*id);
    // A trigger parameter has no value to set: any press fires it and a release is ignored.
    if (desc.kind == ParamKind::TriggerTime) {
      if (!r_.press) return std::nullopt;
      return dispatch(general(ov_model::intent::general::Fire{*id}));
    }
    std::optional<double> value;
    // A choice can be given by option name, and the option's position becomes the value. Text that
    // matches no option falls through to the number, so "2" can still select position 2, while an
    // unknown word has no number and is rejected.
    if (r_.text && desc.kind == ParamKind::Choice) {
      const auto option = std::find_if(desc.options.begin(), desc.options.end(),
                                       [&](const std::string& o) { return ascii::equal_ignoring_case(o, *r_.text); });
      if (option != desc.options.end()) value = static_cast<double>(option - desc.options.begin());
    }
    if (!value) {
      if (!r_.value) return std::nullopt;
      double v = *r_.value;
      // Only numbers are denormalised; a choice found by name is already a position.
      if (normalised) v = ov_model::parameter_scale::denormalized({desc.key, desc.minimum, desc.maximum}, v);
      // Rounding comes after denormalising, so a choice of 1.6 becomes 2. A toggle turns on from
      // 0.5 upwards.
      if (desc.kind == ParamKind::Choice) v = std::round(v);
      else if (desc.kind == ParamKind::Toggle) v = v >= 0.5 ? 1 : 0;
      value = v;
    }
    // Raised to the minimum first, so that a maximum below it wins.
    const double clamped = std::min(std::max(*value, desc.minimum), desc.maximum);
    return dispatch(ov_model::intent::SetBaseParameter{*id, clamped, kSource});
  }

  // The macro is addressed by its position among the shape macros, counted from zero. value_key
  // counts in the same way and has to stay in step.
  std::optional<Command> macro() const {
    std::uint32_t position = 0;
    for (const auto& desc : model_.core->schema().shape_macros()) {
      if (ascii::equal_ignoring_case(desc.key, r_.rest)) {
        if (!r_.value) return std::nullopt;
        return dispatch(ov_model::intent::SetMacro{position, *r_.value, kSource});
      }
      ++position;
    }
    return std::nullopt;
  }

  std::optional<Command> look() const {
    const std::string& rest = r_.rest_lower;
    // Steps need a press, so the zero sent when a button is released does not move a second time.
    if (rest == "next" || rest == "prev" || rest == "previous") {
      if (!r_.press) return std::nullopt;
      return dispatch(general(ov_model::intent::general::StepLook{rest == "next" ? 1 : -1}));
    }
    // Text is handled before numbers and does not fall back to them, so the text "3" is looked up
    // as a name, not as the third look.
    if (r_.text) {
      const auto found = ov_model::looks::index_named(model_.looks, *r_.text);
      if (!found) return std::nullopt;
      return dispatch(ov_model::intent::ChooseLook{model_.looks[*found].name});
    }
    if (!r_.value) return std::nullopt;
    // Positions count from 1 and are rounded before the range check: 0.6 selects the first look,
    // 0.4 is rejected. The check also keeps the index below within the list, and an empty list
    // rejects every number.
    const double position = std::round(*r_.value);
    if (position < 1 || position > static_cast<double>(model_.looks.size())) return std::nullopt;
    return dispatch(ov_model::intent::ChooseLook{model_.looks[static_cast<std::size_t>(position) - 1].name});
  }

  std::optional<Command> trigger() const {
    if (!r_.press) return std::nullopt;
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kWords = {
        {{"degauss", "degaussAt"}, {"synckick", "syncKickAt"}, {"poweroff", "powerOffAt"}}};
    // Three short words stand for longer keys, so "trigger/degauss" fires "degaussAt". Anything
    // else is tried as a key in its original case.
    std::string_view key = r_.rest;
    for (const auto& [word, word_key] : kWords)
      if (r_.rest_lower == word) key = word_key;
    const auto id = ParamId::from_key(key);
    // The kind is checked so that this address cannot fire a parameter that holds an ordinary
    // value.
    if (!id || model_.core->descriptor(*id).kind != ParamKind::TriggerTime) return std::nullopt;
    return dispatch(general(ov_model::intent::general::Fire{*id}));
  }

  std::optional<Command> clock() const {
    const std::string& rest = r_.rest_lower;
    if (rest == "bpm") {
      if (!r_.value) return std::nullopt;
      return dispatch(perform(pc::intent::SetOscTempo{*r_.value}));
    }
    if (rest == "tap") {
      if (!r_.press) return std::nullopt;
      return dispatch(perform(pc::intent::TapTempo{}));
    }
    // The beat goes out even without a number; the intent then carries an empty value. A zero is
    // passed on too, as no press is required.
    if (rest == "beat") return dispatch(perform(pc::intent::OscBeat{r_.value}));
    if (rest == "source") {
      static constexpr std::array<std::string_view, 4> kSources = {"audio", "manual", "midi", "osc"};
      // Spaces are kept in this text, and the order of the words must match pc::ClockSource.
      const auto source = text_word(kSources);
      if (!source) return std::nullopt;
      return dispatch(perform(pc::intent::SetClockSource{static_cast<pc::ClockSource>(*source)}));
    }
    if (rest == "restart") {
      if (!r_.press) return std::nullopt;
      return dispatch(perform(pc::intent::RestartBar{}));
    }
    return std::nullopt;
  }

  std::optional<Command> pad() const {
    if (!r_.press) return std::nullopt;
    const std::string& rest = r_.rest_lower;
    if (rest == "next") return command::Action{"next"};
    if (rest == "prev" || rest == "previous") return command::Action{"previous"};
    if (rest.starts_with("cue/") || rest.starts_with("now/")) {
      // Both prefixes are four characters long, so the identifier starts at offset 4 in either
      // case.
      auto id = Id::parse(std::string_view(r_.rest).substr(4));
      if (!id) return std::nullopt;
      return session_look(*id, rest.starts_with("now/"));
    }
    // What remains is the bare pad address, with or without "now"; the argument says which look is
    // meant.
    if (!rest.empty() && rest != "now") return std::nullopt;
    const bool now = rest == "now";

    const std::vector<Cue>& cues = session_looks(model_);
    if (r_.text) {
      // An identifier is tried before names, so text that parses as one never reaches the name
      // search.
      if (auto id = Id::parse(*r_.text)) return session_look(*id, now);
      const Cue* chosen = nullptr;
      std::size_t matches = 0;
      // The counter moves only when a name matches, so the first match is kept while later ones
      // are still counted. Two looks named "Intro" give 2, and the notice below is returned
      // instead of picking one.
      for (const Cue& cue : cues)
        if (ascii::equal_ignoring_case(cue.name, *r_.text) && matches++ == 0) chosen = &cue;
      if (matches == 0) return command::Notice{"No session look named " + *r_.text};
      if (matches > 1)
        return command::Notice{"Several session looks named " + *r_.text +
                               " \u00b7 rename one or use its stable look identifier"};
      return launch(chosen->id, now);
    }
    // The range is tested before rounding, unlike in look(): with three cues, 2.4 selects the
    // second, while 0.6 and 3.2 are rejected.
    if (!r_.value || *r_.value < 1 || *r_.value > static_cast<double>(cues.size())) return std::nullopt;
    const auto position = static_cast<std::size_t>(std::round(*r_.value));
    if (position < 1 || position > cues.size()) return std::nullopt;
    return launch(cues[position - 1].id, now);
  }

  // A well-formed identifier that this session lacks gives a notice rather than silence, so the
  // user learns why nothing launched.
  std::optional<Command> session_look(const Id& id, bool now) const {
    if (!model_.find_cue(id))
      return command::Notice{"Saved look " + saved_look_control::identifier(id) + " is unavailable in this session"};
    return launch(id, now);
  }

  static Command launch(const Id& id, bool now) {
    // "now" uses a separate intent; the ordinary launch leaves the timing to the session's
    // setting.
    if (now) return dispatch(perform(pc::intent::FirePad{id}));
    return dispatch(perform(pc::intent::TriggerPad{false, kSessionLaunch, id}));
  }

  std::optional<Command> perform_word() const {
    const std::string& rest = r_.rest_lower;
    // These three take a number, and zero is a valid one, so the value is checked rather than the
    // press.
    if (rest == "gap" || rest == "glide" || rest == "sensitivity") {
      if (!r_.value) return std::nullopt;
      if (rest == "gap") return dispatch(perform(pc::intent::SetHitGap{*r_.value}));
      if (rest == "glide") return dispatch(perform(pc::intent::SetGlideBeats{*r_.value}));
      return dispatch(perform(pc::intent::SetHitSensitivity{*r_.value}));
    }
    static constexpr std::array<std::string_view, 5> kActions = {"hold", "next", "previous", "resume", "record"};
    if (word_index(rest, kActions)) {
      if (!r_.press) return std::nullopt;
      return command::Action{rest};
    }
    if (rest == "recordmoves") {
      if (!r_.press) return std::nullopt;
      // Addresses are compared in lower case, but the action's name has a capital, so it is
      // spelled out instead of passing the rest on.
      return command::Action{"recordMoves"};
    }
    if (rest == "return") {
      if (!r_.press) return std::nullopt;
      return command::Return{};
    }
    if (rest == "driver") {
      static constexpr std::array<std::string_view, 3> kDrivers = {"hand", "hits", "beats"};
      const auto driver = text_word(kDrivers);
      if (!driver) return std::nullopt;
      return dispatch(perform(pc::intent::SetDriver{static_cast<pc::AdvanceDriver>(*driver)}));
    }
    if (rest == "program") {
      if (!r_.text) return std::nullopt;
      const std::string program = ascii::lower(*r_.text);
      if (program == "live") return dispatch(perform(pc::intent::ActivateProgram{false}));
      // Both words lead to the same intent, and other program names fall through to the empty
      // result.
      if (program == "timeline" || program == "arrange") return dispatch(perform(pc::intent::PlaySet{}));
    }
    return std::nullopt;
  }

  const Reading& r_;
  const Model& model_;
};

}  // namespace

std::optional<Command> route(const Message& message, const Model& model) {
  const auto reading = Reading::of(message);
  if (!reading) return std::nullopt;
  // The reading lives in this frame and the router is gone by the end of the statement, so its
  // references stay valid.
  return Router(*reading, model).route();
}

}  // namespace ov_osc::routes

namespace ov_osc::routes {

// Names the value that a message would set, judged by the address alone and not by its argument.
// "amount", and "param" or "norm" with the look amount's key, all share one key. Triggers, and
// words that set no parameter or macro, have none.
std::optional<std::string> value_key(const Message& message, const Model& model) {
  const auto reading = Reading::of(message);
  if (!reading) return std::nullopt;
  const std::string& word = reading->word;
  if (word == "amount") return "param/" + std::string(ParamId::lookAmount.key());
  if (word == "param" || word == "norm") {
    const auto id = ParamId::from_key(reading->rest);
    if (!id || model.core->descriptor(*id).kind == ParamKind::TriggerTime) return std::nullopt;
    return "param/" + std::string(id->key());
  }
  if (word == "macro") {
    std::size_t position = 0;
    for (const auto& desc : model.core->schema().shape_macros()) {
      if (ascii::equal_ignoring_case(desc.key, reading->rest)) return "macro/" + std::to_string(position);
      ++position;
    }
  }
  return std::nullopt;
}

}  // namespace ov_osc::routes
