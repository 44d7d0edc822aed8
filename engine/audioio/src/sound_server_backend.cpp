/*
 * Keeps a PulseAudio context on a threaded main loop and mirrors the server's sources for lookups.
 * Once the context is ready it subscribes to changes, and every notice asks for a complete new
 * listing. The replies gather in a Listing, which commit compares with the mirror, swaps in and
 * reports to listeners. The loop lock guards the context and the listings in flight, while mutex_
 * guards the mirror, the listeners and the connect problem.
 */
#include <algorithm>

#include "orvelune/log.h"
#include "sound_server.h"

namespace orvelune::media {

namespace detail {

namespace {
// Covers both reaching the server and receiving the first source list.
constexpr auto kConnectLimit = std::chrono::seconds(3);
}  // namespace

SoundServerBackend::SoundServerBackend() {
  loop_ = pa_threaded_mainloop_new();
  // A loop that can't start leaves loop_ null, which ensureConnected reports as a failed
  // connection.
  if (loop_ != nullptr && pa_threaded_mainloop_start(loop_) < 0) {
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
  }
}

SoundServerBackend::~SoundServerBackend() {
  if (loop_ == nullptr) return;
  {
    LoopLock lock(loop_);
    disconnect();
  }
  // Stopping waits for the loop thread to end, and that thread needs the lock to finish, so the
  // lock is released first.
  pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
}

void SoundServerBackend::disconnect() {
  if (context_ == nullptr) return;
  // Disconnecting moves the context to the terminated state. With the callbacks cleared first,
  // that doesn't reach onContextState and commit an empty list.
  pa_context_set_state_callback(context_, nullptr, nullptr);
  pa_context_set_subscribe_callback(context_, nullptr, nullptr);
  pa_context_disconnect(context_);
  pa_context_unref(context_);
  context_ = nullptr;
  listed_ = false;
  listings_.clear();  // their replies never come
}

// Call this off the loop thread: the loop lock can't be taken there, and the wait below relies on
// that thread to run the callbacks.
bool SoundServerBackend::ensureConnected() {
  if (loop_ == nullptr) return false;
  {
    LoopLock lock(loop_);
    if (context_ != nullptr && pa_context_get_state(context_) == PA_CONTEXT_READY) return true;
    // A context that failed or ended can't be connected again, so it is dropped for a new one.
    disconnect();
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Orvelune");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "studio.quillfen.orvelune");
    context_ = pa_context_new_with_proplist(api, "Orvelune", properties);
    pa_proplist_free(properties);
    if (context_ == nullptr) return false;
    pa_context_set_state_callback(context_, &SoundServerBackend::onContextState, this);
    // Never start a server of our own.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      noteConnectProblem(pa_strerror(pa_context_errno(context_)));
      disconnect();
      return false;
    }
  }
  // The lock is free between polls, which lets the callbacks advance the state. A ready context
  // isn't enough: without the first listing, a lookup right after connecting would search an empty
  // mirror.
  const bool settled = waitFor(
      [&] {
        if (context_ == nullptr) return true;
        const pa_context_state_t state = pa_context_get_state(context_);
        return !PA_CONTEXT_IS_GOOD(state) || (state == PA_CONTEXT_READY && listed_);
      },
      kConnectLimit);
  LoopLock lock(loop_);
  if (!settled || context_ == nullptr || pa_context_get_state(context_) != PA_CONTEXT_READY) {
    noteConnectProblem(!settled                ? "the sound server does not answer"
                       : context_ != nullptr ? pa_strerror(pa_context_errno(context_))
                                             : "");
    disconnect();
    return false;
  }
  return true;
}

void SoundServerBackend::noteConnectProblem(std::string problem) {
  std::lock_guard guard(mutex_);
  connectProblem_ = std::move(problem);
}

std::string SoundServerBackend::connectProblem() {
  std::lock_guard guard(mutex_);
  return connectProblem_;
}

void SoundServerBackend::onContextState(pa_context* context, void* opaque) {
  auto* self = static_cast<SoundServerBackend*>(opaque);
  const pa_context_state_t state = pa_context_get_state(context);
  if (state == PA_CONTEXT_READY) {
    pa_context_set_subscribe_callback(context, &SoundServerBackend::onEvent, self);
    const auto mask = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER);
    if (pa_operation* operation = pa_context_subscribe(context, mask, nullptr, nullptr)) pa_operation_unref(operation);
    // Asked for after subscribing, so a change that happens in between still brings a notice.
    self->refresh();
  } else if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
    // The server went away: every device with it.
    log::write(log::Level::Default, "audio", "sound server: %s", pa_strerror(pa_context_errno(context)));
    // Against an empty listing every mirrored source counts as gone, so the listeners of those
    // devices are told and the mirror is emptied.
    self->commit(Listing{self, {}, {}, {}});
  }
}

