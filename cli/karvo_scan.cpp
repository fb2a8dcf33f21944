// karvo-scan: scans files and folders with the detection engines.
//
//   karvo-scan [OPTIONS] PATH...
//
// Each file is read once into one reused buffer (files above --max-buffer
// in pieces of that size) and every selected engine runs on those bytes.
// Output follows the usual scanner convention: one line "PATH: THREAT FOUND"
// per finding, then a summary; --json prints one JSON document instead.
// Exit status: 0 nothing found, 1 threats found, 2 errors (also when threats
// were found; they are still reported).
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "cli/file_walk.h"
#include "cli/json_text.h"
#include "cli/scan_engines.h"
#include "core/file_bytes.h"
#include "core/file_reader.h"
#include "detect/byte_reader.h"
#include "detect/checksum_tables.h"
#include "detect/crc_list.h"
#include "detect/signature_db.h"
#include "quarantine/cls_qua.h"

namespace karvo::scan {
namespace {

constexpr int kExitClean = 0;
constexpr int kExitFound = 1;
constexpr int kExitError = 2;

constexpr const char* kDatabaseFileName = "Signature.KVOGuard";
constexpr const char* kListFileName = "KARVO.dll";

int Usage(std::FILE* to, int status) {
  std::fprintf(to,
               "usage: karvo-scan [OPTIONS] PATH...\n"
               "Scans files and folders (recursively) for threats.\n"
               "\n"
               "  --engines LIST     engines to run, comma-separated (default: all):\n"
               "                     patterns, crclist, checksum, poskey, heuristic, eicar\n"
               "  --db FILE          signature database (Signature.KVOGuard) for poskey\n"
               "  --list FILE        checksum list (KARVO.dll) for crclist\n"
               "                     (default for both: the file beside this program, if any)\n"
               "  --json             print one JSON document instead of text\n"
               "  --quarantine DIR   store each threat as a quarantine container in DIR,\n"
               "                     then remove the original\n"
               "  --max-buffer MIB   largest file held whole in memory (default 64);\n"
               "                     larger files are read in pieces of that size\n"
               "  --no-progress      no progress line on a terminal\n"
               "\n"
               "Exit status: 0 clean, 1 threats found, 2 errors.\n");
  return status;
}

std::string ProgramFolder(const char* argv0) {
  std::string path;
#ifdef _WIN32
  char buffer[MAX_PATH * 4];
  DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  if (n > 0 && n < sizeof buffer) path.assign(buffer, n);
#else
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n > 0) path.assign(buffer, static_cast<size_t>(n));
#endif
  if (path.empty() && argv0) path = argv0;
  size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? std::string(".") : path.substr(0, cut);
}

bool MakeFolder(const std::string& path) {
#ifdef _WIN32
  return CreateDirectoryA(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
#else
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
#endif
}

bool StderrIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

std::string BaseName(const std::string& path) {
  size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

struct Options {
  unsigned engines = kAllEngines;
  std::string db_path, list_path;
  bool json = false;
  bool progress = true;
  std::string quarantine_dir;
  size_t max_buffer = size_t{64} << 20;
  std::vector<std::string> paths;
};

struct FindingRecord {
  std::string path;
  Finding finding;
};
struct ErrorRecord {
  std::string path, message;
};
struct QuarantineRecord {
  std::string path, container, message;
  bool ok = false;
};

class Scan final : public WalkSink {
 public:
  Scan(const Options& options, const ScanData& data)
      : options_(options), scanner_(data), start_(Clock::now()), last_progress_(start_) {
    progress_ = options.progress && StderrIsTerminal();
  }

  void OnFile(const std::string& path, bool top) override {
    std::string error;
    if (!source_.Open(path, !top, error)) {
      if (error == "symbolic link not followed" || error == "not a regular file") {
        OnSkipped(path, error);
      } else {
        OnError(path, "cannot open file: " + error);
      }
      return;
    }
    const uint64_t size = source_.size();
    found_.clear();
    bool failed = false;
    uint64_t got_total = 0;
    if (size <= options_.max_buffer) {
      Reserve(static_cast<size_t>(size));
      size_t got = source_.Read(buffer_.get(), static_cast<size_t>(size), failed);
      got_total = got;
      if (!failed) scanner_.ScanWhole(path, {buffer_.get(), got}, found_);
      source_.Close();
    } else {
      Reserve(options_.max_buffer);
      scanner_.Begin(path, size);
      bool mz = false;
      for (bool first = true;; first = false) {
        size_t got = source_.Read(buffer_.get(), options_.max_buffer, failed);
        if (failed) break;
        if (first) mz = got >= 2 && buffer_[0] == 'M' && buffer_[1] == 'Z';
        got_total += got;
        scanner_.Feed({buffer_.get(), got});
        if (got < options_.max_buffer) break;
      }
      source_.Close();
      if (!failed) {
        // Only the icon test of a large executable reads it again.
        std::unique_ptr<FileByteReader> reader;
        if (mz) reader = std::make_unique<FileByteReader>(path);
        scanner_.Finish(reader && reader->IsOpen() ? reader.get() : nullptr, found_);
      }
    }
    if (failed) {
      OnError(path, "read error");
      return;
    }
    ++files_;
    bytes_ += got_total;
    if (!found_.empty()) {
      ++infected_files_;
      for (Finding& f : found_) Report(path, std::move(f));
      if (!options_.quarantine_dir.empty()) Quarantine(path);
    }
    ShowProgress();
  }

  void OnError(const std::string& path, const std::string& message) override {
    ClearProgress();
    if (!options_.json) std::fprintf(stderr, "karvo-scan: %s: %s\n", path.c_str(), message.c_str());
    errors_.push_back({path, message});
  }

  void OnSkipped(const std::string&, const std::string&) override { ++skipped_; }

  int Finish() {
    ClearProgress();
    const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
    if (options_.json) {
      PrintJson(seconds);
    } else {
      PrintSummary(seconds);
    }
    if (!errors_.empty()) return kExitError;
    return findings_.empty() ? kExitClean : kExitFound;
  }

 private:
  using Clock = std::chrono::steady_clock;

  void Reserve(size_t size) {
    if (size <= capacity_ && buffer_) return;
    // Grows only: one allocation serves every smaller file after it. Not
    // zero-filled, as every byte used is read first.
    capacity_ = std::max({size, capacity_ * 2, size_t{1} << 20});
    if (capacity_ > options_.max_buffer) capacity_ = std::max(size, options_.max_buffer);
    buffer_.reset(new uint8_t[capacity_]);
  }

  void Report(const std::string& path, Finding finding) {
    ++engine_counts_[EngineIndex(finding.engine)];
    if (!options_.json) {
      ClearProgress();
      std::printf("%s: %s FOUND\n", path.c_str(), finding.threat.c_str());
    }
    findings_.push_back({path, std::move(finding)});
  }

  static size_t EngineIndex(Engine engine) {
    for (size_t i = 0; i < std::size(kEngineOrder); ++i) {
      if (kEngineOrder[i] == engine) return i;
    }
    return 0;
  }

  std::string ContainerPath(const std::string& path) {
    const std::string base = options_.quarantine_dir + DirectorySeparator() + BaseName(path);
    std::string candidate = base + ".qua";
    for (int n = 1; FileExists(candidate) && n < 100000; ++n) {
      candidate = base + "." + std::to_string(n) + ".qua";
    }
    return candidate;
  }

  // The container is read back and decoded before the original goes: a
  // threat is removed only once its copy is known to restore it.
  void Quarantine(const std::string& path) {
    QuarantineRecord record;
    record.path = path;
    record.container = ContainerPath(path);
    ClsQua qua;
    Bytes original, container;
    if (!qua.EncodeFile(path, record.container)) {
      record.message = "could not write the container";
    } else if (ReadWholeFile(path, original) != FileStatus::kOk ||
               ReadWholeFile(record.container, container) != FileStatus::kOk) {
      record.message = "could not read the container back";
    } else {
      QuaStatus status = qua.DecodeByte(container);
      if ((status != QuaStatus::kOk && status != QuaStatus::kStored) || container != original) {
        record.message = "the container does not restore the file";
      } else if (std::remove(path.c_str()) != 0) {
        record.message = std::string("container written, original not removed: ") +
                         std::strerror(errno);
      } else {
        record.ok = true;
      }
    }
    if (!record.ok) {
      OnError(path, "quarantine failed: " + record.message);
    } else if (!options_.json) {
      std::printf("%s: moved to '%s'\n", path.c_str(), record.container.c_str());
    }
    quarantined_ += record.ok ? 1 : 0;
    quarantine_.push_back(std::move(record));
  }

  void ShowProgress() {
    if (!progress_) return;
    const Clock::time_point now = Clock::now();
    if (now - start_ < std::chrono::seconds(1) ||
        now - last_progress_ < std::chrono::milliseconds(250)) {
      return;
    }
    last_progress_ = now;
    std::fprintf(stderr, "\rScanning: %llu files, %.1f MiB, %zu findings   ",
                 static_cast<unsigned long long>(files_), bytes_ / 1048576.0, findings_.size());
    std::fflush(stderr);
    progress_shown_ = true;
  }

  void ClearProgress() {
    if (!progress_shown_) return;
    std::fprintf(stderr, "\r%79s\r", "");
    std::fflush(stderr);
    progress_shown_ = false;
  }

  std::string EngineSummary() const {
    std::string text;
    for (size_t i = 0; i < std::size(kEngineOrder); ++i) {
      if (!engine_counts_[i]) continue;
      text += text.empty() ? " (" : ", ";
      text += std::string(EngineName(kEngineOrder[i])) + " " + std::to_string(engine_counts_[i]);
    }
    return text.empty() ? text : text + ")";
  }

  void PrintSummary(double seconds) const {
    std::printf("\n----------- SCAN SUMMARY -----------\n");
    std::printf("Engines: %s\n", engines_text_.c_str());
    std::printf("Scanned files: %llu\n", static_cast<unsigned long long>(files_));
    std::printf("Infected files: %llu\n", static_cast<unsigned long long>(infected_files_));
    std::printf("Findings: %zu%s\n", findings_.size(), EngineSummary().c_str());
    if (!options_.quarantine_dir.empty()) std::printf("Quarantined: %zu\n", quarantined_);
    std::printf("Errors: %zu\n", errors_.size());
    if (skipped_) std::printf("Skipped (links, devices): %zu\n", skipped_);
    std::printf("Data scanned: %.2f MiB (%llu bytes)\n", bytes_ / 1048576.0,
                static_cast<unsigned long long>(bytes_));
    std::printf("Time: %.3f sec (%.1f MiB/s)\n", seconds,
                seconds > 0 ? bytes_ / 1048576.0 / seconds : 0.0);
  }

  void PrintJson(double seconds) const {
    std::string out = "{\n  \"findings\": [";
    for (size_t i = 0; i < findings_.size(); ++i) {
      const FindingRecord& r = findings_[i];
      out += i ? ",\n    " : "\n    ";
      out += "{\"path\": " + JsonQuote(r.path) + ", \"threat\": " + JsonQuote(r.finding.threat) +
             ", \"engine\": " + JsonQuote(EngineName(r.finding.engine)) +
             ", \"detail\": " + JsonQuote(r.finding.detail) + "}";
    }
    out += findings_.empty() ? "],\n" : "\n  ],\n";
    out += "  \"errors\": [";
    for (size_t i = 0; i < errors_.size(); ++i) {
      out += i ? ",\n    " : "\n    ";
      out += "{\"path\": " + JsonQuote(errors_[i].path) +
             ", \"message\": " + JsonQuote(errors_[i].message) + "}";
    }
    out += errors_.empty() ? "],\n" : "\n  ],\n";
    if (!options_.quarantine_dir.empty()) {
      out += "  \"quarantine\": [";
      for (size_t i = 0; i < quarantine_.size(); ++i) {
        const QuarantineRecord& q = quarantine_[i];
        out += i ? ",\n    " : "\n    ";
        out += "{\"path\": " + JsonQuote(q.path) + ", \"container\": " + JsonQuote(q.container) +
               ", \"ok\": " + (q.ok ? "true" : "false") +
               (q.ok ? std::string() : ", \"message\": " + JsonQuote(q.message)) + "}";
      }
      out += quarantine_.empty() ? "],\n" : "\n  ],\n";
    }
    char numbers[256];
    std::snprintf(numbers, sizeof numbers,
                  "\"files\": %llu, \"bytes\": %llu, \"seconds\": %.6f, \"infected_files\": %llu, "
                  "\"findings\": %zu, \"errors\": %zu, \"skipped\": %zu",
                  static_cast<unsigned long long>(files_), static_cast<unsigned long long>(bytes_),
                  seconds, static_cast<unsigned long long>(infected_files_), findings_.size(),
                  errors_.size(), skipped_);
    out += "  \"summary\": {" + std::string(numbers) + ", \"engines\": [";
    bool first = true;
    for (Engine e : kEngineOrder) {
      if (!(options_.engines & e)) continue;
      out += first ? "" : ", ";
      out += JsonQuote(EngineName(e));
      first = false;
    }
    out += "]}\n}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
  }

 public:
  std::string engines_text_;

 private:
  const Options& options_;
  ContentScanner scanner_;
  FileSource source_;
  std::unique_ptr<uint8_t[]> buffer_;
  size_t capacity_ = 0;
  std::vector<Finding> found_;
  std::vector<FindingRecord> findings_;
  std::vector<ErrorRecord> errors_;
  std::vector<QuarantineRecord> quarantine_;
  size_t engine_counts_[std::size(kEngineOrder)] = {};
  uint64_t files_ = 0, bytes_ = 0, infected_files_ = 0;
  size_t skipped_ = 0, quarantined_ = 0;
  Clock::time_point start_, last_progress_;
  bool progress_ = false, progress_shown_ = false;
};

bool ParseArguments(int argc, char** argv, Options& options, int& status) {
  bool db_set = false, list_set = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "karvo-scan: %s needs %s\n", argv[i], what);
        return nullptr;
      }
      return argv[++i];
    };
    if (arg == "--") {
      for (++i; i < argc; ++i) options.paths.push_back(argv[i]);
      break;
    } else if (arg == "-h" || arg == "--help") {
      status = Usage(stdout, kExitClean);
      return false;
    } else if (arg == "--json") {
      options.json = true;
    } else if (arg == "--no-progress") {
      options.progress = false;
    } else if (arg == "--engines") {
      const char* list = value("a list of engines");
      std::string error;
      if (!list || !ParseEngineList(list, options.engines, error)) {
        if (list) std::fprintf(stderr, "karvo-scan: %s\n", error.c_str());
        status = kExitError;
        return false;
      }
    } else if (arg == "--db" || arg == "--list" || arg == "--quarantine") {
      const char* path = value(arg == "--quarantine" ? "a folder" : "a file");
      if (!path) {
        status = kExitError;
        return false;
      }
      if (arg == "--db") options.db_path = path, db_set = true;
      if (arg == "--list") options.list_path = path, list_set = true;
      if (arg == "--quarantine") options.quarantine_dir = path;
    } else if (arg == "--max-buffer") {
      const char* text = value("a size in MiB");
      char* end = nullptr;
      unsigned long mib = text ? std::strtoul(text, &end, 10) : 0;
      if (!text || *end != 0 || mib < 1 || mib > 1024) {
        std::fprintf(stderr, "karvo-scan: --max-buffer takes 1 to 1024 (MiB)\n");
        status = kExitError;
        return false;
      }
      options.max_buffer = static_cast<size_t>(mib) << 20;
    } else if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "karvo-scan: unknown option %s\n", argv[i]);
      status = Usage(stderr, kExitError);
      return false;
    } else {
      options.paths.push_back(argv[i]);
    }
  }
  if (options.paths.empty()) {
    status = Usage(stderr, kExitError);
    return false;
  }
  const std::string folder = ProgramFolder(argc > 0 ? argv[0] : nullptr);
  const std::string beside_db = folder + DirectorySeparator() + kDatabaseFileName;
  const std::string beside_list = folder + DirectorySeparator() + kListFileName;
  if (!db_set && FileExists(beside_db)) options.db_path = beside_db;
  if (!list_set && FileExists(beside_list)) options.list_path = beside_list;
  return true;
}

