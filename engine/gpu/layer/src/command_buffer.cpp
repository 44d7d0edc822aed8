/*
 * Carries recorded GPU work from encoding through commit to completion. Encoders fill a shared
 * state's command list; commit closes that list and passes the state to its queue, which submits
 * it at once or holds it until the backend is ready. One queue thread submits held buffers in
 * order, and another waits for the front buffer in flight, runs its handlers, releases its
 * resources and then wakes waiters. The commit lock keeps submission order equal to commit order,
 * while the queue mutex guards the two lists and their counters. Buffers that never reach a queue
 * are completed on the calling thread with an error.
 */
#include "orvelune/gpu/command_buffer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "device_core.h"
#include "vulkan/thread_scheduling.h"
#include "orvelune/gpu/device.h"
#include "orvelune/log.h"

namespace orvelune::gpu {

using detail::CommandBufferState;
using detail::EncoderKind;

namespace detail {

// Returns a nonzero serial naming the newly opened encoder, or 0 once the buffer is committed.
// Opening a second encoder closes the first, so at most one is open; if the first got serial 1,
// the next gets 2 and openEncoder no longer matches the first.
std::uint32_t CommandBufferState::beginEncoder(EncoderKind kind) {
  if (committed()) {
    fail("encoding into a command buffer that was already committed");
    return 0;
  }
  if (openEncoder) endEncoder();
  openEncoder = ++encoderSerial;
  encoderKind = kind;
  return openEncoder;
}

// Drops the bindings and pipelines so that nothing carries over into the next encoder. Commands
// already recorded hold their own shared references and are unaffected.
void CommandBufferState::endEncoder() {
  openEncoder = 0;
  encoderKind = EncoderKind::None;
  for (auto& t : textures) t.reset();
  for (auto& b : buffers) b = {};
  computePipeline.reset();
  renderPipeline.reset();
}

QueueCore::QueueCore(std::shared_ptr<DeviceCore> device, std::string label, std::uint64_t identity)
    : device(std::move(device)), label(std::move(label)), identity(identity) {}

// Each thread's lambda owns a reference to the queue, a cycle that ends when both loops return.
// That happens after shutdown() has set stopping_, so a started queue must be shut down to be
// freed.
void QueueCore::start(const std::shared_ptr<QueueCore>& self) {
  // The threads keep the queue alive until it has drained and stopped.
  const bool background = device->backend->info().background;
  watcher_ = std::thread([self, background] {
    if (background) detail::lowerThisThread();
    self->run();
  });
  submitter_ = std::thread([self, background] {
    if (background) detail::lowerThisThread();
    self->submitHeld();
  });
}

// Stops new commits, then drains what was accepted. The submitter is joined first because the
// watcher cannot get past a buffer that is still held; once none are held, the watcher can empty
// inFlight_ and return.
void QueueCore::shutdown() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  heldChanged_.notify_all();
  // It never runs a handler, so it is never the calling thread.
  if (submitter_.joinable()) submitter_.join();
  if (watcher_.get_id() == std::this_thread::get_id()) {
    watcher_.detach();  // dropped from one of its own handlers
  } else if (watcher_.joinable()) {
    watcher_.join();
  }
}

// Leaves the state with either a submission or an error text, which is how run() later tells the
// two apart. The backend is called before the state's lock is taken, so status queries are not
// blocked by a slow submit.
void QueueCore::submit(CommandBufferState& state) {
  Status status;
  auto submission = device->backend->submit(state.list, status);
  std::lock_guard lock(state.mutex);
  if (submission) {
    state.submission = std::move(submission);
  } else {
    state.error = status.message.empty() ? "the GPU refused the command buffer" : status.message;
  }
}

// Returns false, leaving the state untouched, when the queue is stopping. commitMutex_ stays
// locked across the backend call below, during which mutex_ is free; without it two commits could
// reach the GPU in one order and inFlight_ in the other.
bool QueueCore::commit(const std::shared_ptr<CommandBufferState>& state) {
  std::lock_guard order(commitMutex_);
  bool held = false;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    // Behind a held buffer every later one is held too, so that the GPU
    // still sees them in commit order; one with an error needs no GPU and
    // is completed in its turn.
    if (state->error.empty() && (!held_.empty() || !device->backend->readyToSubmit(state->list))) {
      // Set before the buffer enters inFlight_, under the same lock, so the watcher cannot take it
      // for one already submitted.
      held = state->held = true;
      held_.push_back(state);
      inFlight_.push_back(state);
      ++committed_;
    }
  }
  if (held) {
    heldChanged_.notify_all();
    return true;
  }
  // A buffer whose encoding failed skips the GPU but still enters inFlight_, so its handlers run
  // after those of earlier buffers.
  if (state->error.empty()) submit(*state);
  {
    std::lock_guard lock(mutex_);
    inFlight_.push_back(state);
    ++committed_;
  }
  changed_.notify_all();
  return true;
}

