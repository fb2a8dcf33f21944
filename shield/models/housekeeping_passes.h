// The shield's drive housekeeping: before it looks at anything else, each
// shield routine repairs the places removable-drive malware uses. The steps
// are the same everywhere; each of the four routines runs its own selection
// of them in its own order (the passes below). The steps themselves are
// the Windows side's (HousekeepingSteps); the passes only decide which run,
// in which order and on which drives.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace karvo {

// The drives the passes walk, in this order.
inline constexpr std::array<std::string_view, 12> kHousekeepingDrives = {
    "C:", "D:", "E:", "F:", "G:", "H:", "I:", "J:", "K:", "L:", "M:", "N:"};

// The files each pass gives the silent real-time check, after the system
// drive.
inline constexpr std::array<std::string_view, 3> kEntrySystemAreaFiles = {
    "\\Windows\\System32\\Config\\Security.LOG", "\\Windows\\System32\\Config\\",
    "\\Windows\\System32\\drivers\\"};
inline constexpr std::array<std::string_view, 4> kWatcherSystemAreaFiles = {
    "\\Windows\\System32\\Config\\Security.LOG", "\\Windows\\System32\\ctfmon.exe",
    "\\Windows\\System32\\alg.exe", "\\Windows\\System32\\wuauclt.exe"};
inline constexpr std::string_view kSystemVolumeInformation = "\\System Volume Information\\";

// The source of the guard file the directory monitor's entry puts in the
// system drive's "Program Files" first: a file of the program folder the
// installation delivers (a copy of the program, as the blocker is).
inline constexpr char kProgramFilesGuardSourceName[] = "\\KARVO";

struct HousekeepingPlaces {
  std::string system_drive;   // the first two characters of the Windows folder
  std::string program_drive;  // the first two characters of the program folder
  bool x86_folder = false;    // the program runs from "Program Files (x86)"
};

// The steps. A drive is "X:"; an autorun.inf is present when it is a file
// of 1 to 32767 bytes (a guard file, far longer, never is).
class HousekeepingSteps {
 public:
  virtual ~HousekeepingSteps() = default;
  // "Fixed", "Removable", ...; "" for a drive that does not exist.
  virtual std::string DriveType(const std::string& drive) = 0;
  virtual bool AutorunPresent(const std::string& drive) = 0;
  // The program's "KARVO_AV.exe.exe" and "KARVO_AV.exe" read-only.
  virtual void OwnFilesReadOnly() = 0;
  // The program folder's "KARVO" (kProgramFilesGuardSourceName) copied to
  // the system drive's "\Program Files\Microsoft" when nothing is there.
  virtual void CopyKarvoToProgramFiles() = 0;
  // The memory booster's process pass.
  virtual void BoosterPass() = 0;
  // "*.tmp" and the "My Computer" entries beside the program.
  virtual void ProgramFolderStrays() = 0;
  // The guard file "Microsoft" in the system drive's program folder
  // ("Program Files (x86)" with `x86`).
  virtual void ProgramFilesGuard(bool x86) = 0;
  // A present autorun.inf at the drive taken away.
  virtual void AutorunRemovalAt(const std::string& drive) = 0;
  // The same on a fixed drive, with the processes titled "autorun.inf"
  // suspended first, and then the drive's "Recycler" folder taken away
  // (`shell_recycler`: also by the shell remover, as the entry and process
  // watcher passes do).
  virtual void FixedDriveAutorunRemoval(const std::string& drive, bool shell_recycler) = 0;
  // The guard file at drive + "\autorun.inf".
  virtual void DriveGuard(const std::string& drive) = 0;
  // "Watermark.exe" in the system drive's "\Program Files\Microsoft" (or
  // the x86 folder) taken away with that folder.
  virtual void WatermarkRemovalInFolder(bool x86) = 0;
  // drive + "\Watermark.exe" taken away.
  virtual void WatermarkRemovalAtDrive(const std::string& drive) = 0;
  // The silent real-time check of a system file or folder.
  virtual void SystemAreaCheck(const std::string& path) = 0;
  // On a removable drive: a shortcut worm's pieces into the quarantine and
  // what it hid shown again (scan/worm_cleanup.h); nothing on other drives.
  // It comes before a pass takes the drive's autorun.inf, which names the
  // worm's pieces.
  virtual void WormPiecesAt(const std::string& drive) = 0;
};

// The directory monitor's entry.
void RunEntryPass(HousekeepingSteps& steps, const HousekeepingPlaces& places);
// The per-file check of a path whose drive is not a fixed one;
// `checked_drive` is that drive ("E:"). It starts with the worm step there.
void RunFileCheckPass(HousekeepingSteps& steps, const HousekeepingPlaces& places,
                      const std::string& checked_drive);
// The Explorer watcher's tick when the folder shown is not on a fixed drive
// (the worm step at that drive first).
void RunExplorerPass(HousekeepingSteps& steps, const HousekeepingPlaces& places,
                     const std::string& checked_drive);
// The process watcher's tick (after its own files read-only and its
// process-list comparison); each drive of the list gets the worm step
// before its autorun.inf is taken.
void RunProcessWatcherPass(HousekeepingSteps& steps, const HousekeepingPlaces& places);

}  // namespace karvo
