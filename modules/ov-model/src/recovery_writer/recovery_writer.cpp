/*
 * Writes recovery copies on a background thread fed by a queue, where only the newest request
 * counts. submit raises the latest id and queues a write; the thread serializes it, stores it and
 * files a completion for take_completions. Barriers and the final Stop travel through the same
 * queue, so they take effect after the work ahead of them. If the thread fails to start or dies,
 * running is false and the calling thread does the writing.
 */
#include "ov_model/recovery_writer/recovery_writer.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace ov_model::recovery_writer {

using session::Problem;
using session::Session;

// The thread holds a raw pointer to this, so it must be joined before this is destroyed.
struct RecoveryWriter::Shared {
  Serializer serializer;
  // The id of the newest request; a request is current while it equals this.
  std::atomic<std::uint64_t> latest{0};

  // Guards the queue, the completions, the barrier counters and running; latest is atomic and read
  // without it.
  std::mutex mutex;
  std::condition_variable work_ready;
  std::condition_variable barrier_answered;
  std::deque<Work> work;
  std::deque<Completion> completions;
  std::uint64_t barriers_queued = 0;
  std::uint64_t barriers_answered = 0;
  // The thread takes work; once false, whatever is queued is handled by the
  // caller's thread instead.
  bool running = false;
  std::thread thread;

  bool current(std::uint64_t id) const { return latest.load(std::memory_order_acquire) == id; }

  void report(Completion completion) {
    std::lock_guard lock(mutex);
    completions.push_back(std::move(completion));
  }

  // Each staleness check drops the request as early as possible: a burst of
  // submissions writes only the last.
  void handle(const Write& write, bool on_caller) {
    if (!current(write.id)) return;
    auto data = serializer(write.session);
    std::optional<WriteOutcome> result;
    if (!data) {
      result.emplace(ov_core::err(data.error()));
    } else {
      // A submit or cancel during serialization stops the stale copy before it touches the disk.
      if (!current(write.id)) return;
      result.emplace(write_recovery(write.path, *data, write.baseline));
    }
    // The disk may already have changed by now; a stale request only loses its completion.
    if (!current(write.id)) return;
    // The copy is on disk, but the user must learn that autosave no longer
    // runs in the background.
    if (on_caller && result->ok()) result.emplace(ov_core::err(writer_stopped_problem()));
    report({write.id, std::move(*result)});
  }

  void handle_on_caller(const Write& write) {
    try {
      // An exception from the serializer or the write becomes a completion instead of reaching
      // submit's caller or leaving the destructor.
      handle(write, true);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "orvelune: recovery: could not write the recovery copy: %s\n", e.what());
      if (current(write.id)) report({write.id, ov_core::err(writer_stopped_problem())});
    }
  }

  void handle_leftovers_on_caller() {
    std::deque<Work> leftovers;
    {
      std::lock_guard lock(mutex);
      if (running) return;
      // Swapping the queue out lets the writes run without the mutex, which report locks again.
      leftovers.swap(work);
    }
    // Barriers and Stop need no action here, and handle drops the writes that are no longer
    // current.
    for (const Work& item : leftovers)
      if (const auto* write = std::get_if<Write>(&item)) handle_on_caller(*write);
  }

  void run() {
    // Remembers which request to report if handle throws.
    std::optional<std::uint64_t> in_flight;
    try {
      for (;;) {
        std::optional<Work> item;
        {
          std::unique_lock lock(mutex);
          work_ready.wait(lock, [&] { return !work.empty(); });
          item.emplace(std::move(work.front()));
          work.pop_front();
        }
        if (std::holds_alternative<Stop>(*item)) break;
        if (const auto* barrier = std::get_if<Barrier>(&*item)) {
          std::lock_guard lock(mutex);
          // The queue is first in, first out, so the writes ahead of this barrier have been
          // handled.
          barriers_answered = barrier->ticket;
          barrier_answered.notify_all();
          continue;
        }
        const Write& write = std::get<Write>(*item);
        in_flight = write.id;
        handle(write, false);
        in_flight.reset();
      }
    } catch (const std::exception& e) {
      stopped_by(e.what(), in_flight);
    } catch (...) {
      stopped_by("unknown failure", in_flight);
    }
    std::lock_guard lock(mutex);
    // Changed under the mutex that submit holds while checking it: a request is either queued
    // before this and left over, or written by its caller. The failure report comes earlier, so a
    // woken waiter can already collect it.
    running = false;
    barrier_answered.notify_all();
  }

  // Runs inside run's catch handlers, where an escaping exception would end the process.
  void stopped_by(const char* reason, std::optional<std::uint64_t> in_flight) noexcept {
    std::fprintf(stderr, "orvelune: recovery: the recovery writer stopped: %s\n", reason);
    try {
      if (in_flight && current(*in_flight)) report({*in_flight, ov_core::err(writer_stopped_problem())});
    } catch (...) {
      // Out of memory for the report itself; the next request reports instead.
    }
  }
};

