// KARVO installed with its setup in the test session's prefix, as a user
// installs it: the setup and the uninstaller run (silent or driven through
// their pages), what they leave on disk and in the registry read back, the
// program started as a log-on starts it (the start-up value's launcher).
// The installer tests and the end-to-end test share it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace karvo::test {

// Which build's setup is under test: the x86_64 one the other tests use
// (the default), or the i686 one users get, which on 64-bit Windows lives
// in the 32-bit views ("Program Files (x86)", the registry's Wow6432Node).
enum class SetupBuild { kX64, kI686 };
void UseSetupBuild(SetupBuild build);

// Where the setup installs (its default folder): "C:\Program Files\KARVO",
// for the i686 build the system's folder of 32-bit programs + "\KARVO".
std::string InstallFolder();

// The files the setup puts into the program folder.
const std::vector<std::string>& InstalledFileNames();

// The start-up value "KARVO_AV" under HKLM's Run key, in the setup's
// registry view ("" when missing).
std::string StartUpValue();

// The option values under HKCU's Run key that are present, by name.
std::vector<std::string> PresentOptionValues();
// Reads or writes one option value ("" when missing).
std::string OptionValue(const std::string& name);
bool SetOptionValue(const std::string& name, const std::string& value);
// Removes the option values, as on a profile that never ran the program.
void ClearOptionValues();

// Runs `setup` (a path) with `arguments` and waits for it; its exit code,
// or -1 when it did not start or end within `timeout_ms`.
long RunSetup(const std::string& setup, const std::string& arguments,
              DWORD timeout_ms = 120000);

// Runs the installed uninstaller with `arguments` and waits until it and
// the copy of itself it works from have ended; the copy's exit code is not
// visible, so true means only that everything ended within `timeout_ms`.
bool RunUninstaller(const std::string& arguments, DWORD timeout_ms = 120000);

// Starts what the start-up value names, through the shell's open
// operation, as a log-on does; false when there is no value or it fails.
bool StartAsLogOn();

// Starts the installed KARVO_AV.exe itself with `arguments` (a scan target
// on its command line); false when it does not start.
bool StartInstalledProgram(const std::string& arguments);

// The process identifier of the running KARVO_AV (its anchor window), or 0.
DWORD RunningProgramId();
// Waits until the program is resident (anchor present, splash gone).
DWORD WaitUntilProgramResident(DWORD timeout_ms = 60000);
// True when the process `pid` has ended within `timeout_ms`.
bool ProcessEnded(DWORD pid, DWORD timeout_ms);

// A top-level visible window of a process whose executable file name
// begins with `name_prefix` (case-insensitive), e.g. the setup's pages, or
// of the process `family` or one it started.
HWND VisibleWindowOfProcess(const std::string& name_prefix, DWORD family = 0);

}  // namespace karvo::test

namespace karvo::test {

// Drives a setup or uninstaller that runs in normal mode (its process's
// executable name begins with `process_prefix`, or it is the process
// `family` or one that process started): on each new page, once its
// default button is enabled, saves a picture of the window as the artifact
// `picture_stem` + page number + ".bmp" and presses the default button
// (Next, Install, Uninstall, Finish, Close). `captions` gets each page's
// default-button caption. On the last page (Finish) the box that starts
// the program is left as it is when `start_program`, else unticked. True
// when the process ended within `timeout_ms`.
bool ClickThroughPages(const std::string& process_prefix, const std::string& picture_stem,
                       std::vector<std::string>& captions, DWORD timeout_ms = 120000,
                       bool start_program = true, DWORD family = 0);

}  // namespace karvo::test