void QueueCore::submitHeld() {
  for (;;) {
    std::shared_ptr<CommandBufferState> state;
    {
      std::unique_lock lock(mutex_);
      heldChanged_.wait(lock, [&] { return stopping_ || !held_.empty(); });
      // Stopping alone does not end the loop: buffers still held are submitted first, and the
      // thread returns when none remain.
      if (held_.empty()) return;
      state = held_.front();
      // Its list is read from here on: it is not dropped.
      submitting_ = state.get();
    }
    device->backend->waitUntilReadyToSubmit(state->list);
    // Still first in held_, so no commit submits past it meanwhile.
    submit(*state);
    {
      std::lock_guard lock(mutex_);
      submitting_ = nullptr;
      state->held = false;
      held_.pop_front();
    }
    changed_.notify_all();
  }
}

// Dropped buffers leave held_ but stay in inFlight_, where the watcher completes them with the
// error set here. With A, B and C held and A being submitted, the loop starts at 1, B and C are
// failed, and A remains for the submitter to pop.
void QueueCore::dropHeld() {
  std::lock_guard order(commitMutex_);
  {
    std::lock_guard lock(mutex_);
    // The submitter may be waiting for the first one's pipelines or handing
    // it over right now; it finishes as it would have.
    const bool beingSubmitted = !held_.empty() && submitting_ == held_.front().get();
    for (std::size_t i = beingSubmitted ? 1 : 0; i < held_.size(); ++i) {
      CommandBufferState& state = *held_[i];
      std::lock_guard stateLock(state.mutex);
      state.error = "the command buffer was dropped before it ran";
      state.held = false;
    }
    held_.erase(held_.begin() + (beingSubmitted ? 1 : 0), held_.end());
  }
  changed_.notify_all();
}

// Waits for what was committed before the call: with 5 committed and 3 completed it returns at 5,
// even if a sixth arrives meanwhile. On the watcher thread it returns at once, since that thread
// is the one that advances completed_.
void QueueCore::waitUntilIdle() {
  if (watcher_.get_id() == std::this_thread::get_id()) return;
  std::unique_lock lock(mutex_);
  const std::uint64_t target = committed_;
  drained_.wait(lock, [&] { return completed_ >= target; });
}

void QueueCore::run() {
  for (;;) {
    std::shared_ptr<CommandBufferState> state;
    {
      std::unique_lock lock(mutex_);
      // The first one waits until it is on the GPU; nothing after it can
      // complete before it.
      changed_.wait(lock, [&] { return inFlight_.empty() ? stopping_ : !inFlight_.front()->held; });
      if (inFlight_.empty()) return;
      // The buffer stays at the front until it is fully finished, so inFlight_ being empty means
      // that no completion work is left.
      state = inFlight_.front();
    }
    SubmissionResult result;
    if (state->submission) {
      result = state->submission->wait();
    } else {
      result.ok = false;
      result.error = state->error;
    }
    if (result.ok) {
      std::lock_guard lock(device->workMutex);
      auto& work = device->work[state->label];
      ++work.count;
      // Clamped at zero so that an end time before the start cannot reduce the total; a start of
      // 2.0 and an end of 1.5 add nothing.
      work.seconds += std::max(0.0, result.gpuEndTime - result.gpuStartTime);
    }
    CompletedCommandBuffer completed;
    std::vector<CompletedHandler> handlers;
    {
      std::lock_guard lock(state->mutex);
      state->status = result.ok ? CommandBufferStatus::Completed : CommandBufferStatus::Error;
      if (!result.ok) state->error = result.error;
      state->gpuStartTime = result.gpuStartTime;
      state->gpuEndTime = result.gpuEndTime;
      completed = {state->status, state->error, state->gpuStartTime, state->gpuEndTime, identity};
      // Handlers are taken out under the lock and run without it, since they may query the
      // buffer's status or error, which locks the same mutex. A handler must not wait for its own
      // buffer: finished is set after the handlers return, on this same thread.
      handlers.swap(state->handlers);
    }
    for (auto& handler : handlers) handler(completed);
    // Destroys what the handlers captured before waiters are told that the buffer has finished.
    handlers.clear();
    // The GPU is done with everything the buffer referenced.
    state->submission.reset();
    state->list.clear();
    {
      std::lock_guard lock(state->mutex);
      state->finished = true;
    }
    state->finishedSignal.notify_all();
    {
      std::lock_guard lock(mutex_);
      inFlight_.pop_front();
      // Counted last, so when waitUntilIdle() returns, the handlers of the buffers it waited for
      // have run and their lists are cleared.
      ++completed_;
    }
    drained_.notify_all();
  }
}

}  // namespace detail

