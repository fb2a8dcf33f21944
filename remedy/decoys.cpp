/*
 * Writes read-only copies of the decoy source and recognises them. WriteDecoy copies and marks the
 * file, IsDecoy compares lengths and then whole contents, and the drive and folder variants only
 * choose the target.
 */
#include "remedy/decoys.h"

#include <windows.h>

#include "core/file_bytes.h"
#include "core/file_system.h"
#include "remedy/hygiene_rules.h"
#include "winapi/file_api.h"
#include "winapi/system_folders.h"

namespace karvo {

bool WriteDecoy(const std::string& program_folder, const std::string& target) {
  if (!win::CopyFileTo(DecoySourcePath(program_folder), target, false)) return false;
  // The attribute result is ignored; true means only that the copy was written.
  win::SetAttributes(target, FILE_ATTRIBUTE_READONLY);
  return true;
}

bool IsDecoy(const std::string& program_folder, const std::string& path) {
  const std::string source = DecoySourcePath(program_folder);
  const std::optional<uint64_t> length = FileLength(path);
  // Lengths are compared before any bytes are read; a zero length rejects every path.
  if (!length || *length == 0 || length != FileLength(source)) return false;
  Bytes decoy, candidate;
  return ReadWholeFile(source, decoy) == FileStatus::kOk &&
         ReadWholeFile(path, candidate) == FileStatus::kOk && decoy == candidate;
}

bool WriteDriveDecoy(const std::string& program_folder, const std::string& drive) {
  return WriteDecoy(program_folder, DriveDecoyPath(drive));
}

bool WriteFolderDecoy(const std::string& program_folder, bool x86_folder,
                      const std::string& windows_drive) {
  // substr(0, 2) takes "C:" from a folder such as "C:\WINDOWS".
  std::string drive = windows_drive.empty() ? win::WindowsDirectory().substr(0, 2) : windows_drive;
  return WriteDecoy(program_folder, FolderDecoyPath(drive, x86_folder));
}

}  // namespace karvo
