// The media, live source and playback tools.
#include <sys/stat.h>

#include <cmath>

#include "ov_mcp/controller/readers.h"
#include "ov_model/model/model.h"
#include "tools.h"

namespace ov_mcp::controller::tools {

using ov_canonical_json::Array;
using ov_canonical_json::Object;
namespace services = ov_model::intent::services;

namespace {

// True when stat succeeds. It follows symbolic links, so a dangling link counts as no file,
// whereas a folder counts as present. A path that can't be reached for lack of permission reads as
// missing too.
bool has_metadata(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

// Opens the file through an intent that carries the sending end of a reply channel, then turns
// what came back into text. The result type also carries the media's details, but only success or
// failure is used here.
Answer open_media(Executor& executor, const Json& arguments) {
  const auto path = file_path(arguments);
  if (!path) return ov_core::err(std::string("Pass the absolute path of an image or movie."));
  // Checked before the dispatch so that a mistyped path is answered with the path itself and the
  // model is left alone.
  if (!has_metadata(*path)) return ov_core::err("No file at " + path->string() + ".");
  auto [sender, receiver] = ov_model::oneshot::channel<ov_core::Result<ov_host::MediaInfo, ov_host::HostError>>();
  if (auto refusal = executor.dispatch(ov_model::intent::OpenMedia{path->string(), std::move(sender)}))
    return ov_core::err(*refusal);
  // The outer test asks whether a reply is there, the second whether it holds a result, the third
  // whether that result is an error. A reply that isn't there when this looks is reported as not
  // opened.
  const auto answer = look_at(receiver);
  if (!answer) return ov_core::err(std::string(kNotOpened));
  if (!*answer) return ov_core::err(std::string(kCanceled));
  if (!**answer) return ov_core::err(error_text((**answer).error()));
  return Outcome::text("Opened " + filename(*path) + ".");
}

Answer list_live_sources(Executor& executor, const Json&) {
  const auto& model = executor.model();
  const auto sources = listed_live_sources(model);
  if (!sources) return ov_core::err(sources.error());
  Array listed;
  for (const auto& [source, name] : *sources)
    listed.push_back(Object{{"name", name}, {"detail", source.detail}, {"kind", agent_kind_name(source.kind)}});
  // The note is always present: it is empty when screen sources are included, so a caller can read
  // it without testing for the member.
  return Outcome::json(
      Object{{"sources", std::move(listed)},
             {"note", model.live.include_screen_sources
                          ? ""
                          : "Screens and windows aren't listed until Orvelune has Screen Recording permission."}});
}

Answer start_live_source(Executor& executor, const Json& arguments) {
  auto found = find_live(executor.model(), string(arguments, "name").value_or(""));
  if (!found) return ov_core::err(found.error());
  // Copied out for the answer before the source is moved into the intent.
  const std::string name = found->name;
  // The false marks the main input; set_source_b sends the same intent with true to put the source
  // in B.
  if (auto refusal = executor.dispatch(ov_model::intent::Services{services::StartLive{std::move(found->source), false}}))
    return ov_core::err(*refusal);
  return Outcome::text("Live: " + name + ".");
}

Answer stop_live_source(Executor& executor, const Json&) {
  // Whether a live input is running isn't checked here, so stopping twice gives the same answer
  // unless the dispatch refuses.
  if (auto refusal = executor.dispatch(ov_model::intent::Services{services::StopLive{false}}))
    return ov_core::err(*refusal);
  return Outcome::text("Live input stopped.");
}

// The arguments have a fixed precedence: clear set to true wins over path, and path over
// live_source. With clear set to false the other two are still considered. After a file or live
// source has been sent, the answer is built from what the model and host report.
Answer set_source_b(Executor& executor, const Json& arguments) {
  if (flag(arguments, "clear") == true) {
    if (auto refusal =
            executor.dispatch(ov_model::intent::Inspector{ov_model::intent::inspector::SetSourceB{std::nullopt}}))
      return ov_core::err(*refusal);
    return Outcome::text("Source B cleared.");
  }
  if (const auto path = file_path(arguments)) {
    if (!has_metadata(*path)) return ov_core::err("No file at " + path->string() + ".");
    if (auto refusal =
            executor.dispatch(ov_model::intent::Inspector{ov_model::intent::inspector::SetSourceB{path->string()}}))
      return ov_core::err(*refusal);
  } else if (const auto live = string(arguments, "live_source")) {
    auto found = find_live(executor.model(), *live);
    if (!found) return ov_core::err(found.error());
    if (auto refusal = executor.dispatch(ov_model::intent::Services{services::StartLive{std::move(found->source), true}}))
      return ov_core::err(*refusal);
  } else {
    return ov_core::err(std::string("Pass path (a file), live_source (a name from list_live_sources) or clear: true."));
  }

  // An accepted dispatch doesn't prove that the source was loaded, so its name is looked up again,
  // first as a file in the model's state and then as a live source from the host. If neither has
  // one, the model's current problem text becomes the error.
  const auto& model = executor.model();
  std::optional<std::string> name;
  if (model.state.source_b_path) {
    name = filename(*model.state.source_b_path);
  } else if (const auto live = model.host->live_state(); live && live->source_b) {
    name = live->source_b->name;
  }
  if (name)
    return Outcome::text("Source B: " + *name +
                         ". It shows where the keyer cuts when keyFill is \"Source B\", or cuts the picture when "
                         "keyMode is \"Source B\".");
  return ov_core::err(model.status.problem.value_or("Couldn't load Source B."));
}

Answer playback(Executor& executor, const Json& arguments) {
  // Position, length and frame rate exist only with a movie loaded, so every action is refused
  // without them, before its name is even read.
  const auto& transport = executor.model().transport;
  if (!transport) return ov_core::err(std::string("No movie is loaded."));
  const std::string action = lowercase(arguments, "action");
  std::optional<ov_model::Intent> intent;
  if (action == "play") {
    intent.emplace(ov_model::intent::Play{});
  } else if (action == "pause") {
    intent.emplace(ov_model::intent::Pause{});
  } else if (action == "seek") {
    const auto seconds = number(arguments, "seconds");
    if (!seconds) return ov_core::err(std::string("seek needs seconds."));
    intent.emplace(ov_model::intent::Seek{*seconds});
  } else if (action == "step") {
    const auto frames = number(arguments, "frames");
    // One frame forward when no count is given; a negative count steps back. Saturating keeps a
    // huge number within the integer's range.
    const std::int64_t n = frames ? saturating_int64(*frames) : 1;
    // A rate below 1 is raised to 1, so one frame is at most one second and the division never
    // meets zero. NaN needs its own test because std::max would return it when it comes first.
    const double rate = std::isnan(transport->frame_rate) ? 1 : std::max(transport->frame_rate, 1.0);
    // A step is a seek relative to the current time: at 24 frames per second, -3 frames from 2
    // seconds gives 2 - 3/24 = 1.875.
    intent.emplace(ov_model::intent::Seek{transport->time + static_cast<double>(n) / rate});
  } else {
    return ov_core::err(std::string("action is play, pause, seek or step."));
  }
  if (auto refusal = executor.dispatch(std::move(*intent))) return ov_core::err(*refusal);
  // Looked up and tested again, because the dispatch may have changed the transport.
  const auto& after = executor.model().transport;
  if (!after) return ov_core::err(std::string("No movie is loaded."));
  return Outcome::json(
      Object{{"playing", after->playing}, {"seconds", tidy(after->time)}, {"duration", tidy(after->duration)}});
}

}  // namespace ov_mcp::controller::tools
