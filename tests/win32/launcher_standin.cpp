// Stand-in for KARVO_AV.exe in the launcher tests. It writes how it was
// started to "standin-record.txt" beside itself, in UTF-8: one line per
// argument, then a line "cwd=<working folder>". Started with the argument
// "stay", it then keeps running for 60 s (to play a main program that is
// running). Its folder may be named in any script.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "winapi/module_files.h"
#include "winapi/wide_text.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  using karvo::win::Utf8;
  const std::string folder = karvo::win::ProgramFolder();
  if (folder.empty()) return 1;
  const std::string record = folder + "\\standin-record.txt";

  std::wstring cwd(32768, L'\0');
  cwd.resize(GetCurrentDirectoryW(static_cast<DWORD>(cwd.size()), cwd.data()));
  std::string text;
  bool stay = false;
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  for (int i = 1; argv != nullptr && i < argc; ++i) {
    text += Utf8(argv[i]);
    text += "\n";
    if (std::wstring(argv[i]) == L"stay") stay = true;
  }
  if (argv != nullptr) LocalFree(argv);
  text += "cwd=" + Utf8(cwd) + "\n";
  HANDLE file = CreateFileW(karvo::win::WidePath(record).c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
  }
  if (stay) Sleep(60000);
  return 0;
}
