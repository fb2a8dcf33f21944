#include "shield/watched_places.h"

#include <windows.h>

#include <shlobj.h>

#include "winapi/system_folders.h"

namespace karvo {

std::string ProfilesFolder() {
  std::string profile = win::SpecialFolder(CSIDL_PROFILE);
  while (!profile.empty() && profile.back() == '\\') profile.pop_back();
  const size_t cut = profile.find_last_of('\\');
  // A profile in a drive's root has no folder of profiles.
  if (cut == std::string::npos || cut < 3) return std::string();
  return profile.substr(0, cut);
}

WatchedPlaces::WatchedPlaces(std::string program_folder)
    : user_keys_(HKEY_CURRENT_USER, "Software", true),
      machine_keys_(HKEY_LOCAL_MACHINE, "Software", true),
      program_folder_(program_folder, false) {}

bool WatchedPlaces::StartupKeysDue() {
  // Both signals are taken (and armed again) whichever fired.
  const bool user = user_keys_.Changed();
  const bool machine = machine_keys_.Changed();
  return registry_gate_.Due(user || machine, GetTickCount());
}

bool WatchedPlaces::ProgramFolderDue() {
  return folder_gate_.Due(program_folder_.Changed(), GetTickCount());
}

void WatchedPlaces::WatchFixedDrives(uint32_t mask) {
  drives_.clear();
  // No "no disk" message for an empty drive.
  const UINT old_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  for (int i = 0; i < 26; ++i) {
    if (!(mask & (1u << i))) continue;
    const char letter = static_cast<char>('A' + i);
    const std::string root = std::string(1, letter) + ":\\";
    if (GetDriveTypeW(std::wstring(root.begin(), root.end()).c_str()) != DRIVE_FIXED) continue;
    drives_.push_back({letter, std::make_unique<win::FolderChangeSignal>(root, false)});
  }
  SetErrorMode(old_mode);
}

bool WatchedPlaces::DriveRootsDue() {
  bool changed = false;
  for (DriveWatch& drive : drives_) changed = drive.signal->Changed() || changed;
  if (!drive_gate_.Due(changed, GetTickCount())) return false;
  // The set of drives is asked when the roots are looked at anyway: a drive
  // that comes is seen within the longest interval.
  const uint32_t mask = GetLogicalDrives();
  if (mask != drive_mask_) {
    drive_mask_ = mask;
    WatchFixedDrives(mask);
  }
  return true;
}

}  // namespace karvo
