/*
 * Runs the process sweep and the temporary-folder sweep on the live system. SweepProcesses reads
 * one snapshot, builds the facts of each process, asks DecideProcessSweep what to do and passes
 * the answer to Act, which ends processes, runs the silent check and quarantines. A working copy
 * of the context carries the x86 flag forward, so a flag raised by one process shapes the
 * decisions for every later one and is returned in the result. SweepTempFolder lists a folder
 * whole before deleting anything from it, and ResolvedFolder turns a folder into its final path.
 */
#include "remedy/process_sweep.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "remedy/forced_removal.h"
#include "remedy/process_control.h"
#include "remedy/quarantine_store.h"
#include "winapi/file_api.h"
#include "winapi/find_files.h"
#include "winapi/process_snapshot.h"
#include "winapi/unique_handle.h"
#include "winapi/wide_text.h"

namespace karvo {
namespace {

// Returns 0 for a missing, unreadable or folder path, the value the rules read as an unknown size.
uint64_t FileLength(const std::string& path) {
  std::optional<win::AttributeData> data = win::AttributeDataOf(path);
  if (!data || (data->attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  return data->size;
}

std::string PathOf(uint32_t pid, const std::string& windows_folder) {
  return NormalizeProcessPath(ProcessPathById(pid), windows_folder);
}

void Act(const SweepProcessFacts& p, const SweepProcessActions& a, const SweepContext& c,
         const std::string& program_folder, const ProcessSweepHooks& hooks,
         ProcessSweepResult& result) {
  // The hard ending is skipped once the x86 flag is set, even when the decision asked for it.
  if (a.end_hard && !c.is_x86_folder) EndProcessHard(p.pid);
  if (a.end_alg_image) EndImage("alg.exe", EndMode::kProcessAlone);
  if (a.end_per_option) EndProcessPerOption(p.pid, c.opend);
  // Counted once per process, however many endings were started for it.
  if (a.end_hard || a.end_per_option || a.end_alg_image) ++result.ended;
  if (a.silent_file_check && hooks.silent_file_check) hooks.silent_file_check(p.name);
  if (a.quarantine) {
    const QuarantineOutcome out =
        QuarantineFile(program_folder, p.path, kProcessSweepThreat, hooks.yield);
    // Only a file actually removed from its place counts; a container that was written while the
    // file stayed is not counted.
    if (out.removed) ++result.quarantined;
  }
}

}  // namespace

ProcessSweepResult SweepProcesses(const SweepContext& context, const std::string& program_folder,
                                  const ProcessSweepHooks& hooks) {
  ProcessSweepResult result;
  // A copy, because the x86 flag may be raised during the walk and must reach the later processes
  // and the result.
  SweepContext c = context;
  const std::vector<win::ProcessRecord> processes = win::SnapshotProcesses();
  for (size_t i = 1; i < processes.size(); ++i) {  // the first entry is the idle process
    const win::ProcessRecord& record = processes[i];
    SweepProcessFacts p;
    p.pid = record.pid;
    p.name = record.exe_name;
    p.path = PathOf(record.pid, c.windows_folder);
    p.parent_path = PathOf(record.parent_pid, c.windows_folder);
    p.owner = ProcessOwner(record.pid);
    // No file length is looked up for the "SYSTEM" path used when the real path could not be read.
    p.length = p.path == "SYSTEM" ? 0 : FileLength(p.path);
    // Set before deciding, so the process that reveals the flag is already judged with it.
    if (!c.is_x86_folder && MarksX86Folder(p.path)) c.is_x86_folder = true;
    if (hooks.show_path) hooks.show_path(p.path);
    const SweepProcessActions actions = DecideProcessSweep(p, c);
    // The decision is made for every process; may_act only gates whether it is carried out.
    if (actions.Any() && (!hooks.may_act || hooks.may_act(p.pid)))
      Act(p, actions, c, program_folder, hooks, result);
    if (hooks.yield) hooks.yield();
  }
  // Runs after the whole walk, with the removal flag passed through.
  EndCommandShells(hooks.removal_in_progress, hooks.show_path);
  result.is_x86_folder = c.is_x86_folder;
  return result;
}

int SweepTempFolder(const std::string& folder, TempFileType type, const std::string& opend) {
  if (type == TempFileType::kNothing || folder.empty()) return 0;
  std::string base = folder;
  // `folder` is known to be non-empty here, so back() is valid.
  if (base.back() != '\\') base += '\\';
  // The listing is taken whole before anything is deleted.
  std::vector<win::FoundFile> entries;
  {
    win::FileFinder find(base + "*.*");
    // Dot entries are dropped, so the sweep never touches the folder itself or its parent.
    for (win::FoundFile found; find.Next(found);)
      if (!found.IsDots()) entries.push_back(found);
  }
  int deleted = 0;
  for (const win::FoundFile& entry : entries) {
    const std::string path = base + entry.name;
    if (entry.IsFolder()) {
      // Only "All Temp File" takes the sub-folders' trees; a link is
      // removed as a link, never followed.
      if (type == TempFileType::kAll) DeleteTreeManual(path);
      continue;
    }
    // Folders were handled above, hence false for is_folder.
    if (!TempEntryDeleted(entry.name, false, type)) continue;
    // Clearing read-only and the other attributes first keeps them from blocking the delete.
    win::SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
    if (ForceDeleteFileAnyPath(path)) ++deleted;
    // The ending by image name follows whether or not the delete succeeded; only successful
    // deletes are counted.
    if (EndsImageAfterDelete(entry.name)) EndImagePerOption(entry.name, opend);
  }
  return deleted;
}

std::string ResolvedFolder(const std::string& folder) {
  // GetFinalPathNameByHandleW is looked up: Windows XP has none, and there
  // a folder reached through a link is not resolved (and so not swept).
  using FinalPathFn = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
  // Looked up once per process run and kept in a function-local static.
  static const FinalPathFn final_path = reinterpret_cast<FinalPathFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetFinalPathNameByHandleW")));
  const std::wstring wide = win::WidePath(folder);
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder; the wide share flags leave
  // other users of it undisturbed.
  win::UniqueHandle handle(CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle) return "";
  std::string resolved;
  if (final_path) {
    std::wstring buffer(1024, L'\0');
    const DWORD n = final_path(handle.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), 0);
    // A return at or above the buffer size is the length needed, so a path of 1024 or more
    // characters is treated as unresolvable.
    if (n == 0 || n >= buffer.size()) return "";
    buffer.resize(n);
    resolved = win::Utf8(buffer);
    // A folder that resolves to a network share gives ""; a local "\\?\C:\..." loses its
    // four-character prefix.
    if (resolved.rfind("\\\\?\\UNC\\", 0) == 0) return "";
    if (resolved.rfind("\\\\?\\", 0) == 0) resolved.erase(0, 4);
  } else {
    // No resolver: every component must be a plain folder.
    std::string part = folder;
    // Walks from the folder up toward the drive, cutting one component at a time; searching from
    // size-2 skips a trailing backslash. Example: "C:\Users\Ann" checks "C:\Users\Ann" and
    // "C:\Users", then "C:" ends the loop, so the drive root itself is not checked.
    while (part.size() > 3) {
      const DWORD attributes = win::Attributes(part);
      if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return "";
      const size_t slash = part.find_last_of('\\', part.size() - 2);
      if (slash == std::string::npos) break;
      part.resize(slash);
    }
    resolved = win::FullPath(folder);
  }
  while (resolved.size() > 3 && resolved.back() == '\\') resolved.pop_back();
  return resolved;
}

}  // namespace karvo
