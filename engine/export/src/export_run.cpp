// The run of an export once its source is open: the sound to carry, the
// readers and the writer, the disk estimate, the feedback warm-up, the two
// pumps and the end.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <thread>

#include "export_internal.h"
#include "export_plan.h"
#include "orvelune/engine/engine.h"
#include "orvelune/exec/queue.h"
#include "orvelune/export/export_memory.h"
#include "orvelune/export/export_session.h"
#include "orvelune/gpu/render_request.h"
#include "orvelune/input_timing.h"
#include "orvelune/log.h"
#include "orvelune/media/disk_space.h"
#include "orvelune/media/export_file.h"
#include "ov_fs/file_names.h"
#include "orvelune/media/movie_sound.h"
#include "orvelune/media/source_b_reader.h"
#include "orvelune/media/texture_cache.h"
#include "orvelune/media/upright_converter.h"
#include "orvelune/plan/look_predicates.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace orvelune::media {

using exporting::exportError;
using exporting::ExportRun;

namespace {

// Failures of the reader and the writer keep their own domain.
Error mediaError(const std::string& prefix, std::string reason) {
  if (!reason.empty()) reason[0] = char(std::tolower(static_cast<unsigned char>(reason[0])));
  return Error{kMediaErrorDomain, 1, prefix + reason};
}

Error readerError(const std::string& reason) {
  return mediaError("Couldn't read the movie: ", reason.empty() ? "it isn't a movie Orvelune can read." : reason);
}

Error writerError(const Status& status) { return mediaError("Couldn't write the movie: ", status.message); }

// A file cut short after its index was written: the movie it declares is
// not there to render, and a shorter one would pass for it.
Error cutShort(double reached, double declared) {
  char text[160];
  std::snprintf(text, sizeof text, "it is cut short at %.2f s of its %.2f s.", reached, declared);
  return readerError(text);
}

// Where the samples lie is known, a sample past the end is missing. Where
// only decoding tells, a whole file may still end a little early: a damaged
// last frame dropped, a last frame held longer than the others.
constexpr double kIndexSlackFrames = 0.5;
constexpr double kDecodeSlackFrames = 1.5;
constexpr double kDecodeSlackSeconds = 1.0;

Error userCancelled() { return Error{kUserCancelledErrorDomain, kUserCancelledErrorCode, ""}; }

constexpr std::int32_t kFeedbackContinuous = 1;

// Lanes an export renders on, the session's own device among them, where
// frames stand alone. Each lane holds a frame at a time: on a software
// device a frame queued behind another gains no time. Each frame holds a set
// of its engine's working textures and its source until the GPU is done with
// it, about 100 MB at 1080p, and each lane's engine its own pipelines.
constexpr std::size_t kLanes = 2;

}  // namespace

exporting::ExportLane::~ExportLane() {
  if (queue) queue->waitUntilIdle();
}

bool OVLExportSession::lanesWouldHelp(const CRTParameters& look, double t) const {
  // A real GPU overlaps frames on its own; a look that is off costs a copy.
  const bool worthIt = device_->info().software && look.enabled && look.intensity > 0 &&
                       standsAlone(look, holdsInput(look, t, frameRate_, audio_.get()));
  if (!worthIt || sourceB_ || loopBlendSeconds_ > 0 || background_) return false;
#ifdef ORVELUNE_QA_HOOKS
  if (hooks_.oneLane) return false;
#endif
  return true;
}

void OVLExportSession::planMemory(const CRTParameters& look, double t, PixelFormat pixels, int width, int height) {
  encoderDepth_ = exporting::encoderDepth(width, height);
  if (!device_->info().software) {
    // A GPU's textures are its own memory, not the process's.
    frameBudget_ = exporting::kExportProcessBudget;
    return;
  }
  exporting::ExportMemoryNeeds needs;
  needs.resident = exporting::residentBytes();
#ifdef ORVELUNE_QA_HOOKS
  if (hooks_.residentBytes) needs.resident = *hooks_.residentBytes;
#endif
  needs.width = width;
  needs.height = height;
  needs.written = pixels;
  needs.codec = codec_;
  // A look that changes over the movie may read back as many frames as any.
  needs.pastFrames =
      parametersAtTime_ ? gpu::RenderRequest::kMaxHistoryImages : gpu::historyFramesNeeded(look, true);
  needs.loopBlend = loopBlendSeconds_ > 0;
  needs.lanesHelp = lanesWouldHelp(look, t) && kLanes > 1;
  const auto w = std::uint32_t(width), h = std::uint32_t(height);
  needs.frameBytes = gpu::Engine::frameTextureBytes(look, w, h, w, h, needs.pastFrames);
  const exporting::ExportMemoryPlan plan = exporting::planExportMemory(needs);
  frameBudget_ = plan.frameBudget;
  lanesPlanned_ = plan.lanes;
  pastFramesKept_ = plan.pastFrames;
  if (plan.pastFramesCut && !drawnSmaller_) {
    drawnSmaller_ = true;
    warn(kExportDrawnSmaller);
  }
  log::write(log::Level::Info, "export", "memory: %llu MiB held, %zu device(s), %llu MiB a frame",
             static_cast<unsigned long long>(needs.resident >> 20), plan.lanes,
             static_cast<unsigned long long>(plan.frameBudget >> 20));
}

