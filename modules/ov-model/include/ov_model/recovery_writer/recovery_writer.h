// The background copy of the working session: a thread of its own serialises
// each requested session and writes (or removes) the recovery file, so the UI
// thread never waits for the disk during autosave.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ov_core/result.h"
#include "ov_model/session/catalog.h"
#include "ov_model/session/problem.h"
#include "ov_model/session/session.h"

namespace ov_model::recovery_writer {

// The written flag (false: the session equalled the baseline and the file was
// removed or already absent), or why the copy failed.
using WriteOutcome = ov_core::Result<bool, session::Problem>;

struct Write {
  std::filesystem::path path;
  std::optional<std::string> baseline;
  session::Session session;
  std::uint64_t id = 0;
};
struct Barrier {
  std::uint64_t ticket = 0;
};
struct Stop {};
using Work = std::variant<Write, Barrier, Stop>;

struct Completion {
  std::uint64_t id = 0;
  WriteOutcome result;
};

// Writes `data` to `path` (creating its folders), or removes `path` when
// `data` equals `baseline`.
WriteOutcome write_recovery(const std::filesystem::path& path, std::string_view data,
                            const std::optional<std::string>& baseline);

// What a request reports once the writer thread has stopped.
session::Problem writer_stopped_problem();

// "Couldn't autosave this session: " and the problem's text.
std::string autosave_problem_text(const session::Problem& problem);

class RecoveryWriter {
 public:
  using Serializer = std::function<ov_core::Result<std::string, session::Problem>(const session::Session&)>;

  // Serialises with Session::data over `catalog`, which must be safe to read
  // from the writer thread.
  explicit RecoveryWriter(std::shared_ptr<const session::ParameterCatalog> catalog);
  explicit RecoveryWriter(Serializer serializer);
  // Handles everything queued so far, then ends the thread.
  ~RecoveryWriter();

  RecoveryWriter(const RecoveryWriter&) = delete;
  RecoveryWriter& operator=(const RecoveryWriter&) = delete;

  // Queues a copy and returns its id; every earlier request becomes stale.
  // Once the thread has stopped, the copy is written here, synchronously.
  std::uint64_t submit(session::Session session, std::filesystem::path path,
                       std::optional<std::string> baseline);

  // Makes every queued or running request stale. Follow with wait_until_idle
  // to be sure none of them still touches the file.
  void cancel_pending();

  // Returns once everything queued before the call has been handled. When
  // the thread has stopped it returns at once (after handling the leftovers
  // here) with writer_stopped_problem().
  ov_core::Result<void, session::Problem> wait_until_idle();

  // Every completion reported so far, oldest first, without blocking.
  std::vector<Completion> take_completions();

  bool stopped() const;

 private:
  struct Shared;
  // The queues and the thread; the destructor joins the thread.
  std::unique_ptr<Shared> shared_;
};

}  // namespace ov_model::recovery_writer
