// The render queue's jobs: checking a batch, following the sessions' events,
// one render at a time, and moving finished files into place.
#include "ov_model/model/render_queue.h"

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <set>
#include <variant>

#include "ov_fs/file_names.h"
#include "ov_fs/os_error.h"
#include "ov_model/model/file_name.h"
#include "ov_model/session/asset.h"
#include "overloaded.h"

namespace ov_model::render_queue {
namespace {

namespace fs = std::filesystem;
using ov_host::HostError;
using ov_host::HostErrorKind;

constexpr std::string_view kTooMany = "Queue up to 64 movies at a time.";
constexpr std::string_view kMovieExtensions[] = {"mov", "mp4",  "m4v",  "avi", "mpg",  "mts",
                                                 "3gp", "mkv",  "mpeg", "m2ts", "webm"};
constexpr int kPlacingAttempts = 1000;

HostError refusal(std::string text) { return {HostErrorKind::Unavailable, std::move(text)}; }

std::string shown(const fs::path& path) { return session::lossy_utf8(path.native()); }

// Follows symbolic links, so a link to a regular file passes. Only ASCII capitals are lowered
// before the lookup, so entries in the extension table must be lower case.
bool is_movie_file(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  std::string extension = path.extension().native();
  if (extension.empty()) return false;
  extension.erase(0, 1);
  std::ranges::transform(extension, extension.begin(), [](unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
  });
  return std::ranges::find(kMovieExtensions, extension) != std::end(kMovieExtensions);
}

// Looks at the link itself rather than its target, so a dangling symbolic link still counts as an
// occupied name.
bool path_taken(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// A file that is already gone is not an error here. Other failures are only logged, so they never
// change the job's state.
void remove_work_file(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
  if (ec) std::fprintf(stderr, "orvelune: remove unfinished render: %s\n", ov_fs::os_error_text(ec.value()).c_str());
}

// Moves without ever replacing a file; folders that cannot refuse a
// replacement get a hard link instead, which refuses on its own.
int rename_no_replace(const fs::path& from, const fs::path& to) {
  // Returns 0 or an errno value. The flag makes the check for an existing name and the move one
  // atomic step, which a separate exists test could not do.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // EINVAL comes from file systems without the flag and ENOSYS from kernels without the call; only
  // these lead to the link. Everything else, EEXIST included, goes back to the caller.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // The file briefly has both names, so the finished movie is reachable under its new one before
  // the old one goes.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

// Held in canonical form, so two spellings of one output path are seen as the same destination.
std::set<fs::path> unfinished_destinations(const std::vector<Job>& jobs) {
  std::set<fs::path> taken;
  for (const Job& job : jobs)
    if (job.unfinished()) taken.insert(render_queue::canonical(job.destination));
  return taken;
}

std::size_t unfinished_count(const std::vector<Job>& jobs) {
  return static_cast<std::size_t>(std::ranges::count_if(jobs, [](const Job& job) { return job.unfinished(); }));
}

}  // namespace

// Takes the whole batch or none of it. All pairs are checked first, then prepared into a separate
// list, and jobs is only touched at the end, so any refusal leaves the queue as it was.
HostResult<void> RenderQueue::enqueue(const std::vector<std::pair<fs::path, fs::path>>& pairs, ov_host::Host& host,
                                      const Bank& values, std::shared_ptr<ov_host::ExportEvaluate> evaluator,
                                      ov_host::ExportRequest request, const std::string& look,
                                      const std::string& treatment) {
  // Only unfinished jobs use up the limit; completed, failed and cancelled ones may stay in the
  // list. An empty batch gets the same refusal.
  if (pairs.empty() || unfinished_count(jobs) + pairs.size() > kMaxUnfinished)
    return ov_core::err(refusal(std::string(kTooMany)));
  std::set<fs::path> taken = unfinished_destinations(jobs);
  for (const auto& [source, destination] : pairs) {
    if (!is_movie_file(source)) return ov_core::err(refusal("Not a movie: " + model::file_name(source)));
    if (auto valid = host.validate_export_source(source); !valid)
      return ov_core::err(refusal(model::file_name(source) + ": " + valid.error().message));
    const fs::path target = render_queue::canonical(destination);
    const std::string new_path = "Choose a new output path: " + shown(destination);
    // The insert both tests and claims the target, so a pair clashes with unfinished jobs and with
    // earlier pairs of its own batch. It also refuses to render a movie onto itself.
    if (target == render_queue::canonical(source) || path_taken(destination) || !taken.insert(target).second)
      return ov_core::err(refusal(new_path));
    const fs::path folder = destination.parent_path();
    std::error_code ec;
    if (!fs::is_directory(folder.empty() ? fs::path(".") : folder, ec))
      return ov_core::err(refusal("Output folder does not exist: " + shown(folder)));
    // Refused now, in the export's words, rather than as a failed job later.
    const bool mpeg4 = request.codec == ov_host::ExportCodec::H264 || request.codec == ov_host::ExportCodec::Hevc;
    if (auto problem = ov_fs::movie_name_problem(destination, mpeg4)) return ov_core::err(refusal(*problem));
  }

  // Set whatever the caller passed. The job stores the changed request, so a retry runs under the
  // same two settings.
  request.overwrite_existing = false;
  request.background = true;
  // One immutable copy serves the whole batch. Later edits to the look don't reach queued jobs,
  // and a retry renders with these same values.
  const auto shared_values = std::make_shared<const Bank>(values);
  std::vector<Job> added;
  for (const auto& [source, destination] : pairs) {
    auto prepared = prepare(host, source, destination, *shared_values, evaluator, request);
    if (!prepared) return ov_core::err(prepared.error());
    Job job;
    job.source = source;
    job.destination = destination;
    job.look = look;
    job.treatment = treatment;
    job.work_path = std::move(prepared->temporary_path);
    job.request = request;
    job.values = shared_values;
    job.id = session::Id::fresh();
    job.session = std::move(prepared->session);
    job.events.emplace(std::move(prepared->events));
    job.evaluator = evaluator;
    added.push_back(std::move(job));
  }
  // Nothing below this can refuse, so the batch joins the queue in the order it was given.
  std::ranges::move(added, std::back_inserter(jobs));
  return {};
}

// One turn of the queue, meant to be called repeatedly: it takes in events, works out the reason
// to wait, then pauses or resumes the active job or starts the next one. A finished render can
// thus free its place within the same call.
HostResult<void> RenderQueue::update(std::uint32_t conditions) {
  if (jobs.empty()) {
    waiting.reset();
    return {};
  }
  for (Job& job : jobs) {
    if (!job.events) continue;
    for (ov_host::ExportEvent& event : job.events->drain()) {
      std::visit(model::Overloaded{
                     [&](ov_host::export_event::State& s) { job.progress = s.progress.progress; },
                     [](ov_host::export_event::Preview&) {},
                     [&](ov_host::export_event::Finished& f) { finish(job, f.error); },
                 },
                 event);
    }
  }
  const auto active = std::ranges::find_if(jobs, [](const Job& job) { return job.active(); });
  // With no work left, a reason from an earlier turn would be stale, so it is cleared.
  if (active == jobs.end() && unfinished_count(jobs) == 0) {
    waiting.reset();
    return {};
  }

  // Only one reason is shown, and the order sets which: the user's own pause hides the rest, and
  // heat appears only if nothing above it applies.
  if (paused) {
    waiting = "Paused";
  } else if (conditions & kAnotherExport) {
    waiting = "Waiting for the current export";
  } else if (conditions & kLiveOutput) {
    waiting = "Waiting for live output";
  } else if (conditions & kTooWarm) {
    waiting = "Waiting for the computer to cool";
  } else {
    waiting.reset();
  }

  if (active != jobs.end()) {
    // Sent on each turn, true or false, so a render resumes by itself once the last reason to wait
    // has gone.
    if (active->session)
      if (auto told = active->session->set_paused(waiting.has_value()); !told) return told;
    return {};
  }
  if (waiting) return {};
  // Jobs start in list order. This point is reached only with no active job and no reason to wait,
  // which keeps it to one render at a time.
  const auto next = std::ranges::find_if(jobs, [](const Job& job) { return job.state == JobState::Waiting; });
  if (next == jobs.end() || !next->session) return {};
  // A start that fails marks the job at once, so the next turn moves on to the following job
  // instead of trying this one again.
  if (auto started = next->session->start(); !started) {
    next->session.reset();
    next->state = JobState::Failed;
    next->message = started.error().message;
    return started;
  }
  next->state = JobState::Rendering;
  return {};
}

// Settles a job when its session reports the end. The session is released before the work file is
// moved or removed.
void RenderQueue::finish(Job& job, const std::optional<ov_host::HostError>& error) {
  job.session.reset();
  // Tested before the error, so a render that completes just after being cancelled is still
  // discarded rather than placed.
  if (job.state == JobState::Cancelled) {
    remove_work_file(job.work_path);
  } else if (!error) {
    place(job);
  } else {
    job.state = JobState::Failed;
    job.message = error->message;
    remove_work_file(job.work_path);
  }
}

// Moves the work file to its destination, or to a numbered name beside it if that is taken.
// Existing files are never replaced.
void RenderQueue::place(Job& job) {
  const std::string name = job.destination.filename().native();
  std::string stem = name;
  std::string extension;
  // Split at the last dot, so "take.final.mov" gives "take.final" and "mov", and the number later
  // goes in front of the extension.
  if (const auto dot = name.rfind('.'); name != ".." && dot != std::string::npos && dot != 0) {
    stem = name.substr(0, dot);
    extension = name.substr(dot + 1);
  }
  stem = session::lossy_utf8(stem);
  extension = session::lossy_utf8(extension);

  fs::path candidate = job.destination;
  int failure = 0;
  // The first attempt uses the requested path unchanged. For clip.mov the next ones are "clip
  // 2.mov", "clip 3.mov" and so on, up to the attempt limit.
  for (int attempt = 1; attempt <= kPlacingAttempts; ++attempt) {
    if (attempt > 1)
      candidate = job.destination.parent_path() / (stem + " " + std::to_string(attempt) + "." + extension);
    failure = rename_no_replace(job.work_path, candidate);
    // Only a taken name is worth another number. An error such as a full disk or a missing
    // permission ends the loop and is reported.
    if (failure != EEXIST) break;
  }
  if (failure != 0) {
    // The work file is kept because it holds a complete movie. While it sits at the work path,
    // retry refuses this job, so a second render can't be started over it.
    job.state = JobState::Failed;
    job.message = "Couldn't save as " + model::file_name(job.destination) + " (" + ov_fs::os_error_text(failure) +
                  "). The render was kept at " + shown(job.work_path) +
                  ". Move or rename it manually to recover the movie.";
    return;
  }
  job.state = JobState::Completed;
  job.progress = 1;
  // The job now points to where the movie really is, and the message tells the user why the name
  // differs.
  if (candidate != job.destination) {
    job.message = "Saved as " + model::file_name(candidate) + ": the name was taken.";
    job.destination = candidate;
  }
}

// Puts a failed job back in line with its original values and request. All that can refuse comes
// before the first write to the job, so a refused retry leaves it as it was.
HostResult<void> RenderQueue::retry(const session::Id& id, ov_host::Host& host) {
  if (unfinished_count(jobs) >= kMaxUnfinished) return ov_core::err(refusal(std::string(kTooMany)));
  const std::set<fs::path> taken = unfinished_destinations(jobs);
  const auto job = std::ranges::find_if(jobs, [&](const Job& j) {
    // A work file still on disk means the render itself succeeded and only the placing failed, so
    // the job is held back until the user has moved that file.
    return j.id == id && j.state == JobState::Failed && !j.session && !path_taken(j.work_path);
  });
  if (job == jobs.end()) return ov_core::err(refusal("That render can't be retried."));
  // Another job may have claimed the path since the failure. A file lying at the destination
  // doesn't block the retry, as place then picks a numbered name.
  if (taken.contains(render_queue::canonical(job->destination)))
    return ov_core::err(refusal("Choose a new output path: " + shown(job->destination)));
  if (auto valid = host.validate_export_source(job->source); !valid)
    return ov_core::err(refusal(model::file_name(job->source) + ": " + valid.error().message));
  auto prepared = prepare(host, job->source, job->destination, *job->values, job->evaluator, job->request);
  if (!prepared) return ov_core::err(prepared.error());
  // Preparing made a fresh temporary name, so the old work path must be replaced together with the
  // session and its events.
  job->work_path = std::move(prepared->temporary_path);
  job->session = std::move(prepared->session);
  job->events.emplace(std::move(prepared->events));
  job->state = JobState::Waiting;
  job->progress = 0;
  job->message.reset();
  return {};
}

// Without an id, cancels every unfinished job; jobs that have already ended are left alone.
HostResult<void> RenderQueue::cancel(const std::optional<session::Id>& id) {
  for (Job& job : jobs) {
    if (!job.unfinished() || (id && job.id != *id)) continue;
    if (job.state == JobState::Waiting) {
      // A waiting job was never started, so dropping its session is enough to end it.
      job.session.reset();
    } else if (job.session) {
      if (auto cancelled = job.session->cancel(); !cancelled) return cancelled;
    }
    // For a running job this is set before the session has stopped. The state is what makes finish
    // delete the work file when the final event arrives.
    job.state = JobState::Cancelled;
  }
  return {};
}

}  // namespace ov_model::render_queue
