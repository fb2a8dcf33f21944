// karvo-qua: writes or restores a quarantine container by hand.
//
//   karvo-qua encode IN OUT   writes the container of IN to OUT
//   karvo-qua decode IN OUT   restores the plain file held in container IN
//
// Exit status: 0 done; 1 IN is not a sound container (decode only: not a
// container, checksum mismatch or damaged), nothing written; 2 usage or
// file error.
#include <cstdio>
#include <exception>
#include <string>

#include "cli/console_text.h"
#include "core/file_bytes.h"
#include "quarantine/cls_qua.h"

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
               "       karvo-qua decode IN OUT   restore the file held in container IN\n");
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

int Run(int argc, char** argv) {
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
