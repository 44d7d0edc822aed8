/*
 * Lets an export be written beside its destination and moved there only once it is complete.
 * prepare() checks the path, makes a private folder and names the working file in it; the caller
 * fills that file, and publish() checks again before moving it into place. Destroying the object
 * removes the folder with whatever is still inside, so publish() has to come first.
 */
#include "orvelune/media/export_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>
#include <utility>

#include "orvelune/log.h"

namespace orvelune::media {

namespace fs = std::filesystem;

namespace {

const char* const kInputMessage = "Choose an output different from every input file.";
const char* const kExistsMessage =
    "The output already exists. Choose a new path or explicitly replace it.";
const char* const kRegularFileMessage =
    "The output must be a regular file, not a folder or symbolic link.";
const char* const kChangedMessage = "The output changed while rendering. Choose a new output path.";

std::string systemText(int error) { return std::generic_category().message(error); }

// A rewrite in place keeps device and inode, so size and modification time are taken as well to
// tell a changed file.
ExportFile::Identity identityOf(const struct stat& s) {
  return {static_cast<std::int64_t>(s.st_dev), static_cast<std::uint64_t>(s.st_ino),
          static_cast<std::int64_t>(s.st_size), static_cast<std::int64_t>(s.st_mtim.tv_sec),
          static_cast<std::int64_t>(s.st_mtim.tv_nsec)};
}

// Resolved paths are compared first, which also works for a destination that doesn't exist yet;
// the second test needs both files to exist.
bool isInput(const fs::path& input, const fs::path& destination) {
  std::error_code a, b;
  const fs::path canonicalInput = fs::weakly_canonical(input, a);
  const fs::path canonicalDestination = fs::weakly_canonical(destination, b);
  if (!a && !b && canonicalInput == canonicalDestination) return true;
  // A hard link, or the same file seen through a second mount point.
  struct stat in {}, out {};
  return ::stat(input.c_str(), &in) == 0 && ::stat(destination.c_str(), &out) == 0 &&
         in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

}  // namespace

// link() fails when the target name is taken, so this fallback refuses to replace a file just as
// the exclusive rename does.
std::error_code moveByLinking(const fs::path& from, const fs::path& to) {
  if (::link(from.c_str(), to.c_str()) != 0) return {errno, std::generic_category()};
  if (::unlink(from.c_str()) != 0) return {errno, std::generic_category()};
  return {};
}

std::error_code moveWithoutReplacing(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  const int error = errno;
  // File systems without the exclusive rename say so with these.
  if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) return moveByLinking(from, to);
  return {error, std::generic_category()};
}

ExportFile::~ExportFile() { folder_.remove(); }

// Runs in both prepare() and publish(). An input is refused even when overwriting is allowed.
Status ExportFile::validate() const {
  for (const fs::path& input : protectedInputs_) {
    if (!input.empty() && isInput(input, destination_)) return Status::failure(kInputMessage);
  }
  struct stat now {};
  // lstat doesn't follow links, so a symbolic link is seen as itself and refused below as no
  // regular file.
  if (::lstat(destination_.c_str(), &now) != 0) return Status::success();
  if (!overwrite_) return Status::failure(kExistsMessage);
  if (!S_ISREG(now.st_mode)) return Status::failure(kRegularFileMessage);
  // During prepare() no identity is recorded yet. In publish(), a file that appeared since then
  // has none to match and is refused, as is one whose identity differs.
  if (!prepared_) return Status::success();
  if (!recordedIdentity_ || *recordedIdentity_ != identityOf(now)) {
    return Status::failure(kChangedMessage);
  }
  return Status::success();
}

Status ExportFile::prepare(const fs::path& destination, std::vector<fs::path> protectedInputs,
                           bool overwrite) {
  // The folder path is set only once the folder exists, so a prepare() that failed earlier can be
  // tried again.
  if (!workingFolder_.empty()) return Status::failure("This export already has a working file.");
  std::error_code error;
  // An absolute path keeps meaning the same file should the working directory change before
  // publish().
  fs::path absolute = fs::absolute(destination, error);
  if (error) absolute = destination;
  destination_ = absolute.lexically_normal();
  protectedInputs_ = std::move(protectedInputs);
  overwrite_ = overwrite;

  if (Status status = validate(); status.failed) return status;
  // A path that names a folder ("out/", "..") has no file name to write.
  const fs::path name = destination_.filename();
  if (name.empty() || name == "." || name == "..") return Status::failure(kRegularFileMessage);
  // Found now, not once the whole movie has rendered into a name no folder takes.
  if (name.native().size() > NAME_MAX) return Status::failure("Could not create the output: " + systemText(ENAMETOOLONG));

  // What killed runs left here goes before this run adds its own.
  const fs::path parent = destination_.parent_path();
  if (const std::string swept = sweptFoldersText(removeAbandonedWorkingFolders(parent), parent); !swept.empty()) {
    log::write(log::Level::Default, "export", "%s", swept.c_str());
    std::fprintf(stderr, "orvelune: export: %s\n", swept.c_str());
  }
  if (const int error = folder_.make(parent); error != 0) {
    return Status::failure("Could not create export working folder: " + systemText(error));
  }
  workingFolder_ = folder_.path();
  // The working file keeps the destination's own name, extension included, and sits below the same
  // parent, so that a rename can move it.
  workingFile_ = workingFolder_ / name;

  struct stat existing {};
  if (::lstat(destination_.c_str(), &existing) == 0) recordedIdentity_ = identityOf(existing);
  prepared_ = true;
  return Status::success();
}

Status ExportFile::publish() {
  if (workingFile_.empty()) return Status::failure("No export working file.");
  if (Status status = validate(); status.failed) return status;
  std::error_code error;
  // rename() swaps the new file in as one step, so the path names either the old file or the
  // finished one.
  if (overwrite_ && recordedIdentity_) {
    if (::rename(workingFile_.c_str(), destination_.c_str()) != 0) {
      error = {errno, std::generic_category()};
    }
  } else {
    // Nothing was there to replace: whatever appeared since stays untouched.
    error = moveWithoutReplacing(workingFile_, destination_);
  }
  if (error) return Status::failure("Could not save the completed export: " + error.message());
  return Status::success();
}

}  // namespace orvelune::media
