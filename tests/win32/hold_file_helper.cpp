// Test helper: keeps a file open the way malware keeps its files in use.
//   hold_file_helper FILE READY
// Opens FILE for reading without sharing delete or write (FILE may be the
// helper's own executable), then writes READY and waits to be ended (it
// ends by itself after two minutes). Paths may be in any script.
#include <windows.h>
#include <shellapi.h>

int main() {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 3) return 2;
  HANDLE held = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) return 3;
  HANDLE ready = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready == INVALID_HANDLE_VALUE) return 4;
  LocalFree(argv);
  DWORD written = 0;
  WriteFile(ready, "ready", 5, &written, nullptr);
  CloseHandle(ready);
  Sleep(120000);
  CloseHandle(held);
  return 0;
}
