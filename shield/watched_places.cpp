#include "shield/watched_places.h"

#include <windows.h>

#include <shlobj.h>

#include <algorithm>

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

void WatchedPlaces::Take(bool quiet) {
  user_changed_ = machine_changed_ = folder_changed_ = drives_changed_ = false;
  if (quiet) return;
  // Each signal is taken (and armed again) whichever fired.
  user_changed_ = user_keys_.Changed();
  machine_changed_ = machine_keys_.Changed();
  folder_changed_ = program_folder_.Changed();
  for (DriveWatch& drive : drives_) drives_changed_ = drive.signal->Changed() || drives_changed_;
}

bool WatchedPlaces::StartupKeysDue() {
  return registry_gate_.Due(user_changed_ || machine_changed_ || !user_keys_.Armed() ||
                                !machine_keys_.Armed(),
                            GetTickCount());
}

bool WatchedPlaces::ProgramFolderDue() {
  return folder_gate_.Due(folder_changed_ || !program_folder_.Armed(), GetTickCount());
}

void WatchedPlaces::Handles(std::vector<HANDLE>& handles) const {
  handles.push_back(user_keys_.Handle());
  handles.push_back(machine_keys_.Handle());
  handles.push_back(program_folder_.Handle());
  for (const DriveWatch& drive : drives_) handles.push_back(drive.signal->Handle());
}

uint32_t WatchedPlaces::DueInMs(uint32_t now) const {
  uint32_t due = std::min(registry_gate_.DueInMs(now), folder_gate_.DueInMs(now));
  if (unwatched_drives_) due = std::min(due, drive_gate_.DueInMs(now));
  return due;
}

void WatchedPlaces::WatchFixedDrives(uint32_t mask) {
  drives_.clear();
  unwatched_drives_ = false;
  // No "no disk" message for an empty drive.
  const UINT old_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  for (int i = 0; i < 26; ++i) {
    if (!(mask & (1u << i))) continue;
    const char letter = static_cast<char>('A' + i);
    const std::string root = std::string(1, letter) + ":\\";
    if (GetDriveTypeW(std::wstring(root.begin(), root.end()).c_str()) != DRIVE_FIXED) {
      unwatched_drives_ = true;
      continue;
    }
    drives_.push_back({letter, std::make_unique<win::FolderChangeSignal>(root, false)});
    if (!drives_.back().signal->Armed()) unwatched_drives_ = true;
  }
  SetErrorMode(old_mode);
}

bool WatchedPlaces::DriveRootsDue() {
  const DWORD now = GetTickCount();
  // With every present drive watched, only a signal makes the roots due
  // (a drive that comes brings its own: the sweep's device message).
  if (!drives_changed_ && !unwatched_drives_ && drive_mask_ != 0) return false;
  if (!drive_gate_.Due(drives_changed_, now)) return false;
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
