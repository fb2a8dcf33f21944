// KARVO_START: the log-on launcher. It puts a fresh copy of the main program
// in place from its backup "KARVO_AV.ex_" and starts it with the argument
// "1", so a main program that malware replaced, infected or deleted is
// restored before it runs. No options, no messages: every step ignores its
// own failure, as a log-on launcher that cannot ask anyone should. Without
// a readable backup the main program in place is kept and started: deleting
// it first would leave nothing to start.

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>

#include "winapi/file_replace.h"

namespace {

const char kWindowCaption[] = "KARVO AV START";
const char kWindowClass[] = "KARVO_START_Window";
const DWORD kErrorElevationRequired = 740;  // ERROR_ELEVATION_REQUIRED (Vista on)

// The folder of this program, without a trailing backslash; empty when the
// module path cannot be read in full.
std::string ProgramFolder() {
  char path[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH + 1);
  if (n == 0 || n > MAX_PATH) return std::string();
  std::string folder(path, n);
  size_t slash = folder.find_last_of('\\');
  return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

bool HasContent(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
  return data.nFileSizeHigh != 0 || data.nFileSizeLow != 0;
}

// A fresh copy of the backup over the main program, left read-only. A
// missing, unreadable or empty backup, or a main program that is running,
// leaves the main program as it is.
void RestoreMainProgram(const std::string& main_program, const std::string& backup) {
  karvo::win::ReplaceWithCopy(backup, main_program);
  SetFileAttributesA(main_program.c_str(), FILE_ATTRIBUTE_READONLY);
}

// Starts the main program with the argument "1" in the program folder.
// CreateProcess takes the program's path as it is, where the shell's execute
// function may expand "%NAME%" parts of it (Wine does), so a folder whose
// name holds such text would start nothing or something else. The shell's
// "Open" is kept for a main program that must be elevated, which only the
// shell can start.
void StartMainProgram(HWND owner, const std::string& main_program, const std::string& folder) {
  std::string command_line = "\"" + main_program + "\" 1";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process = {};
  if (CreateProcessA(main_program.c_str(), &command_line[0], nullptr, nullptr, FALSE, 0,
                     nullptr, folder.c_str(), &startup, &process)) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return;
  }
  if (GetLastError() == kErrorElevationRequired)
    ShellExecuteA(owner, "Open", main_program.c_str(), "1", folder.c_str(), SW_SHOWNORMAL);
}

void START_KARVO(HWND owner) {
  const std::string folder = ProgramFolder();
  if (folder.empty()) return;
  const std::string launcher = folder + "\\KARVO_START.exe";
  const std::string main_program = folder + "\\KARVO_AV.exe";
  const std::string backup = folder + "\\KARVO_AV.ex_";

  SetFileAttributesA(launcher.c_str(), FILE_ATTRIBUTE_READONLY);
  SetFileAttributesA(backup.c_str(), FILE_ATTRIBUTE_READONLY);
  RestoreMainProgram(main_program, backup);
  // An empty or unreadable main program gets one more try.
  if (!HasContent(main_program)) RestoreMainProgram(main_program, backup);

  StartMainProgram(owner, main_program, folder);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // The shell's execute function (the elevation fallback) may hand the work
  // to COM-based handlers.
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = instance;
  wc.lpszClassName = kWindowClass;
  RegisterClassA(&wc);
  // Never shown: it only owns the start of the main program.
  HWND window = CreateWindowExA(0, kWindowClass, kWindowCaption, WS_OVERLAPPEDWINDOW,
                                CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr, nullptr,
                                instance, nullptr);
  START_KARVO(window);
  if (window != nullptr) DestroyWindow(window);
  if (SUCCEEDED(com)) CoUninitialize();
  return 0;
}
