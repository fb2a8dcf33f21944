#include "remedy/decoys.h"

#include <windows.h>

#include "remedy/hygiene_rules.h"
#include "winapi/system_folders.h"

namespace karvo {

bool WriteDecoy(const std::string& program_folder, const std::string& target) {
  const std::string source = DecoySourcePath(program_folder);
  if (!CopyFileA(source.c_str(), target.c_str(), FALSE)) return false;
  SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY);
  return true;
}

bool WriteDriveDecoy(const std::string& program_folder, const std::string& drive) {
  return WriteDecoy(program_folder, DriveDecoyPath(drive));
}

bool WriteFolderDecoy(const std::string& program_folder, bool x86_folder,
                      const std::string& windows_drive) {
  std::string drive = windows_drive.empty() ? win::WindowsDirectory().substr(0, 2) : windows_drive;
  return WriteDecoy(program_folder, FolderDecoyPath(drive, x86_folder));
}

}  // namespace karvo
