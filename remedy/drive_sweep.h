// The periodic sweep's steps on the drives' roots, beside the drive
// hygiene: the autorun blocker kept in place on the fixed drives, droppers
// (an "autorun.inf" of 1 to 32767 bytes) taken out of the roots with the
// worm's Recycler folder, and the worm's Watermark decoy. Each step skips
// what it would not change (a blocker already in place) and tells whether
// the drive is in order, so the sweep looks at it again only when it is not
// or when its root changed.
#pragma once

#include <string>

namespace karvo {

// The small-file test of a dropper: 1 to 32767 bytes, on the real size.
bool IsDropperSized(const std::string& path);

// The blocker at `target`: read-only, of its source's size and write time
// (a copy keeps the write time).
bool DecoyInPlace(const std::string& program_folder, const std::string& target);
// The blocker written at `target` unless it is in place; true when it is.
bool WriteDecoyIfChanged(const std::string& program_folder, const std::string& target);

// A dropper-sized "autorun.inf" at the root of `drive` ("C:") gives the
// folder decoy, then goes. True when no dropper is left there.
bool RemoveRootDropper(const std::string& program_folder, const std::string& drive,
                       const std::string& folder_decoy);

// A fixed drive: its blocker in place and, when a dropper stands in its
// stead, the dropper's processes suspended, the dropper and the Recycler
// folder removed and the blocker written. True when the blocker is in place
// and no dropper is left.
bool GuardFixedDrive(const std::string& program_folder, const std::string& drive);

// The known decoy of a worm, "\Program Files\Microsoft\Watermark.exe" on the
// Windows drive: when it is dropper-sized, it goes with its folder.
void RemoveWatermark(const std::string& windows_drive);

}  // namespace karvo