// The event's kind and index don't matter, because each notice rereads the whole list.
void SoundServerBackend::onEvent(pa_context*, pa_subscription_event_type_t, std::uint32_t, void* opaque) {
  static_cast<SoundServerBackend*>(opaque)->refresh();
}

void SoundServerBackend::refresh() {
  // Each listing has its own heap allocation, so the pointer given to the callbacks stays valid
  // when the vector grows.
  listings_.push_back(std::make_unique<Listing>(Listing{this, {}, {}, {}}));
  Listing* listing = listings_.back().get();
  // Replies come in order: the server's default arrives before the list ends.
  if (pa_operation* operation = pa_context_get_server_info(context_, &SoundServerBackend::onServerInfo, listing)) {
    pa_operation_unref(operation);
  }
  pa_operation* operation = pa_context_get_source_info_list(context_, &SoundServerBackend::onSourceInfo, listing);
  if (operation != nullptr) {
    pa_operation_unref(operation);
  } else {
    listings_.pop_back();
  }
}

void SoundServerBackend::onServerInfo(pa_context*, const pa_server_info* info, void* opaque) {
  auto* listing = static_cast<Listing*>(opaque);
  if (info != nullptr && info->default_source_name != nullptr) listing->defaultSource = info->default_source_name;
}

void SoundServerBackend::onSourceInfo(pa_context*, const pa_source_info* info, int last, void* opaque) {
  auto* listing = static_cast<Listing*>(opaque);
  SoundServerBackend* self = listing->backend;
  // Zero means an entry follows, a positive value ends the list and a negative one reports an
  // error.
  if (last != 0) {
    if (last < 0) {  // the reading broke off: keep what we knew, but pass on stale devices
      std::lock_guard guard(self->mutex_);
      // Copying the mirror makes commit find no difference, so only the stale devices' listeners
      // run.
      listing->sources = self->sources_;
      listing->defaultSource = self->defaultSource_;
    }
    // Set after a broken reading too, so ensureConnected doesn't wait out its limit.
    self->listed_ = true;
    self->commit(*listing);
    // This destroys the listing, so it comes after commit and nothing may use the pointer
    // afterwards.
    std::erase_if(self->listings_, [&](const std::unique_ptr<Listing>& item) { return item.get() == listing; });
    return;
  }
  if (info == nullptr) return;
  ServerSource source;
  source.index = info->index;
  source.name = info->name != nullptr ? info->name : "";
  source.description = info->description != nullptr ? info->description : source.name;
  source.spec = info->sample_spec;
  source.map = info->channel_map;
  source.monitor = info->monitor_of_sink != PA_INVALID_INDEX;
  listing->sources.push_back(std::move(source));
}

void SoundServerBackend::commit(const Listing& listing) {
  const std::vector<ServerSource>& incoming = listing.sources;
  // Listeners are copied under the mutex and called after it is released, since one that looks up
  // a device or removes itself takes the same mutex.
  std::vector<Listener> notify;
  {
    std::lock_guard guard(mutex_);
    std::vector<AudioDeviceId> changed = listing.stale;
    for (const ServerSource& old : sources_) {
      auto now = std::find_if(incoming.begin(), incoming.end(), [&](const ServerSource& s) { return s.index == old.index; });
      // A source has changed when it is gone or its rate or channel count differs. If index 4 goes
      // from 48000 to 44100 Hz, device 5 is reported.
      if (now == incoming.end() || now->spec.rate != old.spec.rate || now->spec.channels != old.spec.channels) {
        changed.push_back(old.index + 1);
      }
    }
    auto ids = [](const std::vector<ServerSource>& list) {
      std::vector<std::uint32_t> out;
      for (const ServerSource& s : list) out.push_back(s.index);
      return out;
    };
    const bool listChanged = ids(sources_) != ids(incoming);
    const bool defaultChanged = defaultSource_ != listing.defaultSource;
    sources_ = incoming;
    defaultSource_ = listing.defaultSource;
    for (const auto& [token, entry] : deviceListeners_) {
      if (std::find(changed.begin(), changed.end(), entry.device) != changed.end()) notify.push_back(entry.listener);
    }
    for (const auto& [token, entry] : systemListeners_) {
      // A new default alone reaches just the listeners that asked for it; a changed list reaches
      // all system listeners.
      if (listChanged || (defaultChanged && entry.defaultInput)) notify.push_back(entry.listener);
    }
  }
  for (const Listener& listener : notify) listener();
}

