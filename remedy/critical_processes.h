// The processes the program never ends or suspends, whoever asks.
//
// TerminateProcess has none of the system tool's care: ending csrss.exe or
// winlogon.exe stops Windows with a crash screen, and ending the program or
// its launcher switches the protection off. Every routine that ends or
// suspends a process asks IsCriticalProcess first (remedy/guarded_process.h
// is the only place that does either).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace karvo {

// Image names on the deny list, compared without regard to case: Windows'
// own session and security processes, then the program and its launcher.
// A name matches wherever the file lies.
inline constexpr std::array<std::string_view, 9> kCriticalImageNames = {
    "System",       "smss.exe",     "csrss.exe", "wininit.exe",  "winlogon.exe",
    "services.exe", "lsass.exe",    "KARVO_AV.exe", "KARVO_START.exe"};

// The idle process and the kernel's "System" process.
inline constexpr uint32_t kIdleProcessId = 0;
inline constexpr uint32_t kSystemProcessId = 4;

// True when the process must be left alone: PID 0 or 4, the calling process
// (`self_pid`), or an image on the deny list. `image` is the executable's
// name or full path (only its file name counts); an image that could not be
// read ("") counts as critical, since nothing shows that it is not.
bool IsCriticalProcess(uint32_t pid, std::string_view image, uint32_t self_pid);

}  // namespace karvo
