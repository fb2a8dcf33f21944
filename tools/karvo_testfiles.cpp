// karvo-testfiles: writes harmless files that the detection engines name.
//
//   karvo-testfiles OUTDIR
//
// OUTDIR (created when missing, one level) receives one file per engine and
// case, a few clean files, and the checksum list "KARVO.dll" and signature
// database "Signature.KVOGuard" that name the test files of those engines.
// Prints one line per file: name, engine and threat ("-" for clean files).
// Exit status: 0 written, 2 usage or write error.
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include "tools/test_files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: karvo-testfiles OUTDIR\n");
    return 2;
  }
  const std::string folder = argv[1];
#ifdef _WIN32
  bool made = CreateDirectoryA(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
#else
  bool made = mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST;
#endif
  if (!made) {
    std::fprintf(stderr, "karvo-testfiles: %s: cannot create the folder\n", folder.c_str());
    return 2;
  }
  std::vector<karvo::testfiles::TestFile> files;
  std::string error;
  if (!karvo::testfiles::WriteTestFiles(folder, files, error)) {
    std::fprintf(stderr, "karvo-testfiles: %s\n", error.c_str());
    return 2;
  }
  for (const auto& f : files) {
    std::printf("%-28s %-10s %s\n", f.name.c_str(), f.engine.empty() ? "-" : f.engine.c_str(),
                f.threat.empty() ? "-" : f.threat.c_str());
  }
  std::printf("%-28s (checksum list naming checksum_list_hit.bin)\n",
              karvo::testfiles::kListFileName);
  std::printf("%-28s (signature database naming positional_key_hit.bin)\n",
              karvo::testfiles::kDatabaseFileName);
  return 0;
}
