// A process for the process-control tests to end, suspend and resume. It
// has no window and no console.
//
//   process_probe.exe HEARTBEAT [CHILD_EXE CHILD_HEARTBEAT]
//
// Every 20 ms it rewrites HEARTBEAT with "<pid> <count>", the count going up
// by one each time, so a test sees whether it still makes progress. Given a
// child, it first starts CHILD_EXE with CHILD_HEARTBEAT (for process-tree
// tests). It ends itself after two minutes so that nothing outlives a
// failed test for long.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

bool StartChild(const std::string& exe, const std::string& heartbeat) {
  std::string line = Quoted(exe) + " " + Quoted(heartbeat);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi))
    return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (__argc < 2) return 2;
  const std::string heartbeat = __argv[1];
  if (__argc >= 4 && !StartChild(__argv[2], __argv[3])) return 3;

  HANDLE file = CreateFileA(heartbeat.c_str(), GENERIC_WRITE,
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
