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
// safely): their roots are looked at on the drives' interval. The
// watcher's wait covers every signal (Handles), so a tick with none set
// asks none of them (Take with `quiet`).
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
inline constexpr uint32_t kRegistryRefreshMs = 30000;  // files behind start-up values
inline constexpr uint32_t kDriveRefreshMs = 500;       // roots of unwatched drives
inline constexpr uint32_t kFolderRefreshMs = 30000;

class WatchedPlaces {
 public:
  explicit WatchedPlaces(std::string program_folder);

  // Once per tick, before the questions below: `quiet` when the tick's
  // wait saw none of the handles set.
  void Take(bool quiet);
  bool StartupKeysDue();
  // The drives whose roots the tick looks at (bit 0 for A:): a watched
  // root that changed, every present drive that cannot be watched once the
  // drives' interval passed, a drive that came; 0 for none.
  uint32_t DueDrives();
  bool ProgramFolderDue();
  // The handles that signal a change, for the watcher's wait.
  void Handles(std::vector<HANDLE>& handles) const;
  // Milliseconds until the earliest interval passes.
  uint32_t DueInMs(uint32_t now) const;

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
  // A present drive that is not watched (its roots' interval applies).
  bool unwatched_drives_ = true;
  bool user_changed_ = false, machine_changed_ = false, folder_changed_ = false;
  uint32_t drives_changed_ = 0;  // watched roots that signalled
  RefreshGate registry_gate_{kRegistryRefreshMs};
  RefreshGate drive_gate_{kDriveRefreshMs};
  RefreshGate folder_gate_{kFolderRefreshMs};
};

}  // namespace karvo
