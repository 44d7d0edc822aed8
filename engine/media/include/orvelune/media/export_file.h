// The guard between a long render and the file the user asked for. The
// writer writes into a private working folder next to the destination; the
// destination may not be one of the render's inputs by any path or link; an
// existing destination is replaced only when asked, only if it is a regular
// file and only if nobody changed it meanwhile; the finished file moves into
// place with one rename that never overwrites a file it was not allowed to;
// and the working folder goes with the object, whatever happened.
//
// Not thread-safe: one owner calls it from one thread at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "orvelune/media/working_folder.h"
#include "orvelune/status.h"

namespace orvelune::media {

class ExportFile {
 public:
  // What the destination was when prepare ran.
  struct Identity {
    std::int64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    friend bool operator==(const Identity&, const Identity&) = default;
  };

  ExportFile() = default;
  // Removes the working folder and everything in it.
  ~ExportFile();
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;

  // Once, before the writer starts. Relative destinations are taken against
  // the current folder. Empty protected inputs are ignored. Working folders
  // that ended runs left beside the destination go first, said in one line.
  Status prepare(const std::filesystem::path& destination,
                 std::vector<std::filesystem::path> protectedInputs, bool overwrite);
  // The destination against the rules, touching nothing.
  Status validate() const;
  // Once, after the writer has finished the working file.
  Status publish();

  const std::filesystem::path& destination() const { return destination_; }
  const std::filesystem::path& workingFolder() const { return workingFolder_; }
  // Where the writer writes: the working folder / the destination's name.
  const std::filesystem::path& workingFile() const { return workingFile_; }
  const std::vector<std::filesystem::path>& protectedInputs() const { return protectedInputs_; }
  const std::optional<Identity>& recordedIdentity() const { return recordedIdentity_; }
  bool overwrite() const { return overwrite_; }
  bool prepared() const { return prepared_; }

 private:
  std::filesystem::path destination_;
  WorkingFolder folder_;
  std::filesystem::path workingFolder_;
  std::filesystem::path workingFile_;
  std::vector<std::filesystem::path> protectedInputs_;
  std::optional<Identity> recordedIdentity_;
  bool overwrite_ = false;
  bool prepared_ = false;
};

// Moves `from` to `to` in one step unless something already exists at `to`
// (then EEXIST). Where the file system cannot rename without replacing, it
// links the file under the new name (which fails when the name exists) and
// then removes the old name; it never falls back to a replacing rename.
std::error_code moveWithoutReplacing(const std::filesystem::path& from,
                                     const std::filesystem::path& to);
// That fallback on its own: link, then unlink.
std::error_code moveByLinking(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace orvelune::media
