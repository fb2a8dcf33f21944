// Test helper: quarantines one file the way the program does, so that a
// test can end it in the middle.
//   quarantine_stop_helper PROGRAM_FOLDER FILE READY wait|run
// "wait": once the container is in place and checked, and before the file
// is touched, writes READY and waits to be ended (two minutes at most).
// "run": quarantines the file and ends (exit 0 when it went, 1 when not).
// Paths may be in any script.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "remedy/quarantine_store.h"
#include "winapi/wide_text.h"

int main() {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 5) return 2;
  const std::string program_folder = karvo::win::Utf8(argv[1]);
  const std::string file = karvo::win::Utf8(argv[2]);
  const std::wstring ready = argv[3];
  const bool wait = std::wstring(argv[4]) == L"wait";
  LocalFree(argv);
  karvo::QuarantineSteps steps;
  if (wait) {
    steps.stored = [&ready](const std::string&) {
      HANDLE signal = CreateFileW(ready.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
      if (signal != INVALID_HANDLE_VALUE) CloseHandle(signal);
      Sleep(120000);
    };
  }
  const karvo::QuarantineOutcome outcome =
      karvo::QuarantineFile(program_folder, file, "Test.Stop", steps);
  return outcome.stored && outcome.removed ? 0 : 1;
}