RecoveryWriter::RecoveryWriter(std::shared_ptr<const session::ParameterCatalog> catalog)
    : RecoveryWriter([catalog = std::move(catalog)](const Session& session) { return session.data(*catalog); }) {}

RecoveryWriter::RecoveryWriter(Serializer serializer) : shared_(std::make_unique<Shared>()) {
  shared_->serializer = std::move(serializer);
  // Set before the thread starts, because the thread clears it when it ends.
  shared_->running = true;
  try {
    shared_->thread = std::thread([shared = shared_.get()] { shared->run(); });
  } catch (const std::system_error& e) {
    // Without the thread every copy is written on the caller's thread.
    shared_->running = false;
    std::fprintf(stderr, "orvelune: recovery: could not start the recovery writer: %s\n", e.what());
  }
}

RecoveryWriter::~RecoveryWriter() {
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->running) {
      // Stop goes behind the queued work, so a pending current copy is written before the join
      // returns.
      shared_->work.emplace_back(Stop{});
      shared_->work_ready.notify_one();
    }
  }
  if (shared_->thread.joinable()) shared_->thread.join();
  // Only a thread that died leaves work behind; the current copy still counts.
  shared_->handle_leftovers_on_caller();
}

std::uint64_t RecoveryWriter::submit(Session session, std::filesystem::path path,
                                     std::optional<std::string> baseline) {
  // Raising latest first makes older requests stale at once, queued or running. The first id is 1,
  // as latest starts at 0.
  const std::uint64_t id = shared_->latest.fetch_add(1, std::memory_order_acq_rel) + 1;
  Write write{std::move(path), std::move(baseline), std::move(session), id};
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->running) {
      shared_->work.emplace_back(std::move(write));
      shared_->work_ready.notify_one();
      return id;
    }
  }
  shared_->handle_leftovers_on_caller();
  shared_->handle_on_caller(write);
  return id;
}

// No request carries the new id, so queued ones are dropped; a write past its last check still
// reaches the disk.
void RecoveryWriter::cancel_pending() { shared_->latest.fetch_add(1, std::memory_order_acq_rel); }

// Success means the work queued earlier was handled, not that it was written well; outcomes come
// from take_completions.
ov_core::Result<void, Problem> RecoveryWriter::wait_until_idle() {
  {
    std::unique_lock lock(shared_->mutex);
    if (shared_->running) {
      const std::uint64_t ticket = ++shared_->barriers_queued;
      shared_->work.emplace_back(Barrier{ticket});
      shared_->work_ready.notify_one();
      // A thread that dies before answering wakes this wait too.
      shared_->barrier_answered.wait(lock, [&] { return shared_->barriers_answered >= ticket || !shared_->running; });
      // The ticket decides, not running, since the thread may answer and then stop.
      if (shared_->barriers_answered >= ticket) return {};
    }
  }
  shared_->handle_leftovers_on_caller();
  return ov_core::err(writer_stopped_problem());
}

std::vector<Completion> RecoveryWriter::take_completions() {
  std::lock_guard lock(shared_->mutex);
  std::vector<Completion> taken(std::make_move_iterator(shared_->completions.begin()),
                                std::make_move_iterator(shared_->completions.end()));
  shared_->completions.clear();
  return taken;
}

bool RecoveryWriter::stopped() const {
  std::lock_guard lock(shared_->mutex);
  return !shared_->running;
}

}  // namespace ov_model::recovery_writer
