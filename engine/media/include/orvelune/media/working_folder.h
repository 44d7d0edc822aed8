// The private folders ".orvelune-export-XXXXXX" that a file being written
// lives in beside its destination. The writing process holds a lock on its
// folder for as long as the folder exists; a process that is killed lets go
// of it with its last breath, so the folders of runs that are gone can be
// told from those of runs still writing, in this process or another.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace orvelune::media {

inline constexpr char kWorkingFolderPrefix[] = ".orvelune-export-";

class WorkingFolder {
 public:
  WorkingFolder() = default;
  // Lets go of the lock; removes nothing (see remove()).
  ~WorkingFolder();
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

  // Makes a new folder in `parent`, private to the user, and holds it. 0 or
  // the errno value of the failure.
  int make(const std::filesystem::path& parent);
  // Removes the folder and everything in it, then lets go of it.
  void remove();

  const std::filesystem::path& path() const { return path_; }
  bool made() const { return !path_.empty(); }

 private:
  std::filesystem::path path_;
  int lock_ = -1;
};

struct SweptFolders {
  std::size_t count = 0;
  std::uintmax_t bytes = 0;
};

// Removes the working folders in `parent` that no running process holds,
// with what the killed writes left in them. Folders of other users, links
// and anything else under the prefix stay.
SweptFolders removeAbandonedWorkingFolders(const std::filesystem::path& parent);

// The one line that says what was removed, "" when nothing was.
std::string sweptFoldersText(const SweptFolders& swept, const std::filesystem::path& parent);

}  // namespace orvelune::media
