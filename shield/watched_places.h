// The folder that holds the users' profiles on the running Windows, from
// the system: the parent of the user's profile folder ("C:\Documents and
// Settings" on XP, "C:\Users" on 7); "" when the system gives none. The
// shield watches it in "System Process" mode besides the fixed places of
// InWatchedLocation (detect/name_rules.h).
//
// What the process watcher's tick looks at besides the processes, and
// whether each may have changed since it last looked: the start-up and
// option keys (HKCU and HKLM "Software", any change below), the roots of
// the fixed drives, the program's own folder. Removable and network drives
// are not watched (an open watch keeps a USB stick from being removed
// safely): their roots are looked at on the longest interval.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shield/models/refresh_gate.h"
#include "winapi/change_signal.h"

namespace karvo {

std::string ProfilesFolder();

// The longest the tick goes without looking again.
inline constexpr uint32_t kRegistryRefreshMs = 2000;  // files behind start-up values
inline constexpr uint32_t kDriveRefreshMs = 500;      // roots of unwatched drives
inline constexpr uint32_t kFolderRefreshMs = 2000;

class WatchedPlaces {
 public:
  explicit WatchedPlaces(std::string program_folder);

  bool StartupKeysDue();
  bool DriveRootsDue();
  bool ProgramFolderDue();

 private:
  struct DriveWatch {
    char letter;
    std::unique_ptr<win::FolderChangeSignal> signal;
  };
  void WatchFixedDrives(uint32_t mask);

  win::RegistryChangeSignal user_keys_;
  win::RegistryChangeSignal machine_keys_;
  win::FolderChangeSignal program_folder_;
  std::vector<DriveWatch> drives_;
  uint32_t drive_mask_ = 0;
  RefreshGate registry_gate_{kRegistryRefreshMs};
  RefreshGate drive_gate_{kDriveRefreshMs};
  RefreshGate folder_gate_{kFolderRefreshMs};
};

}  // namespace karvo
