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
  user_changed_ = machine_changed_ = folder_changed_ = false;
  drives_changed_ = 0;
  if (quiet) return;
  // Each signal is taken (and armed again) whichever fired.
  user_changed_ = user_keys_.Changed();
  machine_changed_ = machine_keys_.Changed();
  folder_changed_ = program_folder_.Changed();
  for (DriveWatch& drive : drives_)
    if (drive.signal->Changed()) drives_changed_ |= 1u << (drive.letter - 'A');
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

uint32_t WatchedPlaces::DueDrives() {
  const DWORD now = GetTickCount();
  uint32_t due = drives_changed_;
  if (!drive_gate_.Due(false, now)) return due;
  // The set of drives is asked on the drives' interval: a drive that comes
  // is seen within it (and looked at once), one that cannot be watched is
  // looked at each time.
  const uint32_t mask = GetLogicalDrives();
  if (mask != drive_mask_) {
    due |= mask & ~drive_mask_;
    drive_mask_ = mask;
    WatchFixedDrives(mask);
  }
  uint32_t watched = 0;
  for (const DriveWatch& drive : drives_)
    if (drive.signal->Armed()) watched |= 1u << (drive.letter - 'A');
  return due | (mask & ~watched);
}

}  // namespace karvo