std::vector<std::unique_ptr<exporting::ExportLane>> OVLExportSession::makeLanes(const CRTParameters& look, double t,
                                                                                PixelFormat pixels, int width,
                                                                                int height) const {
  std::vector<std::unique_ptr<exporting::ExportLane>> lanes;
  if (!lanesWouldHelp(look, t)) return lanes;
  while (lanes.size() + 1 < std::min(kLanes, lanesPlanned_)) {
    Status status;
    std::shared_ptr<gpu::Device> device = gpu::Device::createSystemDefault(status);
    if (!device || !device->info().software) break;
    std::shared_ptr<gpu::Engine> engine = gpu::Engine::create(device, status);
    if (!engine) break;
    auto lane = std::make_unique<exporting::ExportLane>();
    lane->engine = std::move(engine);
    lane->queue = device->newCommandQueue("Orvelune export lane");
    lane->cache = OVLTextureCache::create(device, lane->queue);
    if (!lane->cache) break;
    lane->outputs = std::make_shared<exporting::OutputFramePool>(device, pixels, width, height);
    lanes.push_back(std::move(lane));
  }
  return lanes;
}

std::int64_t OVLExportSession::availableBytes() const {
#ifdef ORVELUNE_QA_HOOKS
  if (hooks_.availableBytes) return *hooks_.availableBytes;
#endif
  return OVLAvailableBytes(destinationURL_);
}

