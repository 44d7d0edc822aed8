#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <system_error>

#include "orvelune/exec/queue.h"
#include "orvelune/log.h"
#include "orvelune/media/song_mux.h"
#include "orvelune/media/working_folder.h"
#include "song_muxer.h"

namespace orvelune::media {

namespace {

using detail::SongMuxer;

std::string reasonOf(int code) {
  std::string reason = std::generic_category().message(code);
  if (!reason.empty()) reason[0] = char(std::tolower(static_cast<unsigned char>(reason[0])));
  return reason + ".";
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// A folder of our own beside the movie for the file being written. Whatever
// happens, only what we made in it is removed, and then the folder.
class MuxFolder {
 public:
  explicit MuxFolder(const std::filesystem::path& beside) : error_(folder_.make(beside)) {}
  ~MuxFolder() {
    if (!folder_.made()) return;
    if (!file_.empty()) ::unlink(file_.c_str());
    ::rmdir(folder_.path().c_str());
  }
  bool made() const { return folder_.made(); }
  int error() const { return error_; }
  // The path of a file in the folder that will be removed unless published.
  std::filesystem::path file(const std::string& name) {
    file_ = folder_.path() / name;
    return file_;
  }
  void published() { file_.clear(); }

 private:
  WorkingFolder folder_;
  int error_ = 0;
  std::filesystem::path file_;
};

bool flushToDisk(const std::filesystem::path& path, mode_t mode) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool done = ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  ::close(fd);
  return done;
}

void flushFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::optional<AudioError> muxSong(const std::filesystem::path& movie, const std::filesystem::path& song,
                                  std::vector<OVLSongSegment> segments, std::vector<std::string>& warnings) {
  auto failure = [](std::string message) { return AudioError{.message = std::move(message)}; };
  if (segments.empty()) return failure(detail::kNothingToLay);
  // Work beside the file itself when the movie is reached through a link.
  std::error_code ignored;
  std::filesystem::path target = std::filesystem::canonical(movie, ignored);
  if (target.empty()) target = movie;

  struct stat before {};
  const bool exists = ::stat(target.c_str(), &before) == 0;
  AudioError error;
  auto muxer = SongMuxer::open(target, song, std::move(segments), &error);
  if (muxer == nullptr) return error;
  if (!exists) return failure(detail::kCouldNotRead);

  MuxFolder folder(target.parent_path());
  if (!folder.made()) {
    log::write(log::Level::Error, "audio", "song mux: working folder: %s", reasonOf(folder.error()).c_str());
    return failure(detail::kCouldNotWrite);
  }
  const std::filesystem::path output = folder.file(target.stem().string() + ".withsong.mov");
  if (!muxer->write(output, &error)) return error;
  warnings = muxer->warnings();
  muxer.reset();
  if (!flushToDisk(output, before.st_mode & 07777)) {
    log::write(log::Level::Error, "audio", "song mux: flushing: %s", reasonOf(errno).c_str());
    return failure(detail::kCouldNotWrite);
  }

  // Replace the movie only if it is still the file that was read.
  struct stat now {};
  if (::stat(target.c_str(), &now) != 0 || !sameFile(before, now)) {
    return failure("Couldn't replace the recording: it changed while the song was laid onto it.");
  }
  if (::rename(output.c_str(), target.c_str()) != 0) {
    return failure("Couldn't replace the recording: " + reasonOf(errno));
  }
  folder.published();
  flushFolder(target.parent_path());
  return std::nullopt;
}

}  // namespace

void OVLMuxSongIntoMovie(const std::filesystem::path& movie, const std::filesystem::path& song,
                         std::vector<OVLSongSegment> segments, MuxCompletion completion) {
  // One mux at a time; the queue finishes a running mux before the process
  // ends, so no working folder is left behind.
  static exec::SerialQueue queue("studio.quillfen.orvelune.mux");
  queue.async([movie, song, segments = std::move(segments), completion = std::move(completion),
               main = exec::mainQueue()]() mutable {
    std::vector<std::string> warnings;
    std::optional<AudioError> error = muxSong(movie, song, std::move(segments), warnings);
    main->async([completion = std::move(completion), error = std::move(error), warnings = std::move(warnings)] {
      if (completion) completion(error, warnings);
    });
  });
}

}  // namespace orvelune::media
