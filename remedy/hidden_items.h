// Giving back what a shortcut worm hid, as a pure decision: once worm
// pieces were taken from a removable drive, the items of its root that
// carry hidden and system, and every item a taken worm shortcut opened,
// get both attributes cleared (read-only and the rest stay as they were).
// What Windows and this program keep hidden on purpose stays hidden; the
// worm's own pieces are never shown. Nothing is moved, renamed or deleted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "detect/worm_shortcut.h"

namespace karvo {

// The texts of the row and the log line of an item given back.
inline constexpr char kHiddenByWormThreat[] = "Hidden by worm";
inline constexpr char kRestoredText[] = "Restored";
inline constexpr char kRestoreFailedText[] = "Restore failed";

// Names kept hidden on purpose, in a drive's root: the system's
// ("System Volume Information", the recycle folders, a folder's
// "desktop.ini" and "Thumbs.db") and this program's autorun blocker
// ("autorun.inf"). Compared without regard to case.
bool KeptHiddenOnPurpose(std::string_view name);

struct HiddenItem {
  std::string path;         // full path
  uint32_t attributes = 0;  // with the values Windows gives them
  bool in_root = false;     // an item of the drive's root
  bool opened = false;      // a taken worm shortcut opened it
};

struct GiveBack {
  std::string path;
  uint32_t attributes_before = 0;
  // Hidden (0x2) and system (0x4) cleared; only attributes a program may
  // set are kept, and "normal" (0x80) stands for none.
  uint32_t attributes_after = 0;
  bool folder = false;
};

struct GiveBackInput {
  DriveKind drive = DriveKind::kUnknown;
  bool worm_pieces_taken = false;
  std::vector<HiddenItem> items;
  // The worm's pieces (taken or not): never given back.
  std::vector<std::string> pieces;
  // Paths that are the program's own files are never touched.
  std::string program_folder;
};

// The items to give back, in the order given: a root item that carries
// both hidden and system, or an opened item that carries either; none on
// a drive that is not removable or where no worm piece was taken.
std::vector<GiveBack> ItemsToGiveBack(const GiveBackInput& input);

// The activity log's line for an item given back, or that could not be.
std::string GiveBackLogLine(const GiveBack& item, bool done);

}  // namespace karvo
