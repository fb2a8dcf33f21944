// Storing a file in the quarantine folder and giving it back, over the file
// operations the steps need (a port: the Windows side implements it, tests
// hand in a file system that fails where they want).
//
// Nothing is lost on the way: the container is written under a temporary
// name, read back and decoded, and takes its final name only when it gives
// the file's bytes back; only then is the original emptied and deleted. If
// the program stops at any point, the original or a sound container (or
// both) is there. Restores write a new file and never replace one.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/file_bytes.h"

namespace karvo {

class QuarantineFileSystem {
 public:
  virtual ~QuarantineFileSystem() = default;
  // True when the folder exists afterwards (made when missing).
  virtual bool MakeFolder(const std::string& folder) = 0;
  // Names of the files (not folders) directly in `folder`, in listing order.
  virtual std::vector<std::string> FileNames(const std::string& folder) = 0;
  // Something (a file or a folder) is at the path.
  virtual bool Exists(const std::string& path) = 0;
  virtual FileStatus Read(const std::string& path, Bytes& out) = 0;
  // Creates a new file holding exactly `data`, on the disk before it
  // returns. False when something is at the path already or the write
  // fails; nothing of a failed write is left.
  virtual bool WriteNew(const std::string& path, const Bytes& data) = 0;
  // Gives the file `from` the name `to` in the same folder; never replaces
  // (false when `to` exists).
  virtual bool Rename(const std::string& from, const std::string& to) = 0;
  // Cuts the file to 0 bytes.
  virtual bool Empty(const std::string& path) = 0;
  // Deletes the file, read-only, hidden and system ones too; true when
  // nothing is left at the path.
  virtual bool Remove(const std::string& path) = 0;
};

// A container being written gets this ending until it has been checked, and
// so does a file being restored from a container (after the container's
// name) until it has been read back. A file with it is left over from a stop
// in the middle of a quarantine or a restore; the original or the container
// was never touched, so the next start and the next quarantine remove it.
inline constexpr char kPartialContainerEnding[] = ".part";

// Removes the partial files a stopped quarantine or restore left in
// `folder` (given with its trailing separator): only names that are a
// container's name followed by the partial ending. Returns how many went.
size_t ClearLeftOverParts(QuarantineFileSystem& fs, const std::string& folder);

enum class StoreFailure {
  kNone,
  kNoFolder,      // the quarantine folder cannot be made
  kUnreadable,    // the file is missing, empty, a folder or cannot be read
  kWriteFailed,   // the container cannot be written (folder not writable, disk full)
  kNotSound,      // the container read back does not give the file's bytes
  kNotRemoved,    // the original cannot be emptied or deleted
};

struct StoreResult {
  StoreFailure failure = StoreFailure::kUnreadable;
  bool stored = false;    // a sound container is kept
  bool removed = false;   // the original is gone
  std::string container;  // full path of the kept container; "" when none
};

// Stores `path` in `folder` (given with its trailing separator) under the
// first free container name from the folder's file count + 1 on. `title`
// is the file's title as Explorer shows it. `stored`, when set, runs once
// the container is in place and before the original is touched.
//
// Outcomes: stored and removed (success); nothing stored and the original
// unchanged (every failure up to the removal; a container whose original
// cannot be emptied is taken back); stored but not removed (the original
// was emptied, the container holds the only copy and stays).
StoreResult StoreFile(QuarantineFileSystem& fs, const std::string& folder, const std::string& path,
                      const std::string& title,
                      const std::function<void(const std::string& container)>& stored = {});

enum class RestoreFailure {
  kNone,
  kNotContainer,  // the name does not end in ".kvo" and digits
  kUnreadable,    // the container cannot be read
  kNotSound,      // not a container, damaged, or its checksum fails
  kWriteFailed,   // the restored file cannot be written in full
};

struct RestoreResult {
  RestoreFailure failure = RestoreFailure::kNotContainer;
  std::string target;  // full path of the restored file; "" when none
};

// Decodes the container `name` of `folder` into a new file of that folder
// named RestoredName(name), or the first free variant of it
// (FreeRestoreName): written under the partial name first, read back, then
// renamed. The container is left in place:
// the caller deletes it once the restore has succeeded.
RestoreResult RestoreFile(QuarantineFileSystem& fs, const std::string& folder,
                          const std::string& name);

// What a file of the quarantine folder holds, as `karvo-qua list` and the
// checks show it.
struct ContainerCheck {
  enum class Form { kCoded, kStored, kNone };
  Form form = Form::kNone;  // "HE3", "HE0" or no container at all
  uint64_t plain_size = 0;  // bytes it decodes to (0 when not sound)
  bool sound = false;       // decodes in full with a matching checksum
};
ContainerCheck CheckContainer(Bytes bytes);

}  // namespace karvo
