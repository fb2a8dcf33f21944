/*
 * Moves files into the quarantine on Windows and reads it back. WindowsQuarantineFiles maps the
 * QuarantineFileSystem steps onto wide-character file API calls; StoreFile, RestoreFile and
 * ClearLeftOverParts drive those steps. QuarantineFile prepares the file first (title, attributes
 * cleared, one yield, the processes using it ended), then stores it, puts its attributes back if
 * it stayed, and writes one activity log line for every outcome. Each entry point builds its own
 * adapter, which holds no state.
 */
#include "remedy/quarantine_store.h"

#include <windows.h>

#include <algorithm>

#include "core/file_bytes.h"
#include "quarantine/quarantine_steps.h"
#include "remedy/activity_log.h"
#include "remedy/file_utils.h"
#include "remedy/forced_removal.h"
#include "remedy/process_control.h"
#include "remedy/tree_removal.h"
#include "winapi/file_api.h"
#include "winapi/find_files.h"
#include "winapi/unique_handle.h"
#include "winapi/wide_text.h"

namespace karvo {
namespace {

// 1 MiB pieces, small enough for the DWORD length that WriteFile takes.
constexpr DWORD kWriteChunk = 1 << 20;

std::string WithoutTrailingBackslash(const std::string& folder) {
  // Only one trailing backslash is removed.
  return !folder.empty() && folder.back() == '\\' ? folder.substr(0, folder.size() - 1) : folder;
}

// The quarantine steps on the Windows file system. Paths are UTF-8, through
// the W functions.
class WindowsQuarantineFiles final : public QuarantineFileSystem {
 public:
  bool MakeFolder(const std::string& folder) override {
    const std::string path = WithoutTrailingBackslash(folder);
    // True when the folder was made or already exists as a folder; a file of that name gives
    // false.
    return win::CreateFolderAt(path) || win::IsFolder(path);
  }

  std::vector<std::string> FileNames(const std::string& folder) override {
    std::vector<std::string> names;
    for (const win::FoundFile& entry : win::FolderEntries(WithoutTrailingBackslash(folder))) {
      // Only files are listed; sub-folders are dropped.
      if (!entry.IsFolder()) names.push_back(entry.name);
    }
    return names;
  }

  bool Exists(const std::string& path) override { return win::Exists(path); }

  FileStatus Read(const std::string& path, Bytes& out) override {
    return ReadWholeFile(path, out);
  }

  // CREATE_NEW, written in pieces and flushed to the disk before the handle
  // closes; a failed write (disk full, folder not writable) leaves nothing.
  bool WriteNew(const std::string& path, const Bytes& data) override {
    const std::wstring wide = removal::ApiPath(path);
    bool ok = false;
    {
      // CREATE_NEW fails when the name exists, so an existing container is never overwritten or
      // deleted below; no sharing is allowed while writing.
      win::UniqueHandle file(CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!file) return false;
      ok = true;
      for (size_t at = 0; ok && at < data.size();) {
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(kWriteChunk, data.size() - at));
        DWORD written = 0;
        // A short write counts as a failure and ends the loop.
        ok = WriteFile(file.Get(), data.data() + at, piece, &written, nullptr) && written == piece;
        at += written;
      }
      ok = ok && FlushFileBuffers(file.Get());
      // Release hands the handle to CloseHandle, so a failed close also fails the write and the
      // wrapper does not close it a second time.
      ok = CloseHandle(file.Release()) && ok;
    }
    // Only the file this call created is deleted, so no partial container is left.
    if (!ok) DeleteFileW(wide.c_str());
    return ok;
  }

  bool Rename(const std::string& from, const std::string& to) override {
    // With no MOVEFILE_REPLACE_EXISTING the rename fails when the target exists;
    // MOVEFILE_WRITE_THROUGH returns only once the move is on disk.
    return MoveFileExW(removal::ApiPath(from).c_str(), removal::ApiPath(to).c_str(),
                       MOVEFILE_WRITE_THROUGH) != 0;
  }

  // Opening for writing with truncation empties the file.
  bool Empty(const std::string& path) override {
    // TRUNCATE_EXISTING fails for a missing file, so no empty file is created.
    win::UniqueHandle file(CreateFileW(removal::ApiPath(path).c_str(), GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                       nullptr));
    return static_cast<bool>(file);
  }

