/*
 * Keeps the program's own folder in order: the launcher and main executable are restored from
 * their backups, the own files are made read-only, the launcher is registered under the machine's
 * start-up key, drive AutoRun is switched off, and the folder guard runs. Paths are built by
 * appending names to a folder given without a trailing backslash. An empty folder (a drive root)
 * makes the repairs and the guard return at once; RegisterLauncher does not check for it. The
 * helpers treat a folder at a path as a missing file.
 */
#include "shell/program/self_repair.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "remedy/drive_hygiene.h"
#include "remedy/file_utils.h"
#include "remedy/hygiene_rules.h"
#include "remedy/mod_registry.h"
#include "shell/models/startup_rules.h"
#include "winapi/file_api.h"
#include "winapi/file_replace.h"
#include "winapi/unique_handle.h"
#include "winapi/wide_text.h"

namespace karvo {
namespace {

constexpr char kMainProgramBackupName[] = "\\KARVO_AV.ex_";

// Empty both when no attribute data can be read and when the path is a folder.
std::optional<win::AttributeData> FileData(const std::string& path) {
  std::optional<win::AttributeData> data = win::AttributeDataOf(path);
  if (data && (data->attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
  return data;
}

std::optional<uint64_t> FileLength(const std::string& path) {
  std::optional<win::AttributeData> data = FileData(path);
  if (!data) return std::nullopt;
  return data->size;
}

// Both files are opened with full sharing so that a file in use still opens; any open or read
// failure counts as different. The blocks are read in lockstep: unequal counts mean different
// lengths, and both reading 0 together is the end of both. Two 100,000-byte files read 65,536,
// then 34,464, then 0 bytes.
bool SameFileBytes(const std::string& a, const std::string& b) {
  constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  win::UniqueHandle fa(CreateFileW(win::WidePath(a).c_str(), GENERIC_READ, kShare, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
  win::UniqueHandle fb(CreateFileW(win::WidePath(b).c_str(), GENERIC_READ, kShare, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
  if (!fa || !fb) return false;
  std::vector<char> ba(65536), bb(65536);
  for (;;) {
    DWORD ra = 0, rb = 0;
    if (!ReadFile(fa.Get(), ba.data(), 65536, &ra, nullptr) ||
        !ReadFile(fb.Get(), bb.data(), 65536, &rb, nullptr) || ra != rb)
      return false;
    if (ra == 0) return true;
    if (memcmp(ba.data(), bb.data(), ra) != 0) return false;
  }
}

// The program folder guard takes every foreign file of the folder, so it
// runs only in an installation and never on a drive root.
bool IsInstallationFolder(const std::string& folder) {
  // Any folder longer than three characters goes on to the next check.
  if (folder.size() <= 3) return false;  // "C:" or "C:\"
  // An installation is recognised by the main program's backup lying in the folder as a file.
  const DWORD attributes = win::Attributes(folder + kMainProgramBackupName);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

void RepairLauncher(const std::string& program_folder, uint64_t delivered_length) {
  if (program_folder.empty()) return;  // never paths at the drive's root
  const std::string launcher = program_folder + kLauncherName;
  const std::string backup = program_folder + kLauncherBackupName;
  // Without a readable backup the launcher in place is kept: a wrong one
  // still starts the program at log-on, a deleted one does not.
  if (LauncherNeedsRepair(FileLength(launcher), delivered_length))
    win::ReplaceWithCopy(backup, launcher);
  // Set only when it is not so already (the archive mark aside): the
  // sweep's folder watch would see every set as a change.
  const DWORD attributes = win::Attributes(launcher);
  // Rewritten when the attributes are unreadable, read-only is missing, or any bit besides
  // read-only and archive is set: read-only with archive is left alone, while read-only with
  // hidden is set to read-only.
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY) ||
      (attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE)))
    win::SetAttributes(launcher, FILE_ATTRIBUTE_READONLY);
}

void MakeOwnFilesReadOnly(const std::string& program_folder) {
  if (program_folder.empty()) return;
  // Set without checking the current attributes, unlike the launcher in RepairLauncher.
  for (const std::string& path : {program_folder + kMainProgramName, DecoySourcePath(program_folder),
                                  program_folder + kLauncherName})
    win::SetAttributes(path, FILE_ATTRIBUTE_READONLY);
}

// True when there is no comparison to make: a missing, folder or empty backup. A missing
// executable, or one whose length differs (1,999,000 bytes against a 2,000,000-byte backup), is
// false without a byte being read; bytes are compared only at equal lengths with `compare_bytes`.
bool OwnExecutableIntact(const std::string& program_folder, bool compare_bytes) {
  if (program_folder.empty()) return true;
  const std::string exe = program_folder + kMainProgramName;
  const std::string backup = program_folder + kMainProgramBackupName;
  std::optional<win::AttributeData> b = FileData(backup);
  if (!b || b->size == 0) return true;
  std::optional<win::AttributeData> e = FileData(exe);
  if (!e || e->size != b->size) return false;
  return !compare_bytes || SameFileBytes(exe, backup);
}

void RepairOwnExecutable(const std::string& program_folder) {
  // The sweep checks only the length and never reads the bytes.
  if (OwnExecutableIntact(program_folder, false)) return;
  const std::string exe = program_folder + kMainProgramName;
  win::SetAttributes(exe, FILE_ATTRIBUTE_NORMAL);
  // A running program's file may refuse the replacement; the next sweep
  // tries again.
  if (!win::CopyFileTo(program_folder + kMainProgramBackupName, exe, false)) return;
  // Read-only returns only after a successful copy; after a failed copy the executable keeps the
  // normal attributes set above.
  win::SetAttributes(exe, FILE_ATTRIBUTE_READONLY);
}

// The write's result is ignored; the outcome comes only from reading the value back, and a failed
// read passes an empty optional to RegistrationMatches.
bool RegisterLauncher(const std::string& program_folder) {
  const std::string launcher = program_folder + kLauncherName;
  ModRegistry::WriteRegStringCreate(ModRegistry::kLocalMachine, kRunKeyPath, kRunValueName,
                                    launcher);
  std::string read_back;
  std::optional<std::string> value;
  if (ModRegistry::ReadRegStringEx(ModRegistry::kLocalMachine, kRunKeyPath, kRunValueName,
                                   read_back) == ERROR_SUCCESS)
    value = read_back;
  return RegistrationMatches(value, launcher);
}

void SwitchAutoRunOff() {
  // The same value goes to the user's policy key and the machine's key, and both results are
  // ignored.
  ModRegistry::WriteRegDword(ModRegistry::kCurrentUser, kUserExplorerPolicyKey,
                             kNoDriveAutoRunValue, kNoDriveAutoRunAllDrives);
  ModRegistry::WriteRegDword(ModRegistry::kLocalMachine, kMachineExplorerKey,
                             kNoDriveAutoRunValue, kNoDriveAutoRunAllDrives);
}

void GuardProgramFolder(const std::string& program_folder,
                        const DriveHygiene::QuarantineFn& quarantine) {
  if (!IsInstallationFolder(program_folder)) return;
  DriveHygiene hygiene(program_folder);
  // DoEvents is the guard's yield, so the message loop keeps running while the folder is cleaned.
  hygiene.SetYield(DoEvents);
  hygiene.CleanProgramFolder(program_folder, quarantine);
}

}  // namespace karvo