// ---- command buffers and queues ---------------------------------------------

CommandBuffer::CommandBuffer(std::shared_ptr<CommandBufferState> state) : state_(std::move(state)) {}

CommandBuffer::~CommandBuffer() {
  if (state_ && !state_->committed()) {
    // Never committed: what the handlers captured goes now, unrun.
    std::vector<CompletedHandler> handlers;
    {
      std::lock_guard lock(state_->mutex);
      handlers.swap(state_->handlers);
    }
    handlers.clear();
    state_->endEncoder();
    state_->list.clear();
  }
}

CommandBuffer::CommandBuffer(CommandBuffer&& other) noexcept = default;

// The old state moves into a temporary whose destructor applies the usual cleanup: an uncommitted
// buffer loses its handlers unrun, while a committed one carries on in its queue.
CommandBuffer& CommandBuffer::operator=(CommandBuffer&& other) noexcept {
  if (this != &other) {
    CommandBuffer dropped(std::move(*this));
    state_ = std::move(other.state_);
  }
  return *this;
}

void CommandBuffer::setLabel(std::string label) {
  if (state_) state_->label = std::move(label);
}

const std::string& CommandBuffer::label() const {
  static const std::string none;
  return state_ ? state_->label : none;
}

void CommandBuffer::addCompletedHandler(CompletedHandler handler) {
  if (!state_ || !handler) return;
  std::lock_guard lock(state_->mutex);
  // Checked under the lock that endOnce() holds when it changes the status, so a handler is either
  // registered before the commit or refused, never lost in between.
  if (state_->committed()) {
    log::write(log::Level::Error, "engine", "completion handler added after commit; ignored");
    return;
  }
  state_->handlers.push_back(std::move(handler));
}

ComputeEncoder CommandBuffer::computeCommandEncoder() {
  return ComputeEncoder(state_.get(), state_->beginEncoder(EncoderKind::Compute));
}

// Records the pass as soon as the encoder opens. When the target is refused no pass is added, yet
// the encoder returned still carries its nonzero serial. Usage 5 (read and render target) is
// accepted; usage 3 (read and write) needs a drawable, and a swizzled view is refused in either
// case.
RenderEncoder CommandBuffer::renderCommandEncoder(const RenderPassDescriptor& pass) {
  auto& s = *state_;
  const std::uint32_t id = s.beginEncoder(EncoderKind::Render);
  if (id) {
    auto target = s.device->textures.find(pass.colorAttachment);
    if (!target) {
      s.fail("stale render target handle");
    } else if (target->info.swizzled ||
               (!(target->info.usage & kTextureUsageRenderTarget) && !target->info.drawable)) {
      s.fail("the render target lacks render-target usage");
    } else {
      detail::RenderPassCommand command;
      command.target = std::move(target);
      command.loadAction = pass.loadAction;
      command.clearColor = pass.clearColor;
      command.area = pass.area;
      s.list.commands.emplace_back(std::move(command));
    }
  }
  return RenderEncoder(state_.get(), id);
}

BlitEncoder CommandBuffer::blitCommandEncoder() {
  return BlitEncoder(state_.get(), state_->beginEncoder(EncoderKind::Blit));
}