void OVLExportSession::runWithAsset(std::unique_ptr<detail::MediaInput> asset, const std::string& openFailure) {
  auto run = std::make_shared<ExportRun>();
  run->asset = std::move(asset);

  // Sound analysis for the modulators.
  const CancelFlag cancel(shared_from_this(), &cancelled_);
  if (analyzeAudio_ && !audio_) audio_ = OVLAnalyzeMovieAudio(sourceURL_, cancel);
  if (!songURL_.empty() && !audio_) {
    if (auto song = OVLAnalyzeMovieAudio(songURL_, cancel)) audio_ = OVLPlaceAudioTrack(song, songIn_, songOut_, songOffset_);
  }

  if (!sourceBURL_.empty()) {
    sourceB_ = OVLSourceBReader::create(sourceBURL_);
    if (!sourceB_) warn("source B movie unreadable: rendering without it");
  }

  if (!run->asset) {
    finishWithError(exportError(
        1, "Couldn't open this file: " + (openFailure.empty() ? "it isn't a movie Orvelune can read." : openFailure)));
    return;
  }
  const double duration = run->asset->duration();
  durationSeconds_ = std::isfinite(duration) ? duration : 0.0;
  if (run->asset->videoStream() < 0) {
    finishWithError(exportError(2, "This file has no video track."));
    return;
  }
  const AVStream* video = run->asset->format()->streams[run->asset->videoStream()];
  const double nominal = video->avg_frame_rate.num > 0 && video->avg_frame_rate.den > 0 ? av_q2d(video->avg_frame_rate) : 0;
  frameRate_ = nominal > 0 ? nominal : 30.0;
  // Frame times count from the start of the video track.
  firstVideoSeconds_ = 0;
  double trackDuration = durationSeconds_;
  if (video->duration != AV_NOPTS_VALUE && video->duration > 0) {
    trackDuration = double(video->duration) * av_q2d(video->time_base);
  }
  lastVideoSeconds_ = std::max(trackDuration - 1.0 / frameRate_, 0.0);
  const double videoStart =
      video->start_time != AV_NOPTS_VALUE ? double(video->start_time) * av_q2d(video->time_base) : 0.0;
  if (run->asset->indexesSamples()) {
    if (const double readable = run->asset->dataEnd(run->asset->videoStream());
        exporting::endsShort(readable, trackDuration, kIndexSlackFrames / frameRate_)) {
      finishWithError(cutShort(readable, trackDuration));
      return;
    }
  } else if (run->asset->format()->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE) {
    run->declaredEnd = trackDuration;  // a guess from the bit rate is no measure
  }
  // The source's own ticks where they are fine enough, else 1/90000 s.
  run->timescale = video->time_base.num == 1 && video->time_base.den >= 1000 ? video->time_base.den : 90000;

  feedbackWarmupSeconds_ = exporting::clampTreatmentSeconds(feedbackWarmupSeconds_);
  loopBlendSeconds_ = exporting::clampTreatmentSeconds(loopBlendSeconds_);

  std::string failure;
  // Two threads keep ahead of the renderer and the encoder; each more holds
  // a frame context of its own.
  run->reader = detail::VideoDecoder::open(sourceURL_, kMovieWaitLimitSeconds, &failure, &cancelled_, 2);
  if (!run->reader) {
    // A cancel while the reader opens interrupts it: that is no reading failure.
    finishWithError(cancelled_ ? userCancelled() : readerError(failure));
    return;
  }
  const MovieContainer container = exporting::containerFor(codec_);

  // The sound to write.
  if (!songURL_.empty() && songInRender_) {
    detail::OpenError songError;
    auto song = detail::MediaInput::open(songURL_, kMovieWaitLimitSeconds, &songError, &cancelled_);
    const AVStream* track = nullptr;
    for (unsigned i = 0; song && i < song->format()->nb_streams && !track; ++i) {
      if (song->format()->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) track = song->format()->streams[i];
    }
    if (track) {
      const exporting::SongRange range =
          exporting::songRange(song->duration(), durationSeconds_, songIn_, songOut_, songOffset_);
      if (!range.empty()) {
        const MovieAudioSettings settings =
            exporting::aacSettingsFor(track->codecpar->sample_rate, track->codecpar->ch_layout.nb_channels);
        run->sound = exporting::decodedSound(songURL_, settings, range.begin, range.stop, range.shift, &cancelled_);
      }
    }
    if (!run->sound) warn("song unreadable or outside the movie: exporting without sound");
  } else if (run->asset->hasAudio()) {
    if (container == MovieContainer::MPEG4) {
      const AVStream* track = nullptr;
      for (unsigned i = 0; i < run->asset->format()->nb_streams && !track; ++i) {
        const AVStream* stream = run->asset->format()->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) track = stream;
      }
      const MovieAudioSettings settings =
          exporting::aacSettingsFor(track->codecpar->sample_rate, track->codecpar->ch_layout.nb_channels);
      run->sound = exporting::decodedSound(sourceURL_, settings, 0, std::numeric_limits<double>::infinity(),
                                           -videoStart, &cancelled_);
    } else {
      run->sound = exporting::passthroughSound(sourceURL_, videoStart, nullptr);
    }
  }

  std::shared_ptr<const Sample> first = run->reader->next();
  if (!first) {
    finishWithError(cancelled_                     ? userCancelled()
                    : run->reader->error().empty() ? exportError(3, "The movie has no video frames.")
                                                   : readerError(run->reader->error()));
    return;
  }
  upright_ = OVLUprightConverter::converterForTransform(run->reader->transform());
  int width = first->image->width();
  int height = first->image->height();
  if (upright_ && upright_->swapsDimensions()) std::swap(width, height);

  const double needed =
      exporting::bytesNeeded(codec_, width, height, frameRate_, run->sound != nullptr, durationSeconds_);
  const std::int64_t available = availableBytes();
  if (available >= 0 && double(available) < needed) {
    finishWithError(exportError(10, "Not enough disk space: this render needs about " + OVLByteCount(needed) +
                                        " and only " + OVLByteCount(double(available)) +
                                        " is free where it's saved."));
    return;
  }

  // The first frame renders while the encoder opens, and the decoder goes
  // on to the next.
  const PixelFormat pixels = container == MovieContainer::MPEG4 ? PixelFormat::BGRA8 : PixelFormat::RGBA16;
  run->outputs = std::make_shared<exporting::OutputFramePool>(device_, pixels, width, height);
  // The look at the start stands for the movie's: where it changes over
  // time, every past frame a look may read is counted.
  planMemory(parameters_, double(exporting::frameIndexAt(first->time, frameRate_)) / frameRate_, pixels, width,
             height);
  if (std::optional<Error> error = warmUp(*run, *first)) {
    finishWithError(std::move(error));
    return;
  }
  startTime_ = detail::hostSeconds();
  exporting::PreparedFrame opening;
  std::optional<Error> failed = prepareSample(*first, opening, *run);
  if (!failed) failed = renderPrepared(opening, *run);
  if (failed) {
    // A cancel ends as the pump's would: as the user's, or as the paused frame's.
    finishWithError(cancelled_ && !paused_ ? userCancelled() : std::move(*failed));
    return;
  }
  const double firstSeconds = first->time;
  run->decodedEnd = firstSeconds + 1.0 / frameRate_;
  first.reset();
  // Made while the GPU renders the first frame.
  run->lanes = makeLanes(opening.look, double(opening.index) / frameRate_, pixels, width, height);
  for (const auto& lane : run->lanes) warmLane(*lane, opening);
  run->ahead = std::make_unique<exporting::DecoderAhead>(*run->reader);

  Status status;
  // A QuickTime name gets a QuickTime file whatever the codec: one written
  // as MPEG-4 under it would say it is what it is not.
  const MovieContainer file =
      ov_fs::named_file(destinationURL_) == ov_fs::NamedFile::QuickTime ? MovieContainer::QuickTime : container;
  run->writer = MovieWriter::create(exportFile_->workingFile(), file, status);
  if (!run->writer) {
    finishWithError(writerError(status));
    return;
  }
