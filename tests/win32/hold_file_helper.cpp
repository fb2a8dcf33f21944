// Test helper: keeps a file open the way malware keeps its files in use.
//   hold_file_helper FILE READY
// Opens FILE for reading without sharing delete or write (FILE may be the
// helper's own executable), then writes READY and waits to be ended (it
// ends by itself after two minutes).
#include <windows.h>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  HANDLE held = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) return 3;
  HANDLE ready = CreateFileA(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready == INVALID_HANDLE_VALUE) return 4;
  DWORD written = 0;
  WriteFile(ready, "ready", 5, &written, nullptr);
  CloseHandle(ready);
  Sleep(120000);
  CloseHandle(held);
  return 0;
}
