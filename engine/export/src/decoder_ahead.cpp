// The export's decoder, one frame ahead of the renderer on a thread of its
// own.
#include "export_internal.h"

namespace orvelune::media::exporting {

DecoderAhead::DecoderAhead(detail::VideoDecoder& reader) : reader_(reader), thread_([this] { run(); }) {}

DecoderAhead::~DecoderAhead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

SampleRef DecoderAhead::next() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return ready_.has_value(); });
  SampleRef sample = *ready_;
  // The end stays: every later call hears it too.
  if (sample) {
    ready_.reset();
    changed_.notify_all();
  }
  return sample;
}

void DecoderAhead::run() {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || !ready_.has_value(); });
      if (stopping_) return;
    }
    SampleRef sample = reader_.next();
    const bool ended = !sample;
    {
      std::lock_guard lock(mutex_);
      ready_ = std::move(sample);
    }
    changed_.notify_all();
    if (ended) return;
  }
}

}  // namespace orvelune::media::exporting