void SoundServerBackend::deviceChanged(AudioDeviceId device) {
  // Its listeners hear of it with a list read after the change, so that
  // whoever reopens sees the device gone if it is.
  const std::size_t inFlight = listings_.size();
  if (context_ != nullptr) refresh();
  // Growth means a list reply is due. Replies are handled on this same thread, so the device is
  // marked stale before its listing can be committed.
  if (listings_.size() > inFlight) {
    listings_.back()->stale.push_back(device);
    return;
  }
  // With no reading under way for this change, the device's listeners are told directly.
  std::vector<Listener> notify;
  {
    std::lock_guard guard(mutex_);
    for (const auto& [token, entry] : deviceListeners_) {
      if (entry.device == device) notify.push_back(entry.listener);
    }
  }
  for (const Listener& listener : notify) listener();
}

bool SoundServerBackend::source(AudioDeviceId device, ServerSource* out) {
  std::lock_guard guard(mutex_);
  for (const ServerSource& source : sources_) {
    // Ids are the index plus one, so source index 0 becomes device 1 and 0 is left to mean no
    // device.
    if (source.index + 1 == device) {
      *out = source;
      return true;
    }
  }
  return false;
}

std::vector<AudioDeviceInfo> SoundServerBackend::inputDevices() {
  // Called before mutex_ is taken, because noting a connect problem locks it too. A failure isn't
  // reported here; the mirror is returned as it stands.
  ensureConnected();
  std::lock_guard guard(mutex_);
  std::vector<AudioDeviceInfo> devices;
  for (const ServerSource& source : sources_) devices.push_back({source.name, source.description, source.monitor});
  return devices;
}

AudioDeviceId SoundServerBackend::deviceWithUID(const std::string& uid) {
  ensureConnected();
  std::lock_guard guard(mutex_);
  for (const ServerSource& source : sources_) {
    if (source.name == uid) return source.index + 1;
  }
  return 0;
}

AudioDeviceId SoundServerBackend::defaultInputDevice() {
  ensureConnected();
  std::lock_guard guard(mutex_);
  for (const ServerSource& source : sources_) {
    // The server names its default, so the name is matched to a source; no match gives 0.
    if (source.name == defaultSource_) return source.index + 1;
  }
  return 0;
}

std::unique_ptr<AudioCaptureUnit> SoundServerBackend::makeCaptureUnit(int* status) {
  if (!ensureConnected()) {
    if (status != nullptr) *status = PA_ERR_CONNECTIONREFUSED;
    return nullptr;
  }
  // The unit shares ownership of the backend, which must therefore already be held by a
  // shared_ptr, as soundServer does.
  return makeSoundServerUnit(shared_from_this());
}

std::uint64_t SoundServerBackend::addSystemListener(bool defaultInput, Listener listener) {
  std::lock_guard guard(mutex_);
  systemListeners_[nextToken_] = {defaultInput, std::move(listener)};
  // Both kinds of listener draw on one counter starting at 1, so no token is 0 or shared between
  // the maps.
  return nextToken_++;
}

void SoundServerBackend::removeSystemListener(std::uint64_t token) {
  std::lock_guard guard(mutex_);
  systemListeners_.erase(token);
}

std::uint64_t SoundServerBackend::addDeviceListener(AudioDeviceId device, Listener listener) {
  std::lock_guard guard(mutex_);
  deviceListeners_[nextToken_] = {device, std::move(listener)};
  return nextToken_++;
}

void SoundServerBackend::removeDeviceListener(std::uint64_t token) {
  std::lock_guard guard(mutex_);
  deviceListeners_.erase(token);
}

std::shared_ptr<SoundServerBackend> soundServer() {
  // Built on the first call and shared by audio input and song playback, so both use one
  // connection.
  static const std::shared_ptr<SoundServerBackend> backend = std::make_shared<SoundServerBackend>();
  return backend;
}

}  // namespace detail

std::shared_ptr<AudioInputBackend> soundServerInputBackend() { return detail::soundServer(); }

}  // namespace orvelune::media
