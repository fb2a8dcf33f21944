// karvo-sig: what the detection engines compute for a file, and records for
// the two signature data files built from sample files.
//
//   karvo-sig crc FILE              checksum-list key (CRC-32)
//   karvo-sig sample FILE POS       sample key of the 200 bytes at byte POS
//   karvo-sig poskey FILE           positional key
//   karvo-sig icon FILE             icon checksum
//   karvo-sig db-add DB NAME FILE   adds a Signature.KVOGuard record for FILE
//                                   (creates DB when missing)
//   karvo-sig db-list DB            lists the records of a database
//   karvo-sig list-entry NAME FILE  prints the KARVO.dll line naming FILE
//
// Exit status: 0 done; 1 nothing to show or refused (no icon, a record that
// would name more than FILE, a damaged database); 2 usage or file error.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <string>
#include <string_view>

#include "cli/console_text.h"
#include "core/file_bytes.h"
#include "detect/crc_list.h"
#include "detect/icon_checksum.h"
#include "detect/sample_key.h"
#include "detect/signature_db.h"
#ifdef _WIN32
#include "winapi/system_folders.h"
#endif

namespace {

constexpr int kOk = 0;
constexpr int kRefused = 1;
constexpr int kUsageOrFile = 2;

// Text that may hold a file name: on a console it shows as it is,
// whatever script the name is in (redirected output gets UTF-8).
void Say(std::FILE* stream, const std::string& text) { karvo::cli::WriteText(stream, text); }

void Fail(const std::string& text) { Say(stderr, "karvo-sig: " + text + "\n"); }

int Usage() {
  std::fprintf(stderr,
               "usage: karvo-sig crc FILE              checksum-list key (CRC-32)\n"
               "       karvo-sig sample FILE POS       sample key of the 200 bytes at byte POS\n"
               "       karvo-sig poskey FILE           positional key\n"
               "       karvo-sig icon FILE             icon checksum\n"
               "       karvo-sig db-add DB NAME FILE   add a Signature.KVOGuard record for FILE\n"
               "       karvo-sig db-list DB            list the records of a database\n"
               "       karvo-sig list-entry NAME FILE  print the KARVO.dll line naming FILE\n");
  return kUsageOrFile;
}

// The engines read unreadable files as empty ones; a tool that builds
// signatures must not, so it checks first.
bool Readable(const std::string& path) {
  if (karvo::FileLength(path)) return true;
  Fail(path + ": no such file or not readable");
  return false;
}

std::string TempFolder() {
#ifdef _WIN32
  const std::string folder = karvo::win::TempFolder();
  return folder.empty() ? std::string(".") : folder;
#else
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
#endif
}

std::string BaseName(const std::string& path) {
  size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Day number of now: days since 30 December 1899, fraction the time of day.
double TodayAsDayNumber() {
  return static_cast<double>(std::time(nullptr)) / 86400.0 + 25569.0;
}

int Crc(const std::string& file) {
  if (!Readable(file)) return kUsageOrFile;
  std::printf("%s\n", karvo::CrcListKey(file).c_str());
  return kOk;
}

int Sample(const std::string& file, std::string_view position_text) {
  int64_t position = -1;
  auto [end, ec] = std::from_chars(position_text.data(),
                                   position_text.data() + position_text.size(), position);
  if (ec != std::errc() || end != position_text.data() + position_text.size() || position < 0) {
    std::fprintf(stderr, "karvo-sig: POS must be a byte position (1 is the first byte)\n");
    return kUsageOrFile;
  }
  if (!Readable(file)) return kUsageOrFile;
  std::string key = karvo::SampleSquareSum(file, 199, position);
  if (key.empty()) {
    Fail(file + ": cannot be read");
    return kUsageOrFile;
  }
  std::printf("%s\n", key.c_str());
  return kOk;
}

int PosKey(const std::string& file) {
  if (!Readable(file)) return kUsageOrFile;
  std::printf("%s\n", karvo::PositionalKey(file).c_str());
  return kOk;
}

int Icon(const std::string& file) {
  if (!Readable(file)) return kUsageOrFile;
  std::string key = karvo::IconChecksum(file, TempFolder());
  if (key.empty()) {
    Fail(file + ": no icon");
    return kRefused;
  }
  std::printf("%s\n", key.c_str());
  return kOk;
}

int DbAdd(const std::string& db_path, const std::string& name, const std::string& file) {
  if (name.empty() || name.size() > 65535) {
    std::fprintf(stderr, "karvo-sig: NAME must hold 1 to 65535 characters\n");
    return kUsageOrFile;
  }
  if (!Readable(file)) return kUsageOrFile;
  const std::string key = karvo::PositionalKey(file);
  if (key == karvo::PositionalKeyOfBytes({})) {
    Fail(file +
         ": the 24 sampled bytes are all zero (as in every file shorter than 512 bytes); such "
         "a record would name every such file, not added");
    return kRefused;
  }
  karvo::SignatureDatabase database;
  if (karvo::FileExists(db_path)) {
    karvo::SignatureLoadResult loaded = karvo::LoadSignatureDatabase(db_path);
    if (!loaded.ok()) {
      Fail(db_path + ": " + loaded.ErrorMessage() + "; database left unchanged");
      return kRefused;
    }
    database = std::move(loaded.database);
  }
  if (std::optional<size_t> i = karvo::FindSignatureRecord(database, key)) {
    Fail("key " + key + " is already record " + std::to_string(*i + 1) + " (" +
         database.records[*i].name + "); not added");
    return kRefused;
  }
  // The file's name goes into the record as UTF-8 bytes, so a name in any
  // script reads back as it was.
  database.records.push_back({name, BaseName(file), key, "", ""});
  database.date = TodayAsDayNumber();
  if (karvo::SaveSignatureDatabase(db_path, database) != karvo::FileStatus::kOk) {
    Fail(db_path + ": cannot be written");
    return kUsageOrFile;
  }
  Say(stdout, "added " + name + " " + key + " (" + std::to_string(database.records.size()) +
                  " records)\n");
  return kOk;
}

int DbList(const std::string& db_path) {
  if (!karvo::FileExists(db_path)) {
    Fail(db_path + ": no such file");
    return kUsageOrFile;
  }
  karvo::SignatureLoadResult loaded = karvo::LoadSignatureDatabase(db_path);
  std::printf("date %.6f, %zu records\n", loaded.database.date, loaded.database.records.size());
  size_t index = 0;
  for (const karvo::SignatureRecord& r : loaded.database.records) {
    Say(stdout, std::to_string(++index) + "\t" + r.name + "\t" + r.positional_key + "\t" +
                    r.second_text + "\n");
  }
  if (!loaded.ok()) {
    Fail(db_path + ": " + loaded.ErrorMessage());
    return kRefused;
  }
  return kOk;
}

int ListEntry(const std::string& name, const std::string& file) {
  // The list's field reader ends a field at a comma or line end, trims
  // blanks and treats a leading quote specially: such names would not come
  // back as written.
  const bool bad = name.empty() || name.find_first_of(",\r\n") != std::string::npos ||
                   name.front() == '"' || name.front() == ' ' || name.front() == '\t' ||
                   name.back() == ' ' || name.back() == '\t';
  if (bad) {
    std::fprintf(stderr,
                 "karvo-sig: NAME must not be empty, hold a comma or line end, start with a "
                 "quote or start or end with a blank\n");
    return kUsageOrFile;
  }
  std::optional<uint64_t> length = karvo::FileLength(file);
  if (!length) return Readable(file) ? kOk : kUsageOrFile;
  if (*length == 0) {
    Fail(file + ": empty; its key 0 would name every empty file");
    return kRefused;
  }
  Say(stdout, karvo::CrcListKey(file) + ":" + name + "\n");
  return kOk;
}

int Run(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "crc" && argc == 3) return Crc(argv[2]);
  if (command == "sample" && argc == 4) return Sample(argv[2], argv[3]);
  if (command == "poskey" && argc == 3) return PosKey(argv[2]);
  if (command == "icon" && argc == 3) return Icon(argv[2]);
  if (command == "db-add" && argc == 5) return DbAdd(argv[2], argv[3], argv[4]);
  if (command == "db-list" && argc == 3) return DbList(argv[2]);
  if (command == "list-entry" && argc == 4) return ListEntry(argv[2], argv[3]);
  return Usage();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // Paths are UTF-8 inside; on Windows they come from the UTF-16 command line.
    karvo::cli::Utf8Arguments args(argc, argv);
    return Run(args.argc(), args.argv());
  } catch (const std::exception& e) {
    Fail(e.what());
    return kUsageOrFile;
  }
}