#ifdef ORVELUNE_QA_HOOKS
  if (hooks_.failAppendsAfter) run->writer->failAppendsAfterForTesting(*hooks_.failAppendsAfter);
#endif
  MovieVideoSettings settings;
  settings.codec = exporting::videoCodecFor(codec_);
  settings.width = width;
  settings.height = height;
  settings.pixels = pixels;
  settings.timescale = run->timescale;
  settings.frameRate = frameRate_;
  settings.averageBitRate = exporting::averageBitRate(codec_, width, height, frameRate_);
  settings.maxKeyFrameIntervalSeconds = 2;
  settings.lowPriorityEncoder = true;
  if (status = run->writer->addVideo(settings); status.failed) {
    finishWithError(writerError(status));
    return;
  }
  if (run->sound && run->sound->addTrack(*run->writer).failed) {
    warn("audio passthrough unsupported for this track; exporting video only");
    run->sound.reset();
  }
  if (status = run->writer->start(std::llround(firstSeconds * run->timescale)); status.failed) {
    finishWithError(writerError(status));
    return;
  }
  log::write(log::Level::Info, "export", "rendering %zux%zu %.2fs -> %s", std::size_t(width), std::size_t(height),
             durationSeconds_.load(), destinationURL_.filename().c_str());
  startPumps(run);
}

std::optional<Error> OVLExportSession::warmUp(ExportRun& run, const Sample& first) {
  if (!(feedbackWarmupSeconds_ > 0) || !(parameters_.feedback > 0) || parameters_.feedbackMode != kFeedbackContinuous) {
    return std::nullopt;
  }
  warming_ = true;
  const std::int64_t count = exporting::warmupFrameCount(feedbackWarmupSeconds_, frameRate_);
  // Indices run up to −1, straight into the first written frame's 0.
  for (std::int64_t i = -count; i < 0 && !cancelled_; ++i) {
    warmupIndex_ = i;
    if (std::optional<Error> error = processSample(first, run)) {
      warming_ = false;
      return error;
    }
    exporting::PendingExportFrame& oldest = *pendingFrames_.front();
    oldest.commandBuffer.waitUntilCompleted();
    if (oldest.commandBuffer.status() != gpu::CommandBufferStatus::Completed) {
      warming_ = false;
      return exportError(7, "GPU error during feedback warm-up.");
    }
    pendingFrames_.pop_front();  // settles the feedback; never written
  }
  warming_ = false;
  return std::nullopt;
}

void OVLExportSession::startPumps(const std::shared_ptr<ExportRun>& run) {
  run->encoder = std::make_unique<exporting::FrameEncoder>(
      *run->writer, [this](const exporting::FrameEncoder::Frame& written) { frameWritten(*written.picture, written.seconds); },
      encoderDepth_);
  run->group.enter();
  videoQueue_->async(holding([this, run] { videoPump(*run); }));
  if (run->sound) {
    run->group.enter();
    audioQueue_->async(holding([this, run] { audioPump(*run); }));
  }
  run->group.notify(*videoQueue_, holding([this, run] { finishExport(run); }));
}

