// karvo-testfiles: writes harmless files that the detection engines name.
//
//   karvo-testfiles OUTDIR
//
// OUTDIR (created when missing, one level) receives one file per engine and
// case, a few clean files, and the checksum list "KARVO.dll" and signature
// database "Signature.KVOGuard" that name the test files of those engines.
// Prints one line per file: name, engine and threat ("-" for clean files).
// Exit status: 0 written, 2 usage or write error.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/console_text.h"
#include "core/file_system.h"
#include "tools/test_files.h"

int main(int raw_argc, char** raw_argv) {
  // Paths are UTF-8 inside; on Windows they come from the UTF-16 command line.
  karvo::cli::Utf8Arguments args(raw_argc, raw_argv);
  const int argc = args.argc();
  char** argv = args.argv();
  if (argc != 2) {
    std::fprintf(stderr, "usage: karvo-testfiles OUTDIR\n");
    return 2;
  }
  const std::string folder = argv[1];
  if (!karvo::CreateFolder(folder)) {
    karvo::cli::WriteText(stderr, "karvo-testfiles: " + folder + ": cannot create the folder\n");
    return 2;
  }
  std::vector<karvo::testfiles::TestFile> files;
  std::string error;
  if (!karvo::testfiles::WriteTestFiles(folder, files, error)) {
    karvo::cli::WriteText(stderr, "karvo-testfiles: " + error + "\n");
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
