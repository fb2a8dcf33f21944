// Decoy files: read-only copies of the program's "KARVO_AV.exe.exe" put
// where removable-drive malware writes its own files, so it cannot.
//   drive decoy   X:\autorun.inf on fixed drives
//   folder decoy  <Windows drive>\Program Files\Microsoft (or
//                 "\Program Files (x86)\Microsoft" on 64-bit Windows)
// A decoy is copied over whatever is there unless that is read-only (an
// older decoy) or a folder; the copy is then made read-only.
#pragma once

#include <string>

namespace karvo {

// Copies the decoy source of `program_folder` to `target` (overwrite
// allowed) and makes it read-only. True when the copy was written.
bool WriteDecoy(const std::string& program_folder, const std::string& target);

// True when `path` is a decoy of `program_folder`: a file with the decoy
// source's bytes (an empty or missing source makes none).
bool IsDecoy(const std::string& program_folder, const std::string& path);

// `drive` is "X:".
bool WriteDriveDecoy(const std::string& program_folder, const std::string& drive);

// `windows_drive` is "C:" (empty: the drive of the Windows folder).
bool WriteFolderDecoy(const std::string& program_folder, bool x86_folder,
                      const std::string& windows_drive = "");

}  // namespace karvo
