// A running process for the area-scan benchmark: it waits on the named
// event given as its argument (at most two minutes) and ends.
#include <windows.h>
#include <shellapi.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 2) return 2;
  HANDLE stop = OpenEventW(SYNCHRONIZE, FALSE, argv[1]);
  if (stop == nullptr) return 3;
  WaitForSingleObject(stop, 120000);
  CloseHandle(stop);
  return 0;
}
