/*
 * Keeps the roots of drives clear of small autorun.inf droppers and keeps the blocker copy in
 * place. DecoyInPlace compares attributes, size and write time with the source rather than bytes,
 * and WriteDecoyIfChanged writes only when that test fails. RemoveRootDropper, GuardFixedDrive and
 * RemoveWatermark test IsDropperSized before removing anything and report the state afterwards.
 */
#include "remedy/drive_sweep.h"

#include <windows.h>

#include <optional>

#include "remedy/decoys.h"
#include "remedy/forced_removal.h"
#include "remedy/hygiene_rules.h"
#include "remedy/process_control.h"
#include "winapi/file_api.h"
#include "winapi/wide_text.h"

namespace karvo {
namespace {

constexpr char kWatermarkTail[] = "\\Program Files\\Microsoft\\Watermark.exe";
constexpr char kWatermarkFolderTail[] = "\\Program Files\\Microsoft\\";

// Clears the attributes and removes a file by every means.
void RemoveDropper(const std::string& path) {
  // Attributes are cleared first so the plain deletes can succeed; every later means still runs
  // even when an earlier one removed the file.
  win::SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
  DeleteFolderShell(path);
  win::DeleteFileAt(path);
  ForceDeleteFile(path);
}

}  // namespace

bool IsDropperSized(const std::string& path) {
  std::optional<win::AttributeData> data = win::AttributeDataOf(path);
  // A missing path or a folder is never dropper-sized.
  return data && !(data->attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         IsCleanedAutorunSize(data->size);
}

bool DecoyInPlace(const std::string& program_folder, const std::string& target) {
  // A missing source fails the first call, so without it nothing is ever in place.
  WIN32_FILE_ATTRIBUTE_DATA source = {}, now = {};
  return GetFileAttributesExW(win::WidePath(DecoySourcePath(program_folder)).c_str(),
                              GetFileExInfoStandard, &source) &&
         GetFileAttributesExW(win::WidePath(target).c_str(), GetFileExInfoStandard, &now) &&
         (now.dwFileAttributes & FILE_ATTRIBUTE_READONLY) &&
         !(now.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
         now.nFileSizeLow == source.nFileSizeLow && now.nFileSizeHigh == source.nFileSizeHigh &&
         CompareFileTime(&now.ftLastWriteTime, &source.ftLastWriteTime) == 0;
}

bool WriteDecoyIfChanged(const std::string& program_folder, const std::string& target) {
  if (DecoyInPlace(program_folder, target)) return true;
  // The result is checked again after writing, so a refused copy returns false and the sweep looks
  // at the target again.
  return WriteDecoy(program_folder, target) && DecoyInPlace(program_folder, target);
}

bool RemoveRootDropper(const std::string& program_folder, const std::string& drive,
                       const std::string& folder_decoy) {
  const std::string autorun = DriveDecoyPath(drive);
  // No dropper here: true, and the folder decoy is left untouched.
  if (!IsDropperSized(autorun)) return true;
  WriteDecoyIfChanged(program_folder, folder_decoy);
  RemoveDropper(autorun);
  return !IsDropperSized(autorun);
}

bool GuardFixedDrive(const std::string& program_folder, const std::string& drive) {
  const std::string autorun = DriveDecoyPath(drive);
  // The blocker is tried first; where a dropper holds its place, this write is repeated after the
  // removal below.
  WriteDecoyIfChanged(program_folder, autorun);
  if (IsDropperSized(autorun)) {
    win::SetAttributes(autorun, FILE_ATTRIBUTE_NORMAL);
    SuspendProcessesByTitle("autorun.inf");
    DeleteFolderShell(autorun);
    win::DeleteFileAt(autorun);
    ForceDeleteFile(autorun);
    const std::string recycler = RecyclerPath(drive);
    DeleteFolderShell(recycler);
    DeleteFolderFso(recycler);
    DeleteTreeManual(recycler);
    WriteDecoyIfChanged(program_folder, autorun);
  }
  // Not in place (a write refused, a dropper kept): looked at again.
  return DecoyInPlace(program_folder, autorun) && !IsDropperSized(autorun);
}

void RemoveWatermark(const std::string& windows_drive) {
  const std::string watermark = windows_drive + kWatermarkTail;
  // A missing or larger Watermark.exe leaves the whole Program Files\Microsoft folder alone.
  if (!IsDropperSized(watermark)) return;
  win::SetAttributes(watermark, FILE_ATTRIBUTE_NORMAL);
  win::DeleteFileAt(watermark);
  ForceDeleteFile(watermark);
  DeleteFolderFso(windows_drive + kWatermarkFolderTail);
  DeleteTreeManual(windows_drive + kWatermarkFolderTail);
}

}  // namespace karvo
