// Writes the shell-link fixtures of the native tests (tests/fixtures/
// shell_links) with the system's own shell object, run under Wine:
//   shell_link_maker.exe OUTPUT_FOLDER
// The targets are made first in "C:\karvo links", so each link's item list
// and link info name a file or folder that exists.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "tests/win32/shell_link_writer.h"
#include "winapi/file_api.h"
#include "winapi/wide_text.h"

namespace {

using karvo::test::LinkSpec;

bool MakeFile(const std::string& path) {
  HANDLE file = CreateFileW(karvo::win::Wide(path).c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc != 2) {
    std::fprintf(stderr, "usage: shell_link_maker OUTPUT_FOLDER\n");
    return 2;
  }
  const std::string out = karvo::win::Utf8(argv[1]);
  LocalFree(argv);
  const std::string base = "C:\\karvo links";
  karvo::win::CreateFolderAt(base);
  karvo::win::CreateFolderAt(base + "\\Photos");
  MakeFile(base + "\\tool.exe");
  MakeFile(base + "\\\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE \xE2\x98\x83.txt");  // "Фото ☃.txt"

  struct Fixture {
    const char* name;
    LinkSpec spec;
  };
  Fixture fixtures[4];
  fixtures[0] = {"folder.lnk", {}};
  fixtures[0].spec.target = base + "\\Photos";
  fixtures[1] = {"cmd_worm.lnk", {}};
  fixtures[1].spec.target = "C:\\windows\\system32\\cmd.exe";
  fixtures[1].spec.arguments = "/c start \"\" \"x.vbs\" & start explorer \"Photos\" & exit";
  fixtures[1].spec.icon_file = "C:\\windows\\system32\\shell32.dll";
  fixtures[1].spec.icon_index = 3;
  fixtures[1].spec.show_command = SW_SHOWMINNOACTIVE;
  fixtures[2] = {"program.lnk", {}};
  fixtures[2].spec.target = base + "\\tool.exe";
  fixtures[2].spec.arguments = "/quiet";
  fixtures[2].spec.working_folder = base;
  fixtures[2].spec.description = "A tool";
  fixtures[2].spec.show_command = SW_SHOWMAXIMIZED;
  fixtures[3] = {"unicode.lnk", {}};
  fixtures[3].spec.target = base + "\\\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE \xE2\x98\x83.txt";
  fixtures[3].spec.description = "\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE";

  int failures = 0;
  for (const Fixture& f : fixtures) {
    const std::string path = out + "\\" + f.name;
    const bool ok = karvo::test::WriteShellLink(path, f.spec);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
    failures += !ok;
  }
  return failures == 0 ? 0 : 1;
}
