// The export and render-queue tools.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ov_mcp/controller/readers.h"
#include "ov_mcp/controller/reports.h"
#include "ov_model/model/model.h"
#include "ov_model/model/render_queue.h"
#include "tools.h"

namespace ov_mcp::controller::tools {

namespace services = ov_model::intent::services;

namespace {

constexpr std::string_view kCodecs = "codec is prores, prores4444, h264 or hevc.";
// Inclusive upper bound, in seconds, for both loop options of a movie export. The refusal text in
// export_ spells the same range out in words, so the two have to change together.
constexpr double kLongestLoopOption = 2;

// The path to write, absolute as given (or from the home folder): a relative
// one would land wherever the program happened to start.
std::optional<std::filesystem::path> destination(const Json& arguments) {
  // Only the spelling is judged here, on a trimmed copy: "/a/b.mov", "~" and "~/b.mov" pass, while
  // "b.mov" and "~name/b.mov" give no path. Once the form is accepted, file_path reads the
  // argument again and builds the path itself.
  const auto given = string(arguments, "path");
  if (!given) return std::nullopt;
  const std::string text = trim(*given);
  if (!text.starts_with('/') && text != "~" && !text.starts_with("~/")) return std::nullopt;
  return file_path(arguments);
}

}  // namespace

// Takes one of two routes by what is loaded. A still or live picture is written with a reply
// channel, so the answer can say whether it was saved. A movie export is only started, and its
// progress is followed through get_status. State is checked before arguments, so a running export
// is reported even when the path is bad as well.
Answer export_(Executor& executor, const Json& arguments) {
  const auto& model = executor.model();
  // With no media open, a live input still gives something to export. Its kind stays None, which
  // isn't Movie, so it takes the still route below.
  if (model.media.kind == ov_host::MediaKind::None) {
    const auto live = model.host->live_state();
    if (!live) return ov_core::err(error_text(live.error()));
    if (!live->live) return ov_core::err(std::string("Nothing to export: open media first."));
  }
  if (model.services.export_running) return ov_core::err(std::string("An export is already running (see get_status)."));
  const auto path = destination(arguments);
  if (!path) return ov_core::err(std::string("Pass the absolute path to write."));
  // An absent flag is an empty optional, which doesn't equal true, so overwriting has to be asked
  // for explicitly.
  const bool overwrite = flag(arguments, "overwrite") == true;

  if (model.media.kind != ov_host::MediaKind::Movie) {
    // A still has one form; a codec given for it would be silently dropped.
    if (arguments.contains("codec")) return ov_core::err(std::string("codec is for movies: a still is written as a 16-bit PNG."));
    // The file written is the one named, as on the command line: a name
    // that can't hold a PNG is refused in the export's own words rather
    // than written beside it under another name.
    auto [sender, receiver] = ov_model::oneshot::channel<ov_core::Result<void, ov_host::HostError>>();
    // The sender moves into the intent and the receiver stays here. A refusal from the dispatch is
    // returned before the channel is looked at.
    if (auto refusal = executor.dispatch(ov_model::intent::ExportStill{path->string(), std::move(sender), overwrite}))
      return ov_core::err(*refusal);
    // The reply has three layers, tested from the outside in: no answer in the channel, an answer
    // that holds no result, and a result that holds the host's error. Each test has to pass before
    // the next dereference is allowed.
    const auto answer = look_at(receiver);
    if (!answer) return ov_core::err(std::string("Couldn't save."));
    if (!*answer) return ov_core::err(std::string(kCanceled));
    if (!**answer) return ov_core::err(error_text((**answer).error()));
    return Outcome::text("Saved " + filename(*path) + ".");
  }

  // Without a codec, the one the name can hold.
  auto codec = static_cast<std::uint32_t>(
      ov_model::render_queue::codec_for_name(*path, ov_host::ExportCodec::ProRes422HQ));
  // A codec given by the caller replaces the one derived from the file name. An unknown one is
  // refused instead of falling back to that derived choice.
  if (arguments.contains("codec")) {
    const auto chosen = ov_model::render_queue::codec(lowercase(arguments, "codec"));
    if (!chosen) return ov_core::err(std::string(kCodecs));
    codec = static_cast<std::uint32_t>(*chosen);
  }
  const double loop_blend = number(arguments, "loop_blend_seconds").value_or(0);
  const double warmup = number(arguments, "feedback_warmup_seconds").value_or(0);
  // The finite test turns away NaN and infinity. Zero is in range, so an option that was left out,
  // read as 0, passes.
  auto within = [](double x) { return std::isfinite(x) && x >= 0 && x <= kLongestLoopOption; };
  if (!within(loop_blend) || !within(warmup))
    return ov_core::err(std::string("Loop options must be between 0 and 2 seconds."));
  if (auto refusal =
          executor.dispatch(service(services::StartExport{path->string(), loop_blend, warmup, codec, overwrite})))
    return ov_core::err(*refusal);
  return Outcome::text("Exporting the movie to " + path->string() + ". Check get_status for export_progress.");
}

// All or nothing: the shape of the list, then the paths, then the codec are checked before one
// intent carries every pair, so a bad last job keeps the first from being queued. Unlike export_,
// a path here must begin with a slash; "~/a.mov" is refused.
Answer enqueue_renders(Executor& executor, const Json& arguments) {
  const auto jobs = arguments.find("jobs");
  // Evaluated left to right, so a missing member is never dereferenced. An empty list counts as
  // malformed.
  bool well_formed = jobs != arguments.end() && jobs->is_array() && !jobs->empty();
  if (well_formed)
    for (const Json& job : *jobs) {
      // Once false this stays false, which keeps items() from being called on a job that isn't an
      // object. Every member must be a string, so an extra numeric one makes the whole call fail.
      well_formed = well_formed && job.is_object();
      if (well_formed)
        for (const auto& [key, value] : job.items()) well_formed = well_formed && value.is_string();
    }
  if (!well_formed) return ov_core::err(std::string("Pass jobs with absolute source and destination paths."));

  std::vector<std::pair<std::string, std::string>> pairs;
  for (const Json& job : *jobs) {
    // A missing path becomes the empty string, which then fails the slash test below.
    const std::string source = string(job, "source").value_or("");
    const std::string destination = string(job, "destination").value_or("");
    if (!source.starts_with('/') || !destination.starts_with('/'))
      return ov_core::err(std::string("Every job needs absolute source and destination paths."));
    pairs.emplace_back(source, destination);
  }
  const auto codec = ov_model::render_queue::codec(string(arguments, "codec").value_or("prores"));
  if (!codec) return ov_core::err(std::string(kCodecs));
  if (auto refusal =
          executor.dispatch(service(services::EnqueueRenders{std::move(pairs), static_cast<std::uint32_t>(*codec)})))
    return ov_core::err(*refusal);
  return Outcome::json(queue_status(executor.model()));
}

Answer get_render_queue(Executor& executor, const Json&) { return Outcome::json(queue_status(executor.model())); }

Answer control_render_queue(Executor& executor, const Json& arguments) {
  const std::string action = string(arguments, "action").value_or("");
  // Each accepted action fills this and any other action returns, so it holds a value when it is
  // dereferenced at the dispatch.
  std::optional<ov_model::Intent> intent;
  if (action == "pause" || action == "resume") {
    intent.emplace(service(services::SetQueuePaused{action == "pause"}));
  } else if (action == "cancel") {
    // Stays empty when no id is given, and the cancel intent is then sent without naming a job.
    std::optional<ov_model::session::Id> job;
    if (const auto id = string(arguments, "id")) {
      const auto parsed = ov_model::session::Id::parse(*id);
      const auto& listed = executor.model().services.render_queue.jobs;
      // The parse is tested first because the search dereferences its result. A well-formed id
      // that isn't in the queue gets the same answer as an unreadable one.
      if (!parsed || std::none_of(listed.begin(), listed.end(), [&](const auto& j) { return j.id == *parsed; }))
        return ov_core::err(std::string("Unknown job id."));
      job = *parsed;
    }
    intent.emplace(service(services::CancelRenders{job}));
  } else if (action == "clear_finished") {
    intent.emplace(service(services::ClearFinishedRenders{}));
  } else {
    return ov_core::err(std::string("action is pause, resume, cancel or clear_finished."));
  }
  if (auto refusal = executor.dispatch(std::move(*intent))) return ov_core::err(*refusal);
  // Read after the dispatch, so the answer shows the queue as the action left it.
  return Outcome::json(queue_status(executor.model()));
}

}  // namespace ov_mcp::controller::tools
