// The program's care of its own folder, at start-up and on every sweep
// where the folder changed: the launcher and the executable restored from
// their backups, the own files read-only, the start-up registration and
// AutoRun off, and the program folder guard.
#pragma once

#include <cstdint>
#include <string>

#include "remedy/drive_hygiene.h"

namespace karvo {

// The launcher repair: a missing launcher, or one whose length is not the
// delivered launcher's, is replaced by a copy of "KARVO_START.ex_" (kept as
// it is when that backup is missing or empty); it is left read-only either
// way. Nothing happens for a program at a drive's root ("").
void RepairLauncher(const std::string& program_folder, uint64_t delivered_length);

// The main program, its decoy source and the launcher, read-only.
void MakeOwnFilesReadOnly(const std::string& program_folder);

// The integrity self-check of the program's executable: it is there and of
// its backup "KARVO_AV.ex_"'s length (and, with `compare_bytes`, the same
// bytes). True when there is no backup to compare with.
bool OwnExecutableIntact(const std::string& program_folder, bool compare_bytes);
// The sweep's form of the check: a missing or changed executable is
// restored from its backup (kept when the copy cannot be made).
void RepairOwnExecutable(const std::string& program_folder);

// The launcher in the machine's start-up list, read back: true when it
// holds the launcher's path.
bool RegisterLauncher(const std::string& program_folder);
// AutoRun off for every drive letter, for the user and the machine;
// failures (a missing key, no rights) are ignored.
void SwitchAutoRunOff();

// The program folder guard, only in an installation (the main program's
// backup "KARVO_AV.ex_" is delivered with it) and never on a drive root: a
// copy of the program started from a folder of the user's (Downloads, the
// desktop) must not touch the user's files there. Each foreign file goes
// through `quarantine`, the program's quarantine step (never erased), and
// a locked folder takes its place.
void GuardProgramFolder(const std::string& program_folder,
                        const DriveHygiene::QuarantineFn& quarantine);

}  // namespace karvo
