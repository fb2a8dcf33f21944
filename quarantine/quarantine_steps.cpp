#include "quarantine/quarantine_steps.h"

#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "quarantine/cls_qua.h"
#include "quarantine/container_names.h"

namespace karvo {
namespace {

// The decoded bytes of a sound container; false for anything else.
bool DecodeSound(Bytes& bytes) {
  ClsQua qua;
  const QuaStatus status = qua.DecodeByte(bytes);
  return status == QuaStatus::kOk || status == QuaStatus::kStored;
}

// Partial files a stopped quarantine or restore left behind: a container
// being written (its original was never touched: the container is checked
// before it takes its name) or a file being restored (its container stays
// until the restored file has its name). Either holds nothing that is not
// elsewhere. Returns how many went.
size_t RemoveLeftOverParts(QuarantineFileSystem& fs, const std::string& folder,
                           const std::vector<std::string>& names, const std::string& spared) {
  size_t removed = 0;
  for (const std::string& name : names) {
    if (!std::string_view(name).ends_with(kPartialContainerEnding)) continue;
    const std::string container = name.substr(0, name.size() - (sizeof kPartialContainerEnding - 1));
    if (!IsContainerName(container) || folder + name == spared) continue;
    if (fs.Remove(folder + name)) ++removed;
  }
  return removed;
}

// Writes `container` (the encoded file) under its partial name, reads it
// back and decodes it; true when it gives `plain` again. The partial file
// is removed on failure.
bool WriteChecked(QuarantineFileSystem& fs, const std::string& partial, Bytes container,
                  const Bytes& plain, StoreFailure& failure) {
  if (!fs.WriteNew(partial, container)) {
    failure = StoreFailure::kWriteFailed;
    return false;
  }
  container = Bytes();  // not held while the copy is read back
  Bytes back;
  bool sound = fs.Read(partial, back) == FileStatus::kOk && DecodeSound(back) && back == plain;
  if (!sound) {
    fs.Remove(partial);
    failure = StoreFailure::kNotSound;
  }
  return sound;
}

StoreResult Store(QuarantineFileSystem& fs, const std::string& folder, const std::string& path,
                  const std::string& title,
                  const std::function<void(const std::string& container)>& stored) {
  StoreResult result;
  if (!fs.MakeFolder(folder)) {
    result.failure = StoreFailure::kNoFolder;
    return result;
  }
  Bytes plain;
  // An empty file has nothing to keep (and no container of its own).
  if (fs.Read(path, plain) != FileStatus::kOk || plain.empty()) {
    result.failure = StoreFailure::kUnreadable;
    return result;
  }
  // One listing serves the clean-up and the first number to try.
  const std::vector<std::string> names = fs.FileNames(folder);
  const size_t files = names.size() - RemoveLeftOverParts(fs, folder, names, path);

  Bytes container = plain;
  ClsQua().EncodeByte(container);
  auto taken = [&](const std::string& name) {
    return fs.Exists(folder + name) || fs.Exists(folder + name + kPartialContainerEnding);
  };
  std::string name = FreeContainerName(title, path, files + 1, taken);
  const std::string partial = folder + name + kPartialContainerEnding;
  if (!WriteChecked(fs, partial, std::move(container), plain, result.failure)) return result;
  // A container that took the name meanwhile is never replaced: the next
  // free name is taken instead.
  for (int attempt = 0; !fs.Rename(partial, folder + name); ++attempt) {
    if (attempt == 16 || !fs.Exists(folder + name)) {
      fs.Remove(partial);
      result.failure = StoreFailure::kWriteFailed;
      return result;
    }
    name = FreeContainerName(title, path, 1, taken);
  }
  result.container = folder + name;
  result.stored = true;
  if (stored) stored(result.container);

  // The container is sound: now the original goes, emptied first so that a
  // file that cannot be deleted no longer holds the threat.
  const bool emptied = fs.Empty(path);
  result.removed = fs.Remove(path);
  if (result.removed) {
    result.failure = StoreFailure::kNone;
  } else {
    result.failure = StoreFailure::kNotRemoved;
    // The original still holds its bytes: taking the container back leaves
    // everything as it was. An emptied original leaves the container as the
    // only copy, so it stays.
    if (!emptied && fs.Remove(result.container)) {
      result.stored = false;
      result.container.clear();
    }
  }
  return result;
}

}  // namespace

StoreResult StoreFile(QuarantineFileSystem& fs, const std::string& folder, const std::string& path,
                      const std::string& title,
                      const std::function<void(const std::string& container)>& stored) {
  try {
    return Store(fs, folder, path, title, stored);
  } catch (const std::bad_alloc&) {  // a file larger than memory allows: nothing happened
  } catch (const std::length_error&) {
  }
  StoreResult result;
  result.failure = StoreFailure::kUnreadable;
  return result;
}

size_t ClearLeftOverParts(QuarantineFileSystem& fs, const std::string& folder) {
  try {
    return RemoveLeftOverParts(fs, folder, fs.FileNames(folder), "");
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

RestoreResult RestoreFile(QuarantineFileSystem& fs, const std::string& folder,
                          const std::string& name) {
  RestoreResult result;
  // Only a container is decoded: any other file would be "restored" onto a
  // name of its own and then deleted as if it were a container.
  const std::string restored = RestoredName(name);
  if (restored.empty()) {
    result.failure = RestoreFailure::kNotContainer;
    return result;
  }
  try {
    Bytes plain;
    if (fs.Read(folder + name, plain) != FileStatus::kOk) {
      result.failure = RestoreFailure::kUnreadable;
      return result;
    }
    if (!DecodeSound(plain)) {
      result.failure = RestoreFailure::kNotSound;
      return result;
    }
    // Written and read back under the container's partial name, then given
    // the restored name: a restore stopped half way never leaves a cut file
    // under a name the user takes for the restored one. While the container
    // exists no quarantine writes its partial name, so one found there is a
    // stopped restore's.
    const std::string partial = folder + name + kPartialContainerEnding;
    if (fs.Exists(partial)) fs.Remove(partial);
    if (!fs.WriteNew(partial, plain)) {
      result.failure = RestoreFailure::kWriteFailed;
      return result;
    }
    Bytes back;
    if (fs.Read(partial, back) != FileStatus::kOk || back != plain) {
      fs.Remove(partial);  // ours, and not the file it should be
      result.failure = RestoreFailure::kWriteFailed;
      return result;
    }
    back = Bytes();
    auto taken = [&](const std::string& n) { return fs.Exists(folder + n); };
    std::string target = folder + FreeRestoreName(restored, taken);
    // A file that took the name meanwhile is never replaced.
    for (int attempt = 0; !fs.Rename(partial, target); ++attempt) {
      if (attempt == 16 || !fs.Exists(target)) {
        fs.Remove(partial);
        result.failure = RestoreFailure::kWriteFailed;
        return result;
      }
      target = folder + FreeRestoreName(restored, taken);
    }
    result.failure = RestoreFailure::kNone;
    result.target = target;
  } catch (const std::bad_alloc&) {
    result.failure = RestoreFailure::kUnreadable;
  } catch (const std::length_error&) {
    result.failure = RestoreFailure::kUnreadable;
  }
  return result;
}

ContainerCheck CheckContainer(Bytes bytes) {
  ContainerCheck check;
  ClsQua qua;
  QuaStatus status;
  try {
    status = qua.DecodeByte(bytes);
  } catch (const std::bad_alloc&) {
    status = QuaStatus::kCorrupt;
  } catch (const std::length_error&) {
    status = QuaStatus::kCorrupt;
  }
  switch (status) {
    case QuaStatus::kStored:
      check.form = ContainerCheck::Form::kStored;
      check.sound = true;
      break;
    case QuaStatus::kOk:
      check.form = ContainerCheck::Form::kCoded;
      check.sound = true;
      break;
    case QuaStatus::kChecksumError:
    case QuaStatus::kCorrupt:
      check.form = ContainerCheck::Form::kCoded;
      break;
    case QuaStatus::kIdentificationError:
      break;
  }
  if (check.sound) check.plain_size = bytes.size();
  return check;
}

}  // namespace karvo
