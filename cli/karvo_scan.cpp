// karvo-scan: scans files and folders with the detection engines.
//
//   karvo-scan [OPTIONS] PATH...
//
// A thin program over the scan core: scan/ walks the folders, detect/'s
// content scanner reads each file once and judges its bytes; this file parses the arguments,
// prints the findings and tells the outcome by its exit status. Output
// follows the usual scanner convention: one line "PATH: THREAT FOUND" per
// finding (sorted by path), then a summary; --json prints one JSON document
// instead. Exit status: 0 nothing found, 1 threats found, 2 errors (also
// when threats were found; they are still reported).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/console_text.h"
#include "cli/engine_options.h"
#include "cli/json_text.h"
#include "core/file_bytes.h"
#include "core/file_reader.h"
#include "detect/checksum_tables.h"
#include "detect/content_scanner.h"
#include "detect/crc_list.h"
#include "detect/signature_db.h"
#include "quarantine/cls_qua.h"
#include "scan/folder_enumerator.h"

namespace karvo::cli {
namespace {

constexpr int kExitClean = 0;
constexpr int kExitFound = 1;
constexpr int kExitError = 2;

// Default file names looked for in the program's folder when --db or --list is not given.
constexpr const char* kDatabaseFileName = "Signature.KVOGuard";
constexpr const char* kListFileName = "KARVO.dll";

// Formats into a 512-byte buffer. snprintf returns the untruncated length, so the copy is capped
// at 511 bytes, and a formatting error gives an empty string.
template <typename... Args>
std::string Format(const char* format, Args... args) {
  char buffer[512];
  const int n = std::snprintf(buffer, sizeof buffer, format, args...);
  return n < 0 ? std::string() : std::string(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
}

void Out(std::string_view text) { WriteText(stdout, text); }
void Err(std::string_view text) { WriteText(stderr, text); }

// Prints the help to `to` and returns `status`, so callers can do both in one step. --help uses
// stdout and 0, bad use uses stderr and 2.
int Usage(std::FILE* to, int status) {
  WriteText(to,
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

// Cuts after the last separator of either kind, so "dir/sub\x.exe" gives "x.exe". A path with no
// separator is returned whole.
std::string BaseName(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

struct Options {
  unsigned engines = kAllEngines;
  std::string db_path, list_path;
  bool json = false;
  bool progress = true;
  std::string quarantine_dir;
  // 64 MiB. --max-buffer replaces it with 1 to 1024 MiB.
  size_t max_buffer = size_t{64} << 20;
  std::vector<std::string> paths;
};

struct ErrorRecord {
  std::string path, message;
};
struct QuarantineRecord {
  std::string container, message;
  bool ok = false;
};
// One infected file: what the engines found and what became of it.
struct FileReport {
  std::string path;
  uint64_t size = 0;
  std::vector<ContentFinding> findings;
  // Set only when --quarantine was given. ok tells whether the original was removed.
  std::optional<QuarantineRecord> quarantine;
};

// Receives every entry of the walk, runs the content scanner on each file, and keeps reports,
// errors and counters until Finish prints them. Quarantine and the progress line happen during the
// walk, as files are met.
class ScanRun final : public scan::FolderVisitor {
 public:
  ScanRun(const Options& options, const ContentScanData& data)
      : options_(options),
        scanner_(data),
        start_(Clock::now()),
        last_progress_(start_) {
    // The progress line is drawn only when stderr is a terminal, so redirected error output gets
    // no carriage-return lines.
    progress_ = options.progress && IsTerminal(stderr);
  }

  scan::Visit OnEntry(const scan::FolderEntry& entry) override {
    // Folder entries are not scanned themselves.
    if (entry.is_folder) return scan::Visit::kContinue;
    FileReadOptions read;
    read.engines = options_.engines;
    read.hold_up_to = options_.max_buffer;
    // A name met in a folder is not followed if a link took its place.
    if (!entry.is_root) read.links = ReadOnlyFile::Links::kRefuse;
    FileRead result = scanner_.ReadFile(entry.path, read);
    switch (result.outcome) {
      // Skips are only counted. Failed and stopped reads become errors, which makes the exit
      // status 2, and the walk goes on.
      case FileReadOutcome::kSkipped:
        OnSkipped(entry.path, result.message);
        return scan::Visit::kContinue;
      case FileReadOutcome::kFailed:
      case FileReadOutcome::kStopped:
        OnError(entry.path, result.message);
        return scan::Visit::kContinue;
      case FileReadOutcome::kScanned:
        break;
    }
    ++files_;
    bytes_ += result.bytes_read;
    if (!result.findings.empty()) {
      FileReport report;
      report.path = entry.path;
      // The size is taken from the scanner's content after this read and later passed to
      // FindingDetail for the JSON detail.
      report.size = scanner_.content().size;
      // Tallies are indexed by position in kEngineOrder, the same order EngineSummary reads them
      // in.
      for (const ContentFinding& f : result.findings) ++engine_counts_[EngineIndex(f.engine)];
      finding_count_ += result.findings.size();
      report.findings = std::move(result.findings);
      // Quarantine runs at once, while the file is still where the walk found it.
      if (!options_.quarantine_dir.empty()) report.quarantine = Quarantine(entry.path);
      reports_.push_back(std::move(report));
    }
    ShowProgress();
    return scan::Visit::kContinue;
  }

  void OnError(const std::string& path, const std::string& message) override {
    // The progress line is wiped first so the message starts on a clean line. In JSON mode, errors
    // appear only in the document.
    ClearProgress();
    if (!options_.json) Err("karvo-scan: " + path + ": " + message + "\n");
    errors_.push_back({path, message});
  }

  void OnSkipped(const std::string&, std::string_view) override { ++skipped_; }

  int Finish(const std::string& engines_text) {
    ClearProgress();
    // Elapsed time counts from construction, so setup done before ScanRun was built is not
    // included.
    const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
    // The walk goes in the file system's order; the report in path order.
    std::sort(reports_.begin(), reports_.end(),
              [](const FileReport& a, const FileReport& b) { return a.path < b.path; });
    if (options_.json) {
      PrintJson(seconds);
    } else {
      PrintText(seconds, engines_text);
    }
    if (!errors_.empty()) return kExitError;
    return reports_.empty() ? kExitClean : kExitFound;
  }

 private:
  using Clock = std::chrono::steady_clock;

  // An engine absent from kEngineOrder gives index 0.
  static size_t EngineIndex(Engine engine) {
    for (size_t i = 0; i < std::size(kEngineOrder); ++i) {
      if (kEngineOrder[i] == engine) return i;
    }
    return 0;
  }

  // Takes the first free name: "x.exe.qua", then "x.exe.1.qua", "x.exe.2.qua" and so on. After
  // 99999 tries the last candidate is returned whether or not it exists.
  std::string ContainerPath(const std::string& path) {
    const std::string base = options_.quarantine_dir + scan::PathSeparator() + BaseName(path);
    std::string candidate = base + ".qua";
    for (int n = 1; FileExists(candidate) && n < 100000; ++n) {
      candidate = base + "." + std::to_string(n) + ".qua";
    }
    return candidate;
  }

  // The container is read back and decoded before the original goes: a
  // threat is removed only once its copy is known to restore it.
  QuarantineRecord Quarantine(const std::string& path) {
    QuarantineRecord record;
    record.container = ContainerPath(path);
    ClsQua qua;
    Bytes original, container;
    if (!qua.EncodeFile(path, record.container)) {
      record.message = "could not write the container";
    } else if (ReadWholeFile(path, original) != FileStatus::kOk ||
               ReadWholeFile(record.container, container) != FileStatus::kOk) {
      record.message = "could not read the container back";
    } else {
      // kOk or kStored is accepted only if `container` afterwards equals the original's bytes
      // exactly.
      const QuaStatus status = qua.DecodeByte(container);
      if ((status != QuaStatus::kOk && status != QuaStatus::kStored) || container != original) {
        record.message = "the container does not restore the file";
      } else if (!RemoveFile(path, /*clear_read_only=*/true)) {
        record.message = "the original cannot be removed";
      } else {
        record.ok = true;
      }
    }
    if (record.ok) {
      ++quarantined_;
    } else {
      // The threat stays where it is, and no partial or unused container
      // is left beside the sound ones.
      RemoveFile(record.container);
      // An empty container path marks that no copy exists. The JSON report prints it that way.
      record.container.clear();
      // Going through OnError prints the failure, records it and makes the exit status 2.
      OnError(path, "quarantine failed: " + record.message);
    }
    return record;
  }

  void ShowProgress() {
    if (!progress_) return;
    const Clock::time_point now = Clock::now();
    // Nothing is drawn during the first second, then at most every 250 ms. The leading \r and
    // trailing spaces overwrite the previous line.
    if (now - start_ < std::chrono::seconds(1) ||
        now - last_progress_ < std::chrono::milliseconds(250)) {
      return;
    }
    last_progress_ = now;
    Err(Format("\rScanning: %llu files, %.1f MiB, %zu findings   ",
               static_cast<unsigned long long>(files_), bytes_ / 1048576.0, finding_count_));
    progress_shown_ = true;
  }

  void ClearProgress() {
    if (!progress_shown_) return;
    // Writes 79 spaces between carriage returns, covering the progress line, and leaves the cursor
    // at the line start.
    Err(Format("\r%79s\r", ""));
    progress_shown_ = false;
  }

  // For example " (patterns 2, eicar 1)". Engines with no findings are left out, and the text is
  // empty when nothing was found.
  std::string EngineSummary() const {
    std::string text;
    for (size_t i = 0; i < std::size(kEngineOrder); ++i) {
      if (!engine_counts_[i]) continue;
      text += text.empty() ? " (" : ", ";
      text += std::string(EngineName(kEngineOrder[i])) + " " + std::to_string(engine_counts_[i]);
    }
    return text.empty() ? text : text + ")";
  }

  void PrintText(double seconds, const std::string& engines_text) const {
    std::string out;
    for (const FileReport& r : reports_) {
      // One line per finding, so a file with two findings appears twice. A successful quarantine
      // adds a moved-to line.
      for (const ContentFinding& f : r.findings) out += r.path + ": " + f.threat + " FOUND\n";
      if (r.quarantine && r.quarantine->ok) {
        out += r.path + ": moved to '" + r.quarantine->container + "'\n";
      }
    }
    out += "\n----------- SCAN SUMMARY -----------\n";
    out += "Engines: " + engines_text + "\n";
    out += Format("Scanned files: %llu\n", static_cast<unsigned long long>(files_));
    out += Format("Infected files: %zu\n", reports_.size());
    out += Format("Findings: %zu", finding_count_) + EngineSummary() + "\n";
    if (!options_.quarantine_dir.empty()) out += Format("Quarantined: %zu\n", quarantined_);
    out += Format("Errors: %zu\n", errors_.size());
    if (skipped_) out += Format("Skipped (links, devices): %zu\n", skipped_);
    out += Format("Data scanned: %.2f MiB (%llu bytes)\n", bytes_ / 1048576.0,
                  static_cast<unsigned long long>(bytes_));
    out += Format("Time: %.3f sec (%.1f MiB/s)\n", seconds,
                  seconds > 0 ? bytes_ / 1048576.0 / seconds : 0.0);
    Out(out);
  }

  void PrintJson(double seconds) const {
    std::string out = "{\n  \"findings\": [";
    bool first = true;
    for (const FileReport& r : reports_) {
      for (const ContentFinding& f : r.findings) {
        // `first` chooses the separator, so the array has no trailing comma and an empty one
        // prints as [].
        out += first ? "\n    " : ",\n    ";
        first = false;
        // The offset field appears only when the finding carries one.
        out += "{\"path\": " + JsonQuote(r.path) + ", \"threat\": " + JsonQuote(f.threat) +
               ", \"engine\": " + JsonQuote(EngineName(f.engine)) +
               ", \"detail\": " + JsonQuote(FindingDetail(f, r.size)) +
               (f.offset ? Format(", \"offset\": %llu", static_cast<unsigned long long>(*f.offset))
                         : std::string()) +
               "}";
      }
    }
    out += first ? "],\n" : "\n  ],\n";
    out += "  \"errors\": [";
    for (size_t i = 0; i < errors_.size(); ++i) {
      out += i ? ",\n    " : "\n    ";
      out += "{\"path\": " + JsonQuote(errors_[i].path) +
             ", \"message\": " + JsonQuote(errors_[i].message) + "}";
    }
    out += errors_.empty() ? "],\n" : "\n  ],\n";
    if (!options_.quarantine_dir.empty()) {
      out += "  \"quarantine\": [";
      first = true;
      for (const FileReport& r : reports_) {
        if (!r.quarantine) continue;
        const QuarantineRecord& q = *r.quarantine;
        out += first ? "\n    " : ",\n    ";
        first = false;
        // A failed entry carries an empty container path and adds its message.
        out += "{\"path\": " + JsonQuote(r.path) + ", \"container\": " + JsonQuote(q.container) +
               ", \"ok\": " + (q.ok ? "true" : "false") +
               (q.ok ? std::string() : ", \"message\": " + JsonQuote(q.message)) + "}";
      }
      out += first ? "],\n" : "\n  ],\n";
    }
    out += "  \"summary\": {" +
           Format("\"files\": %llu, \"bytes\": %llu, \"seconds\": %.6f, \"infected_files\": %zu, "
                  "\"findings\": %zu, \"errors\": %zu, \"skipped\": %zu",
                  static_cast<unsigned long long>(files_), static_cast<unsigned long long>(bytes_),
                  seconds, reports_.size(), finding_count_, errors_.size(), skipped_) +
           ", \"engines\": [";
    first = true;
    // Lists the requested engines in kEngineOrder order, including those that run without a list
    // or database.
    for (Engine e : kEngineOrder) {
      if (!(options_.engines & e)) continue;
      out += first ? "" : ", ";
      out += JsonQuote(EngineName(e));
      first = false;
    }
    out += "]}\n}\n";
    Out(out);
  }

  // A reference to the caller's Options, which must outlive the run.
  const Options& options_;
  ContentScanner scanner_;
  std::vector<FileReport> reports_;
  std::vector<ErrorRecord> errors_;
  size_t engine_counts_[std::size(kEngineOrder)] = {};
  uint64_t files_ = 0, bytes_ = 0;
  size_t finding_count_ = 0, skipped_ = 0, quarantined_ = 0;
  Clock::time_point start_, last_progress_;
  bool progress_ = false, progress_shown_ = false;
};

bool ParseArguments(const std::vector<std::string>& args, const char* argv0, Options& options,
                    int& status) {
  bool db_set = false, list_set = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument by advancing i. When none is left, it reports what the option needs
    // and returns null.
    auto value = [&](const char* what) -> const std::string* {
      if (i + 1 >= args.size()) {
        Err("karvo-scan: " + arg + " needs " + what + "\n");
        return nullptr;
      }
      return &args[++i];
    };
    // Everything after "--" is a path, even when it starts with '-'.
    if (arg == "--") {
      options.paths.insert(options.paths.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                           args.end());
      break;
    } else if (arg == "-h" || arg == "--help") {
      status = Usage(stdout, kExitClean);
      return false;
    } else if (arg == "--json") {
      options.json = true;
    } else if (arg == "--no-progress") {
      options.progress = false;
    } else if (arg == "--engines") {
      const std::string* list = value("a list of engines");
      std::string error;
      // ParseEngineList leaves options.engines unchanged on failure. A missing value was already
      // reported by value().
      if (!list || !ParseEngineList(*list, options.engines, error)) {
        if (list) Err("karvo-scan: " + error + "\n");
        status = kExitError;
        return false;
      }
    } else if (arg == "--db" || arg == "--list" || arg == "--quarantine") {
      const std::string* path = value(arg == "--quarantine" ? "a folder" : "a file");
      if (!path) {
        status = kExitError;
        return false;
      }
      if (arg == "--db") options.db_path = *path, db_set = true;
      if (arg == "--list") options.list_path = *path, list_set = true;
      if (arg == "--quarantine") options.quarantine_dir = *path;
    } else if (arg == "--max-buffer") {
      const std::string* text = value("a size in MiB");
      char* end = nullptr;
      const unsigned long mib = text ? std::strtoul(text->c_str(), &end, 10) : 0;
      // The *end check refuses trailing text and the range check refuses 0 and anything above
      // 1024, so "16MB" and "0" both fail. "16" gives 16 << 20 = 16777216 bytes.
      if (!text || text->empty() || *end != 0 || mib < 1 || mib > 1024) {
        Err("karvo-scan: --max-buffer takes 1 to 1024 (MiB)\n");
        status = kExitError;
        return false;
      }
      options.max_buffer = static_cast<size_t>(mib) << 20;
    } else if (arg.size() > 1 && arg[0] == '-') {
      Err("karvo-scan: unknown option " + arg + "\n");
      status = Usage(stderr, kExitError);
      return false;
    } else {
      options.paths.push_back(arg);
    }
  }
  if (options.paths.empty()) {
    status = Usage(stderr, kExitError);
    return false;
  }
  // A file beside the program is used only when the option was not given and the file exists.
  // Otherwise the path stays empty and the summary marks the engine as lacking its data.
  const std::string folder = ProgramFolder(argv0);
  const std::string beside_db = folder + scan::PathSeparator() + kDatabaseFileName;
  const std::string beside_list = folder + scan::PathSeparator() + kListFileName;
  if (!db_set && FileExists(beside_db)) options.db_path = beside_db;
  if (!list_set && FileExists(beside_list)) options.list_path = beside_list;
  return true;
}

int Run(int argc, char** argv) {
  Options options;
  int status = kExitClean;
  // argv0 is null when the system passed no arguments at all.
  if (!ParseArguments(CommandLineArguments(argc, argv), argc > 0 ? argv[0] : nullptr, options,
                      status)) {
    return status;
  }

  ContentScanData data;
  data.engines = options.engines;
  std::vector<ErrorRecord> setup_errors;
  SignatureDatabase database;
  // The database is loaded only when poskey is requested and a path is known.
  if ((options.engines & kEnginePosKey) && !options.db_path.empty()) {
    SignatureLoadResult loaded = LoadSignatureDatabase(options.db_path);
    // A missing database ends the run. A damaged one is used as far as it could be read.
    if (loaded.error_number == kSigFileNotFound) {
      Err("karvo-scan: " + options.db_path + ": no such file\n");
      return kExitError;
    }
    if (!loaded.ok()) {
      // The records read before the damage still count; the damage is an
      // error of the run all the same.
      setup_errors.push_back({options.db_path, loaded.ErrorMessage() + "; using the " +
                                                   std::to_string(loaded.database.records.size()) +
                                                   " records before the damage"});
    }
    // `database` lives in Run, so data.database stays valid for the whole walk.
    database = std::move(loaded.database);
    data.database = &database;
  }
  CrcList list;
  if ((options.engines & kEngineCrcList) && !options.list_path.empty()) {
    const std::optional<uint64_t> length = FileLength(options.list_path);
    Bytes text;
    // Reads at most kCrcListMaxBytes. FileLength supplies the full size, which tells whether the
    // list was cut.
    if (!length || ReadFilePrefix(options.list_path, kCrcListMaxBytes, text) != FileStatus::kOk) {
      Err("karvo-scan: " + options.list_path + ": cannot read the checksum list\n");
      return kExitError;
    }
    if (*length > kCrcListMaxBytes) {
      // As the program does: only whole lines within the limit.
      size_t end = text.size();
      while (end > 0 && text[end - 1] != '\n' && text[end - 1] != '\r') --end;
      // The cut drops bytes back to the last CR or LF. If the kept prefix has no line break at
      // all, the text becomes empty.
      text.resize(end);
      Err("karvo-scan: " + options.list_path +
          Format(": list larger than %zu bytes, read only that far\n", kCrcListMaxBytes));
    }
    list = CrcList::Parse({reinterpret_cast<const char*>(text.data()), text.size()});
    data.crc_list = &list;
  }
  if (options.engines & kEngineChecksum) {
    // The tables are loaded into shared storage and passed by pointer.
    LoadChecksumTables();
    data.checksum_tables = &LoadedChecksumTables();
  }
  std::string engines_text;
  for (Engine e : kEngineOrder) {
    if (!(options.engines & e)) continue;
    if (!engines_text.empty()) engines_text += ", ";
    engines_text += EngineName(e);
    // Engines lacking their data are still listed, with a note naming the option that supplies it.
    if (e == kEngineCrcList && !data.crc_list) engines_text += " (no list: --list)";
    if (e == kEnginePosKey && !data.database) engines_text += " (no database: --db)";
  }

  scan::FolderSet left_out;
  if (!options.quarantine_dir.empty()) {
    // The quarantine folder is created and put in the leave-out set before the walk, so containers
    // written during the scan are not scanned.
    if (!CreateFolder(options.quarantine_dir) || !left_out.Add(options.quarantine_dir)) {
      Err("karvo-scan: " + options.quarantine_dir + ": cannot create the quarantine folder\n");
      return kExitError;
    }
  }

  ScanRun run(options, data);
  // Setup errors go through OnError, so they are printed, counted and raise the exit status like
  // scan errors.
  for (const ErrorRecord& e : setup_errors) run.OnError(e.path, e.message);
  scan::WalkOptions walk;
  walk.left_out = &left_out;
  // Paths are walked in the order given. Finish sorts the report afterwards.
  for (const std::string& path : options.paths) scan::Walk(path, walk, run);
  return run.Finish(engines_text);
}

}  // namespace
}  // namespace karvo::cli

int main(int argc, char** argv) {
  try {
    return karvo::cli::Run(argc, argv);
  } catch (const std::exception& e) {
    karvo::cli::WriteText(stderr, std::string("karvo-scan: ") + e.what() + "\n");
    return 2;
  }
}