// Claims the buffer for commit() or discard(). The status changes under the lock, so the first
// call wins and later ones do nothing.
bool CommandBuffer::endOnce() {
  if (!state_) return false;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->committed()) return false;
    state_->status = CommandBufferStatus::Committed;
  }
  state_->endEncoder();
  return true;
}

void CommandBuffer::commit() {
  if (!endOnce()) return;
  auto queue = state_->queue.lock();
  // A queue that is stopping refuses the buffer just as a vanished one does, and both cases end in
  // completeUnrun().
  if (queue && queue->commit(state_)) return;
  completeUnrun("the command queue was destroyed before commit");
}

void CommandBuffer::discard() {
  if (endOnce()) completeUnrun("the command buffer was discarded");
}

// Handlers run here on the caller's thread, before commit() or discard() returns. The reason given
// replaces any earlier encoding error.
void CommandBuffer::completeUnrun(const char* reason) {
  std::vector<CompletedHandler> handlers;
  CompletedCommandBuffer completed;
  {
    std::lock_guard lock(state_->mutex);
    state_->status = CommandBufferStatus::Error;
    state_->error = reason;
    completed = {state_->status, state_->error, 0.0, 0.0, state_->queueIdentity};
    handlers.swap(state_->handlers);
  }
  for (auto& handler : handlers) handler(completed);
  state_->list.clear();
  std::lock_guard lock(state_->mutex);
  state_->finished = true;
  state_->finishedSignal.notify_all();
}

void CommandBuffer::waitUntilCompleted() {
  if (!state_) return;
  std::unique_lock lock(state_->mutex);
  // An uncommitted buffer has nothing that would signal it, so waiting would never end.
  if (!state_->committed()) return;
  state_->finishedSignal.wait(lock, [&] { return state_->finished; });
}

CommandBufferStatus CommandBuffer::status() const {
  if (!state_) return CommandBufferStatus::NotEnqueued;
  std::lock_guard lock(state_->mutex);
  return state_->status;
}

std::string CommandBuffer::error() const {
  if (!state_) return {};
  std::lock_guard lock(state_->mutex);
  return state_->error;
}

double CommandBuffer::gpuStartTime() const {
  if (!state_) return 0.0;
  std::lock_guard lock(state_->mutex);
  return state_->gpuStartTime;
}

double CommandBuffer::gpuEndTime() const {
  if (!state_) return 0.0;
  std::lock_guard lock(state_->mutex);
  return state_->gpuEndTime;
}

// 0 means no state, for example after a move; real identities start at 1.
std::uint64_t CommandBuffer::queueIdentity() const { return state_ ? state_->queueIdentity : 0; }

bool CommandBuffer::belongsTo(const Device& device) const {
  return state_ && state_->device == device.core();
}

CommandQueue::CommandQueue(std::shared_ptr<detail::QueueCore> core) : core_(std::move(core)) {}

// Blocks until committed work has completed, except when called from one of the queue's own
// handlers, where the watcher is detached and finishes alone.
CommandQueue::~CommandQueue() { core_->shutdown(); }

void CommandQueue::waitUntilIdle() { core_->waitUntilIdle(); }

void CommandQueue::dropQueued() { core_->dropHeld(); }

// The buffer shares ownership of the device but must lock its queue reference at commit, so it
// does not keep the queue alive. The identity is copied so that it can still be read once the
// queue is gone.
CommandBuffer CommandQueue::commandBuffer() {
  auto state = std::make_shared<CommandBufferState>();
  state->device = core_->device;
  state->queue = core_;
  state->queueIdentity = core_->identity;
  return CommandBuffer(std::move(state));
}

const std::string& CommandQueue::label() const { return core_->label; }

std::uint64_t CommandQueue::identity() const { return core_->identity; }

std::shared_ptr<CommandQueue> Device::newCommandQueue(std::string label) {
  static std::atomic<std::uint64_t> nextIdentity{1};
  auto core = std::make_shared<detail::QueueCore>(core_, std::move(label), nextIdentity++);
  // Starting is separate from construction because the threads need a shared pointer to the
  // finished core.
  core->start(core);
  return std::shared_ptr<CommandQueue>(new CommandQueue(std::move(core)));
}

}  // namespace orvelune::gpu
