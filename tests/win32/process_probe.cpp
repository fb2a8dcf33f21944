// A process for the process-control tests to end, suspend and resume. It
// has no window and no console.
//
//   process_probe.exe HEARTBEAT [CHILD_EXE CHILD_HEARTBEAT]
//
// Every 20 ms it rewrites HEARTBEAT with "<pid> <count>", the count going up
// by one each time, so a test sees whether it still makes progress. Given a
// child, it first starts CHILD_EXE with CHILD_HEARTBEAT (for process-tree
// tests). Paths may be in any script: the command line is read in UTF-16.
// It ends itself after two minutes so that nothing outlives a failed test
// for long.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

std::wstring Quoted(const std::wstring& s) { return L"\"" + s + L"\""; }

bool StartChild(const std::wstring& exe, const std::wstring& heartbeat) {
  std::wstring line = Quoted(exe) + L" " + Quoted(heartbeat);
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &si, &pi))
    return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 2) return 2;
  const std::wstring heartbeat = argv[1];
  if (argc >= 4 && !StartChild(argv[2], argv[3])) return 3;
  LocalFree(argv);

  HANDLE file = CreateFileW(heartbeat.c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 4;
  const DWORD pid = GetCurrentProcessId();
  for (unsigned long count = 1; count <= 6000; ++count) {  // 6000 x 20 ms = 2 min
    char text[32];
    int n = std::snprintf(text, sizeof text, "%lu %010lu", static_cast<unsigned long>(pid), count);
    DWORD written = 0;
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    WriteFile(file, text, static_cast<DWORD>(n), &written, nullptr);
    Sleep(20);
  }
  CloseHandle(file);
  return 0;
}
