// The recovery copy of the working session: when one is due, collecting the
// writer's reports, writing one at once, and removing it. An earlier run's
// copy waits aside for the user and is never touched here.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "ov_model/model/model.h"
#include "ov_model/model/session_files.h"
#include "ov_model/recovery_writer/earlier_runs.h"
#include "session_state.h"

namespace ov_model::model {
namespace {

constexpr double kRecoveryInterval = 30;  // seconds: a copy at least this often while changes keep coming

// Only when moving the earlier run's copy aside failed does it still sit
// where the current work's copy goes.
bool earlier_copy_in_place(const Model& m) {
  return m.state.recovery_pending && !recovery_writer::waiting_recovery(m.state.paths.recovery);
}

// A copy of the work is owed; whether it can be written is another matter.
bool copy_owed(const Model& m) {
  return !m.state.paths.recovery.empty() && m.launch_finished && !m.state.autosave_suspended && m.state.session_dirty;
}

// The problem text shows every failed copy and the standing problem stays
// until a copy is written again; standard error hears of the first of a run
// of failures, so a log shows when autosave stopped.
void autosave_failed(Model& m, const session::Problem& problem) {
  const std::string text = recovery_writer::autosave_problem_text(problem);
  m.status.problem = text;
  const bool first = !m.state.autosave_problem;
  if (m.state.autosave_problem != text) m.state.pending_changes |= changes::SESSION;
  m.state.autosave_problem = text;
  if (first) std::fprintf(stderr, "orvelune: recovery: %s\n", text.c_str());
}

// Whether a copy may go to the recovery path now; says why not when it is owed.
bool may_write_recovery(Model& m) {
  if (!copy_owed(m)) return false;
  if (!earlier_copy_in_place(m)) return true;
  autosave_failed(m, session::Problem::io("the earlier run's copy could not be moved out of its way"));
  return false;
}

}  // namespace

void autosave_succeeded(Model& m) {
  if (!m.state.autosave_problem) return;
  if (m.status.problem == m.state.autosave_problem) m.status.problem.reset();
  m.state.autosave_problem.reset();
  m.state.pending_changes |= changes::SESSION;
}

void cancel_recovery_writes(Model& m) {
  m.state.autosave_at.reset();
  ++m.state.change_serial;
  m.state.recovery->cancel_pending();
  if (auto idle = m.state.recovery->wait_until_idle(); !idle) autosave_failed(m, idle.error());
  m.state.recovery_in_flight.reset();
}

void end_pass(Model& m) {
  if (m.recording_pass) m.apply(intent::EndRecordedPass{*m.recording_pass, m.clock->now()});
}

void tick_s1(Model& m) {
  const double now = m.clock->now();

  bool released = false;
  for (auto it = m.state.trigger_releases.begin(); it != m.state.trigger_releases.end();) {
    if (it->second > now) {
      ++it;
      continue;
    }
    m.base_values[index(it->first)] = -1.0;
    it = m.state.trigger_releases.erase(it);
    released = true;
  }
  if (released) {
    // A trigger running out is no edit either.
    const bool was = std::exchange(m.state.program_moves_by_itself, true);
    m.apply_macros();
    m.state.program_moves_by_itself = was;
  }

  for (recovery_writer::Completion& done : m.state.recovery->take_completions()) {
    const auto& in_flight = m.state.recovery_in_flight;
    if (!in_flight || in_flight->first != done.id) continue;
    // A failure matters even when changes came since: the next copy goes the same way.
    if (!done.result) {
      autosave_failed(m, done.result.error());
      continue;
    }
    autosave_succeeded(m);
    if (in_flight->second == m.state.change_serial && !*done.result) {
      m.state.session_dirty = false;
      m.state.pending_changes |= changes::SESSION;
    }
  }

  if (now >= m.state.recovery_due_at) {
    m.state.recovery_due_at = now + kRecoveryInterval;
  } else if (!m.state.autosave_at || now < *m.state.autosave_at) {
    return;
  }
  m.state.autosave_at.reset();
  if (!may_write_recovery(m)) return;
  const std::uint64_t id =
      m.state.recovery->submit(session_snapshot(m, std::nullopt), m.state.paths.recovery, m.state.saved_session_data);
  m.state.recovery_in_flight = std::pair(id, m.state.change_serial);
}

void flush_recovery(Model& m) {
  cancel_recovery_writes(m);
  if (!may_write_recovery(m)) return;
  auto bytes = session_snapshot(m, std::nullopt).data(m.catalog);
  const auto written = bytes ? recovery_writer::write_recovery(m.state.paths.recovery, *bytes, m.state.saved_session_data)
                             : recovery_writer::WriteOutcome(ov_core::err(bytes.error()));
  if (!written) return autosave_failed(m, written.error());
  autosave_succeeded(m);
  if (!*written) {
    // Only a copy equal to the saved file makes the work clean.
    m.state.session_dirty = false;
    m.state.pending_changes |= changes::SESSION;
  }
}

void discard_recovery(Model& m, bool user_decided) {
  cancel_recovery_writes(m);
  const std::filesystem::path& current = m.state.paths.recovery;
  if (current.empty()) return;
  // The user's decision is about the earlier run's copy when one waits;
  // otherwise only the current work's own copy goes.
  std::filesystem::path target = current;
  bool keep = false;
  if (m.state.recovery_pending) {
    const auto waiting = recovery_writer::waiting_recovery(current);
    if (user_decided && waiting) {
      target = *waiting;
    } else if (!user_decided && !waiting) {
      keep = true;  // the earlier copy is where the current one goes
    }
  }
  if (!keep && ::unlink(target.c_str()) != 0 && errno != ENOENT) {
    m.status.problem = std::string("Couldn't discard recovery: ") + std::strerror(errno);
    return;
  }
  if (user_decided) m.state.recovery_pending = false;
  m.state.pending_changes |= changes::SESSION;
}

void discard_unsaved_work(Model& m) {
  // Suspended first: the flush of the quit that follows owes no copy.
  m.state.autosave_suspended = true;
  discard_recovery(m, false);
}

void settle_recovered(Model& m, const std::filesystem::path& opened) {
  if (m.state.paths.recovery.empty() || opened == m.state.paths.recovery) return;
  flush_recovery(m);
  std::error_code ec;
  if (std::filesystem::exists(m.state.paths.recovery, ec)) std::filesystem::remove(opened, ec);
}

}  // namespace ov_model::model