void OVLExportSession::videoPump(ExportRun& run) {
  using Track = MovieWriter::Track;
  // Records the first reason to stop; the pump then winds down.
  auto stop = [&](Error error) {
    if (!run.error) run.error = run.writer->failed() ? writerError(run.writer->error()) : std::move(error);
    cancelled_ = true;
  };
  auto prepareNext = [&] {
    SampleRef sample = run.ahead->next();
    if (!sample) {
      run.readerExhausted = true;
      if (!run.reader->error().empty()) stop(readerError(run.reader->error()));
      return;
    }
    run.decodedEnd = std::max(run.decodedEnd, sample->time + 1.0 / frameRate_);
    auto frame = std::make_unique<exporting::PreparedFrame>();
    if (std::optional<Error> error = prepareSample(*sample, *frame, run)) {
      stop(*error);
      return;
    }
    run.prepared = std::move(frame);
  };
  while (!run.videoDone) {
    if (run.encoder->failed()) stop(exportError(8, "The encoder rejected a frame."));
    if (!run.writer->waitUntilReady(Track::Video, cancelled_) && run.writer->failed()) cancelled_ = true;
    if (cancelled_) {
      // A cancel while paused ends as the paused frame does, wherever the pump was held.
      if (paused_ && !run.error && !run.writer->failed()) {
        run.error = exportError(kUserCancelledErrorCode, "Render cancelled.");
      }
      pendingFrames_.clear();
      run.prepared.reset();
      break;
    }
    const std::size_t pending = pendingFrames_.size();
    const std::size_t lanes = run.lanes.size() + 1;
    const auto laneFree = [&](std::size_t lane) {
      return std::none_of(pendingFrames_.begin(), pendingFrames_.end(),
                          [lane](const auto& frame) { return frame->lane == lane && !*frame->done; });
    };
    const bool more = run.prepared || !run.readerExhausted;
    // The GPU is fed first, a frame on each lane at a time; finished frames
    // wait for the writer meanwhile, one more than the lanes at most.
    if (more && pending <= lanes) {
      if (!run.prepared) {
        prepareNext();
        continue;
      }
      if (laneFree(run.prepared->lane)) {
        const std::unique_ptr<exporting::PreparedFrame> frame = std::move(run.prepared);
        if (std::optional<Error> error = renderPrepared(*frame, run)) stop(*error);
        continue;
      }
    }
    if (pending == 0) break;
    if (!*pendingFrames_.front()->done) {
      // The next frame is decoded and uploaded while the GPU renders, so
      // that only its encoding is left between two frames on the GPU.
      if (more && !run.prepared) {
        prepareNext();
        continue;
      }
      pendingFrames_.front()->commandBuffer.waitUntilCompleted();
      continue;
    }
    // The final frame, the last one once the source is exhausted, closes the loop seam.
    if (std::optional<Error> error = appendPendingFrame(run, run.readerExhausted && pending == 1)) stop(*error);
  }
  run.encoder->finish(cancelled_);
  if (run.encoder->failed() && !run.error) stop(exportError(8, "The encoder rejected a frame."));
  // Their devices go here, on the pump's thread, as soon as their frames are written.
  run.lanes.clear();
  run.writer->markFinished(Track::Video);
  run.videoDone = true;
  run.group.leave();
}

void OVLExportSession::audioPump(ExportRun& run) {
  while (!run.audioDone) {
    if (!run.writer->waitUntilReady(MovieWriter::Track::Audio, cancelled_) || cancelled_) break;
    if (run.sound->appendNext(*run.writer) != exporting::SoundSource::Next::Appended) break;
  }
  run.writer->markFinished(MovieWriter::Track::Audio);
  run.audioDone = true;
  run.group.leave();
}

void OVLExportSession::finishExport(const std::shared_ptr<ExportRun>& run) {
  if (run->writer->failed() && !run->error) run->error = writerError(run->writer->error());
  // A reader that ended without a word where the pictures ran out early.
  if (!run->error && !cancelled_ &&
      exporting::endsShort(run->decodedEnd, run->declaredEnd,
                           std::max(kDecodeSlackFrames / frameRate_, kDecodeSlackSeconds)))
    run->error = cutShort(run->decodedEnd, run->declaredEnd);
  if (run->error || cancelled_) {
    run->writer->cancel();
    finishWithError(run->error ? *run->error : userCancelled());
    return;
  }
  const Status finished = run->writer->finish();
  if (finished.failed) {
    finishWithError(writerError(finished));
    return;
  }
  if (cancelled_) {
    finishWithError(userCancelled());
    return;
  }
  if (const Status published = exportFile_->publish(); published.failed) {
    finishWithError(exportError(4, published.message));
    return;
  }
  const double elapsed = detail::hostSeconds() - startTime_;
  log::write(log::Level::Info, "export", "rendered %llu frames in %.2fs (%.1f fps)",
             static_cast<unsigned long long>(frames_), elapsed, elapsed > 0 ? double(frames_) / elapsed : 0.0);
  progress_ = 1;
  finishWithError(std::nullopt);
}

}  // namespace orvelune::media
