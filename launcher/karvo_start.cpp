// KARVO_START: the log-on launcher. It puts a fresh copy of the main program
// in place from its backup "KARVO_AV.ex_" and starts it with the argument
// "1", so a main program that malware replaced, infected or deleted is
// restored before it runs. No options, no messages: every step ignores its
// own failure, as a log-on launcher that cannot ask anyone should. Without
// a readable backup the main program in place is kept and started: deleting
// it first would leave nothing to start.

#include <windows.h>
#include <objbase.h>

#include <string>

#include "winapi/file_api.h"
#include "winapi/file_replace.h"
#include "winapi/module_files.h"
#include "winapi/run_program.h"

namespace {

const wchar_t kWindowCaption[] = L"KARVO AV START";
const wchar_t kWindowClass[] = L"KARVO_START_Window";
const DWORD kErrorElevationRequired = 740;  // ERROR_ELEVATION_REQUIRED (Vista on)

bool HasContent(const std::string& path) {
  std::optional<karvo::win::AttributeData> data = karvo::win::AttributeDataOf(path);
  return data && (data->attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && data->size != 0;
}

// A fresh copy of the backup over the main program, left read-only. A
// missing, unreadable or empty backup, or a main program that is running,
// leaves the main program as it is.
void RestoreMainProgram(const std::string& main_program, const std::string& backup) {
  karvo::win::ReplaceWithCopy(backup, main_program);
  karvo::win::SetAttributes(main_program, FILE_ATTRIBUTE_READONLY);
}

// Starts the main program with the argument "1" in the program folder.
// CreateProcess takes the program's path as it is, where the shell's execute
// function may expand "%NAME%" parts of it (Wine does), so a folder whose
// name holds such text would start nothing or something else. The shell's
// "Open" is kept for a main program that must be elevated, which only the
// shell can start.
void StartMainProgram(HWND owner, const std::string& main_program, const std::string& folder) {
  const DWORD error = karvo::win::StartProgram(main_program, {"1"}, folder, SW_SHOWNORMAL);
  if (error == kErrorElevationRequired)
    karvo::win::ShellExecuteVerb(owner, "Open", main_program, "1", folder, SW_SHOWNORMAL);
}

void START_KARVO(HWND owner) {
  // The folder in UTF-8, whatever script its name is in.
  const std::string folder = karvo::win::ProgramFolder();
  if (folder.empty()) return;
  const std::string launcher = folder + "\\KARVO_START.exe";
  const std::string main_program = folder + "\\KARVO_AV.exe";
  const std::string backup = folder + "\\KARVO_AV.ex_";

  karvo::win::SetAttributes(launcher, FILE_ATTRIBUTE_READONLY);
  karvo::win::SetAttributes(backup, FILE_ATTRIBUTE_READONLY);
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

  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = instance;
  wc.lpszClassName = kWindowClass;
  RegisterClassW(&wc);
  // Never shown: it only owns the start of the main program.
  HWND window = CreateWindowExW(0, kWindowClass, kWindowCaption, WS_OVERLAPPEDWINDOW,
                                CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr, nullptr,
                                instance, nullptr);
  START_KARVO(window);
  if (window != nullptr) DestroyWindow(window);
  if (SUCCEEDED(com)) CoUninitialize();
  return 0;
}