  // ForceDeleteFile, then the plain delete (which also takes a path the
  // forced one refuses, a UNC path say).
  bool Remove(const std::string& path) override {
    if (!ForceDeleteFile(path)) removal::RemoveFileForced(path);
    // Success is judged by the file being gone, not by what either delete returned.
    return !win::Exists(path);
  }
};

std::string NameOf(const std::string& path) { return FileNamePart(path); }

std::string FailureWords(StoreFailure failure) {
  switch (failure) {
    case StoreFailure::kNone:
      return "";
    case StoreFailure::kNoFolder:
      return "the quarantine folder cannot be made";
    case StoreFailure::kUnreadable:
      return "the file cannot be read or is empty";
    case StoreFailure::kWriteFailed:
      return "the container cannot be written";
    case StoreFailure::kNotSound:
      return "the container written does not give the file back";
    case StoreFailure::kNotRemoved:
      return "the file cannot be deleted";
  }
  return "";
}

// The log line of a quarantine: where the file was and what it was taken
// for, so a restored file can be traced back.
std::string LogLine(const StoreResult& r, const std::string& path, const std::string& threat) {
  // An empty threat name is logged as "-".
  const std::string what = "   Threat: " + (threat.empty() ? std::string("-") : threat);
  // Three outcomes: stored and removed, stored while the original was only emptied, or not stored
  // at all with the file left untouched.
  if (r.stored && r.removed) {
    return NameOf(r.container) + " Move to quarantine folder from " + path + what;
  }
  if (r.stored) {
    return NameOf(r.container) + " Move to quarantine folder from " + path +
           " (the file was emptied but " + FailureWords(r.failure) + ")" + what;
  }
  return "Quarantine failed for " + path + " (" + FailureWords(r.failure) +
         "; the file was left as it was)" + what;
}

}  // namespace

std::string QuarantineFolder(const std::string& program_folder) {
  return program_folder + "\\quarantine\\";
}

QuarantineOutcome QuarantineFile(const std::string& program_folder, const std::string& path,
                                 const std::string& threat, const std::function<void()>& yield) {
  // This overload supplies only the yield step; the other step fields are left empty or at their
  // defaults.
  return QuarantineFile(program_folder, path, threat, QuarantineSteps{yield, {}});
}

QuarantineOutcome QuarantineFile(const std::string& program_folder, const std::string& path,
                                 const std::string& threat, const QuarantineSteps& steps) {
  // The title, then the file opened up and the message loop let run once.
  std::string title = FileTitleOf(path);
  // When no title can be made, the bare file name is used.
  if (title.empty()) title = NameOf(path);
  // Attributes are saved before being cleared, so a read-only or hidden file can be emptied and
  // deleted, then given them back if it stays.
  const DWORD attributes = win::Attributes(path);
  win::SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
  // The yield comes after the attribute change and before any process is ended.
  if (steps.yield) steps.yield();
  // The programs running it let go of it (the deny list spares the
  // system's and the program's own).
  if (steps.end_namesakes) {
    // end_namesakes ends every process with the same title; otherwise only those running this
    // file.
    EndProcessesByTitle(path);
  } else {
    EndProcessesRunningFile(path);
  }

  WindowsQuarantineFiles files;
  const StoreResult result =
      StoreFile(files, QuarantineFolder(program_folder), path, title, steps.stored);
  // A file that stays keeps its attributes as well as its bytes.
  if (!result.removed && attributes != INVALID_FILE_ATTRIBUTES && win::Exists(path))
    win::SetAttributes(path, attributes);
  // Logged for every outcome, success or failure.
  WriteActivityLog(program_folder, LogLine(result, path, threat));
  QuarantineOutcome outcome;
  outcome.stored = result.stored;
  outcome.removed = result.removed;
  outcome.container = result.container;
  return outcome;
}

size_t ClearQuarantineLeftOvers(const std::string& program_folder) {
  WindowsQuarantineFiles files;
  return ClearLeftOverParts(files, QuarantineFolder(program_folder));
}

std::vector<std::string> QuarantineFileNames(const std::string& program_folder) {
  WindowsQuarantineFiles files;
  return files.FileNames(QuarantineFolder(program_folder));
}

RestoreOutcome RestoreQuarantined(const std::string& program_folder, const std::string& name) {
  WindowsQuarantineFiles files;
  const RestoreResult result = RestoreFile(files, QuarantineFolder(program_folder), name);
  // Restoring counts as done only when the failure is kNone; the target comes back either way.
  return RestoreOutcome{result.failure == RestoreFailure::kNone, result.target};
}

QuarantineLabel Quarantine_ThreadVariantVirus(const std::string& program_folder,
                                              const std::string& path, const std::string& threat,
                                              const std::function<void()>& yield) {
  const QuarantineOutcome outcome = QuarantineFile(program_folder, path, threat, yield);
  // Done only when the file was both stored and removed; a file that was emptied but is still
  // present reads as failed.
  return QuarantineLabel{outcome.stored && outcome.removed ? kQuarantineDoneText
                                                           : kQuarantineFailedText,
                         kQuarantineResultColor};
}

}  // namespace karvo
