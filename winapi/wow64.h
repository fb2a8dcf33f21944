// What a 32-bit program sees differently on 64-bit Windows, asked of the
// system at run time (Windows XP has neither IsWow64Process before SP2 nor
// the Sysnative alias, so every call here is looked up, never imported):
// whether this process runs under WOW64, the system's other system folder,
// and the alias through which a 32-bit process reaches the real System32.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace karvo::win {

// True when this process is a 32-bit process on 64-bit Windows.
bool IsWow64();
// True on 64-bit Windows, whichever this process is.
bool Is64BitWindows();

// GetSystemWow64Directory: the 32-bit system folder of 64-bit Windows
// ("C:\Windows\SysWOW64"); "" on 32-bit Windows.
std::string SystemWow64Directory();

// "<Windows folder>\Sysnative" when this process runs under WOW64 and the
// alias answers (Vista and later, or XP x64 with its update); "" otherwise.
std::string SysnativeFolder();

// Sets the program's system folder alias (core/system_folder_alias.h) from
// the system: under WOW64, the system folder through SysnativeFolder();
// elsewhere none. Called once at start-up by each program that judges the
// system's files.
void UseRealSystemFolder();

// The full path of a process's executable: QueryFullProcessImageNameW
// (Vista and later; `process` opened with PROCESS_QUERY_LIMITED_INFORMATION
// or more), else the first module's file (`process` opened for query and
// memory reading). "" when neither gives one, and for a process that has
// ended.
std::string ProcessImagePath(HANDLE process);

// The system's "critical process" mark (ProcessBreakOnTermination through
// NtQueryInformationProcess; `process` opened with
// PROCESS_QUERY_INFORMATION); none when the system cannot tell.
std::optional<bool> ProcessMarkedCritical(HANDLE process);

// The access right that lets ProcessImagePath work on Vista and later for
// processes a full query right would be refused for.
inline constexpr DWORD kQueryLimitedInformation = 0x1000;

}  // namespace karvo::win
