// The processes the program never ends or suspends, whoever asks, decided
// by where their image lies and never by a name alone.
//
// TerminateProcess has none of the system tool's care: ending csrss.exe or
// winlogon.exe stops Windows with a crash screen, and ending the program or
// its launcher switches the protection off. But the worms this program
// fights run under those very names from a user's folder, so a name alone
// spares nothing: Windows' session and security processes are spared when
// their image is the one in the system folder (or the system itself marks
// the process critical), the program and its launcher when their image is
// in the program's own folder. Every routine that ends or suspends a
// process goes through remedy/guarded_process.h, which gathers the facts
// and asks JudgeProcess.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace karvo {

// Windows' own session and security processes: spared only as the images
// of the system folder. Compared without regard to case.
inline constexpr std::array<std::string_view, 7> kSessionProcessNames = {
    "System", "smss.exe", "csrss.exe", "wininit.exe", "winlogon.exe", "services.exe", "lsass.exe"};

// The program and its launcher: spared only as the images of the program's
// own folder.
inline constexpr std::array<std::string_view, 2> kProgramImageNames = {"KARVO_AV.exe",
                                                                       "KARVO_START.exe"};

// The idle process and the kernel's "System" process.
inline constexpr uint32_t kIdleProcessId = 0;
inline constexpr uint32_t kSystemProcessId = 4;

// What the guard knows of one process when it is asked to end or suspend
// it. Paths are full Windows paths; folders have no trailing "\".
struct ProcessFacts {
  uint32_t pid = 0;
  uint32_t self_pid = 0;  // the calling process
  // The image name a process snapshot gives ("" when it is not listed).
  std::string name;
  // The executable's full path as read from the process; "" when it could
  // not be read (access denied, a protected process, gone).
  std::string image;
  // The file a check named when the caller chose the process by its PID
  // after that check (the process memory scan, the shield's process file
  // check); "" when the process was chosen by a rule (a name, a title, an
  // owner, a place).
  std::string checked_file;
  // The system folder, and on 64-bit Windows the other one (System32 and
  // SysWOW64), as the system gives them.
  std::vector<std::string> system_folders;
  std::string program_folder;  // the folder of the program's own executable
  // The system's own mark of a critical process (Vista and later); none
  // where it cannot tell.
  std::optional<bool> marked_critical;
};

enum class ProcessVerdict {
  kMayTouch,
  kCritical,      // spared: PID 0 or 4, the caller, marked, or an image in its place
  kImageUnknown,  // spared: its image cannot be read and no check of its file named it
};

// The verdict on ending or suspending the process:
//  - PID 0, PID 4, the calling process, and a process the system marks
//    critical: kCritical;
//  - the image that counts is the one read; when it cannot be read, the
//    checked file stands for it, but only when the snapshot's name is that
//    file's name (so a number that now belongs to another program names
//    nothing); with neither, kImageUnknown: no rule by name, title or place
//    ends what it cannot see;
//  - a session process name whose image lies directly in a system folder,
//    or the program's or its launcher's name whose image lies directly in
//    the program folder: kCritical;
//  - anything else, whatever it is called: kMayTouch.
ProcessVerdict JudgeProcess(const ProcessFacts& facts);

// The folder of a path and its file name, for a path written with "\" or
// "/", a "\\?\" or "\??\" prefix taken off; two folders are the same folder
// when they are equal without regard to case and trailing separators.
bool SameFolder(std::string_view a, std::string_view b);

}  // namespace karvo