int Run(int argc, char** argv) {
  Options options;
  int status = kExitClean;
  if (!ParseArguments(argc, argv, options, status)) return status;

  ScanData data;
  data.engines = options.engines;
  std::string engines_text;
  auto add_engine_text = [&](Engine e, const char* note) {
    if (!(options.engines & e)) return;
    if (!engines_text.empty()) engines_text += ", ";
    engines_text += EngineName(e);
    if (note) engines_text += note;
  };

  std::vector<ErrorRecord> setup_errors;
  SignatureDatabase database;
  if ((options.engines & kPosKey) && !options.db_path.empty()) {
    SignatureLoadResult loaded = LoadSignatureDatabase(options.db_path);
    if (loaded.error_number == kSigFileNotFound) {
      std::fprintf(stderr, "karvo-scan: %s: no such file\n", options.db_path.c_str());
      return kExitError;
    }
    if (!loaded.ok()) {
      // The records read before the damage still count; the damage is an
      // error of the run all the same.
      setup_errors.push_back({options.db_path, loaded.ErrorMessage() + "; using the " +
                                                   std::to_string(loaded.database.records.size()) +
                                                   " records before the damage"});
    }
    database = std::move(loaded.database);
    data.database = &database;
  }
  CrcList list;
  if ((options.engines & kCrcList) && !options.list_path.empty()) {
    std::optional<uint64_t> length = FileLength(options.list_path);
    Bytes text;
    if (!length || ReadFilePrefix(options.list_path, kCrcListMaxBytes, text) != FileStatus::kOk) {
      std::fprintf(stderr, "karvo-scan: %s: cannot read the checksum list\n",
                   options.list_path.c_str());
      return kExitError;
    }
    if (*length > kCrcListMaxBytes) {
      // As the program does: only whole lines within the limit.
      size_t end = text.size();
      while (end > 0 && text[end - 1] != '\n' && text[end - 1] != '\r') --end;
      text.resize(end);
      std::fprintf(stderr, "karvo-scan: %s: list larger than %zu bytes, read only that far\n",
                   options.list_path.c_str(), kCrcListMaxBytes);
    }
    list = CrcList::Parse({reinterpret_cast<const char*>(text.data()), text.size()});
    data.crc_list = &list;
  }
  if (options.engines & kChecksum) {
    LoadChecksumTables();
    data.checksum_tables = &LoadedChecksumTables();
  }
  add_engine_text(kPatterns, nullptr);
  add_engine_text(kCrcList, data.crc_list ? nullptr : " (no list: --list)");
  add_engine_text(kChecksum, nullptr);
  add_engine_text(kPosKey, data.database ? nullptr : " (no database: --db)");
  add_engine_text(kHeuristic, nullptr);
  add_engine_text(kEicar, nullptr);

  FolderSet skip;
  if (!options.quarantine_dir.empty()) {
    if (!MakeFolder(options.quarantine_dir) || !skip.Add(options.quarantine_dir)) {
      std::fprintf(stderr, "karvo-scan: %s: cannot create the quarantine folder\n",
                   options.quarantine_dir.c_str());
      return kExitError;
    }
  }

  Scan scan(options, data);
  scan.engines_text_ = engines_text;
  for (const ErrorRecord& e : setup_errors) scan.OnError(e.path, e.message);
  for (const std::string& path : options.paths) WalkPath(path, scan, &skip);
  return scan.Finish();
}

}  // namespace
}  // namespace karvo::scan

int main(int argc, char** argv) {
  try {
    return karvo::scan::Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "karvo-scan: %s\n", e.what());
    return 2;
  }
}
