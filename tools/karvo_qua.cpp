// karvo-qua: writes, restores or checks quarantine containers by hand, on
// any machine (the program's quarantine folder copied to Linux, say).
//
//   karvo-qua encode IN OUT   writes the container of IN to OUT
//   karvo-qua decode IN OUT   restores the plain file held in container IN
//   karvo-qua list DIR        one line per file of the folder DIR, by name:
//                             state, size, size restored, name, where the
//                             state is "sound", "damaged" (a container name
//                             whose data does not decode in full with its
//                             checksum) or "other" (not a container name:
//                             a restored file, say)
//
// Exit status: 0 done (list: every container is sound); 1 IN is not a
// sound container (decode: not a container, checksum mismatch or damaged;
// nothing written) or, for list, some container is damaged; 2 usage or
// file error.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cli/console_text.h"
#include "core/file_bytes.h"
#include "quarantine/cls_qua.h"
#include "quarantine/container_names.h"
#include "quarantine/quarantine_steps.h"
#include "scan/folder_listing.h"

namespace {

constexpr int kOk = 0;
constexpr int kNotSound = 1;
constexpr int kUsageOrFile = 2;

// Text that may hold a file name: on a console it shows as it is,
// whatever script the name is in (redirected output gets UTF-8).
void Fail(const std::string& text) { karvo::cli::WriteText(stderr, "karvo-qua: " + text + "\n"); }

int Usage() {
  std::fprintf(stderr,
               "usage: karvo-qua encode IN OUT   write the quarantine container of IN\n"
               "       karvo-qua decode IN OUT   restore the file held in container IN\n"
               "       karvo-qua list DIR        check every container of the folder DIR\n");
  return kUsageOrFile;
}

const char* ReadError(karvo::FileStatus status) {
  switch (status) {
    case karvo::FileStatus::kMissing:
      return "no such file";
    case karvo::FileStatus::kTooLarge:
      return "too large to read into memory";
    default:
      return "cannot be read";
  }
}

// One line per file of the folder, sorted by name: state, size, restored
// size ("-" when none), name.
int List(const std::string& folder) {
  karvo::scan::FolderListing listing;
  if (!listing.Open(folder)) {
    Fail(folder + ": " + listing.error());
    return kUsageOrFile;
  }
  std::vector<std::string> names;
  for (karvo::scan::ListedEntry entry; listing.Next(entry);) {
    if (entry.kind == karvo::scan::EntryKind::kFile) names.push_back(entry.name);
  }
  if (!listing.error().empty()) {
    Fail(folder + ": " + listing.error());
    return kUsageOrFile;
  }
  std::sort(names.begin(), names.end());
  int status = kOk;
  size_t containers = 0, damaged = 0;
  for (const std::string& name : names) {
    const std::string path = folder + karvo::scan::PathSeparator() + name;
    karvo::Bytes bytes;
    const karvo::FileStatus read = karvo::ReadWholeFile(path, bytes);
    const uint64_t size = bytes.size();
    std::string state = "other";
    std::string restored = "-";
    if (karvo::IsContainerName(name)) {
      state = "damaged";
      if (read == karvo::FileStatus::kOk) {
        const karvo::ContainerCheck check = karvo::CheckContainer(std::move(bytes));
        if (check.sound) {
          state = "sound";
          restored = std::to_string(check.plain_size);
        }
      }
      ++containers;
      if (state != "sound") {
        ++damaged;
        status = std::max(status, kNotSound);
      }
    }
    if (read != karvo::FileStatus::kOk) {
      Fail(path + ": " + ReadError(read));
      status = kUsageOrFile;
      continue;
    }
    char columns[64];
    std::snprintf(columns, sizeof columns, "%-8s %12" PRIu64 " %12s  ", state.c_str(), size,
                  restored.c_str());
    karvo::cli::WriteText(stdout, columns + name + "\n");
  }
  if (damaged != 0) {
    Fail(std::to_string(damaged) + " of " + std::to_string(containers) +
         " containers do not restore soundly");
  }
  return status;
}

int Run(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "list") return List(argv[2]);
  if (argc != 4) return Usage();
  const std::string mode = argv[1];
  const std::string in = argv[2];
  const std::string out = argv[3];
  if (mode != "encode" && mode != "decode") return Usage();

  karvo::Bytes buffer;
  karvo::FileStatus status = karvo::ReadWholeFile(in, buffer);
  if (status != karvo::FileStatus::kOk) {
    Fail(in + ": " + ReadError(status));
    return kUsageOrFile;
  }

  karvo::ClsQua qua;
  if (mode == "encode") {
    qua.EncodeByte(buffer);
  } else {
    karvo::QuaStatus result = qua.DecodeByte(buffer);
    if (result != karvo::QuaStatus::kOk && result != karvo::QuaStatus::kStored) {
      const karvo::QuaError& error = qua.LastError();
      Fail(in + ": " + error.description + " (error " + std::to_string(error.number) + ", " +
           error.source + "); nothing written");
      return kNotSound;
    }
  }

  if (karvo::WriteWholeFile(out, buffer) != karvo::FileStatus::kOk) {
    Fail(out + ": cannot be written");
    return kUsageOrFile;
  }
  return kOk;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // Paths are UTF-8 inside; on Windows they come from the UTF-16 command line.
    karvo::cli::Utf8Arguments args(argc, argv);
    return Run(args.argc(), args.argv());
  } catch (const std::exception&) {  // bad_alloc, length_error
    Fail("out of memory");
    return kUsageOrFile;
  }
}
