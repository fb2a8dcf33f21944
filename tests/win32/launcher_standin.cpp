// Stand-in for KARVO_AV.exe in the launcher tests. It writes how it was
// started to "standin-record.txt" beside itself: one line per argument,
// then a line "cwd=<working folder>". Started with the argument "stay", it
// then keeps running for 60 s (to play a main program that is running).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char module[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, module, MAX_PATH + 1);
  if (n == 0 || n > MAX_PATH) return 1;
  std::string record(module, n);
  record = record.substr(0, record.find_last_of('\\')) + "\\standin-record.txt";

  char cwd[MAX_PATH + 1] = "";
  GetCurrentDirectoryA(MAX_PATH + 1, cwd);
  std::string text;
  bool stay = false;
  for (int i = 1; i < __argc; ++i) {
    text += __argv[i];
    text += "\n";
    if (std::strcmp(__argv[i], "stay") == 0) stay = true;
  }
  text += "cwd=";
  text += cwd;
  text += "\n";
  if (FILE* f = std::fopen(record.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  if (stay) Sleep(60000);
  return 0;
}
