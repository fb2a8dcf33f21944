/*
 * Builds the per-file verdicts and keeps them between a scan's passes. Get works out the engines
 * the file's name and size call for, returns a kept FileVerdicts when its stamp, engines and facts
 * still hold, and otherwise calls Read, which runs one ContentScanner pass and turns its findings
 * into a FileVerdicts. Sessions are counted: only the outermost one clears the kept map and folder
 * identities, fetches the source and starts a new generation. The generation lets a read that
 * yielded across a session's end or start know it must not store its result. One scanner is kept
 * and reused while it is idle and its data is unchanged.
 */
#include "scan/file_verdicts.h"

#include <string_view>
#include <utility>

#include "detect/crc_list_label.h"
#include "scan/walker_rules.h"

namespace karvo::scan {
namespace {

std::string_view NameOf(std::string_view path) {
  // Either separator splits the name, so "C:\a/b.exe" gives "b.exe"; a path without one is its own
  // name.
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// The engines any pass of the scan may ask of a file with this name and
// size.
unsigned EnginesFor(std::string_view path, uint64_t size) {
  unsigned engines = 0;
  if (NeedsBytePatternTest(NameOf(path))) engines |= kEnginePatterns;
  // An empty file never asks for the checksum-list engine, whatever NeedsCrcListTest would say of
  // size 0.
  if (size > 0 && NeedsCrcListTest(size)) engines |= kEngineCrcList;
  if (size >= kChecksumMinSize) engines |= kEngineChecksum;
  return engines;
}

bool SameData(const ContentScanData& a, const ContentScanData& b) {
  // A kept scanner is reused only when all four parts of its data match the source's.
  return a.engines == b.engines && a.crc_list == b.crc_list && a.database == b.database &&
         a.checksum_tables == b.checksum_tables;
}

// Kept facts hold for the settings they were worked out for (the word only
// when the request names one).
bool FactsHold(const HeuristicFacts& facts, const HeuristicFactsRequest& request,
               bool word_asked) {
  // The level must always match; without an asked word, kept facts of any word still hold.
  return facts.level == request.level && (!word_asked || facts.word == request.word);
}

}  // namespace

FileStamp StampOf(const FolderEntry& entry) {
  return FileStamp{entry.size, entry.written.seconds, entry.written.nanoseconds};
}

FileVerdictCache::FileVerdictCache(SourceHook source) : source_(std::move(source)) {}

FileVerdictCache::Session::Session(FileVerdictCache& cache) : cache_(cache) {
  // Only the 0 to 1 step resets; nested sessions share the outer one's kept verdicts and source.
  if (cache_.sessions_++ == 0) {
    ++cache_.generation_;
    cache_.kept_.clear();
    cache_.folders_.Clear();
    cache_.session_source_ = cache_.source_ ? cache_.source_() : VerdictSource{};
  }
}

FileVerdictCache::Session::~Session() {
  // Only the last session to close clears; without a source, Get asks source_ afresh per request.
  if (--cache_.sessions_ == 0) {
    cache_.kept_.clear();
    cache_.folders_.Clear();
    cache_.session_source_.reset();
  }
}

std::shared_ptr<const FileVerdicts> FileVerdictCache::Get(const std::string& path,
                                                          const ReadControl& control,
                                                          const VerdictNeeds& needs) {
  const std::optional<FileStamp> stamp = FileStampOf(path);
  // A file whose stamp cannot be had gets null, as a failed read does.
  if (!stamp) return nullptr;
  return Get(path, *stamp, control, needs);
}

std::shared_ptr<const FileVerdicts> FileVerdictCache::Get(const std::string& path,
                                                          const FileStamp& stamp,
                                                          const ReadControl& control,
                                                          const VerdictNeeds& needs) {
  // The source is copied: the read yields, and a session may end meanwhile.
  VerdictSource source = sessions_ > 0 ? *session_source_
                                       : (source_ ? source_() : VerdictSource{});
  // The overrides change this copy only, never the session's source.
  if (needs.word) source.facts.word = *needs.word;
  if (needs.level) source.facts.level = *needs.level;
  // A kept verdict must cover every wanted engine: kept patterns|crc-list fails a request that
  // adds the checksum engine, since the AND drops that bit, and the file is read again.
  const unsigned engines = EnginesFor(path, stamp.size) | needs.engines;
  if (sessions_ > 0) {
    if (auto kept = kept_.find(path); kept != kept_.end()) {
      const FileVerdicts& verdicts = *kept->second;
      if (verdicts.stamp == stamp && (verdicts.engines & engines) == engines &&
          FactsHold(verdicts.heuristics, source.facts, needs.word != nullptr)) {
        return kept->second;
      }
    }
  }
  // Both are taken before the read, because the read yields and sessions may open or close
  // meanwhile.
  const uint64_t generation = generation_;
  const bool keep = sessions_ > 0;
  std::shared_ptr<const FileVerdicts> verdicts = Read(path, stamp, engines, source, control);
  // Nothing outside a session; nothing of a session that ended meanwhile.
  if (verdicts && keep && sessions_ > 0 && generation == generation_) kept_[path] = verdicts;
  return verdicts;
}

std::shared_ptr<const FileVerdicts> FileVerdictCache::Read(const std::string& path,
                                                           const FileStamp& stamp,
                                                           unsigned engines,
                                                           const VerdictSource& source,
                                                           const ReadControl& control) {
  // One scanner serves one read at a time; a read begun from another's
  // yield has its own.
  std::unique_ptr<ContentScanner> own;
  ContentScanner* scanner = nullptr;
  // Three cases: the kept scanner when idle and its data matches; a new kept scanner when the old
  // one is idle or absent; a throwaway one while the kept scanner is inside a read.
  if (scanner_ && !scanner_->busy() && SameData(scanner_data_, source.data)) {
    scanner = scanner_.get();
  } else if (!scanner_ || !scanner_->busy()) {
    scanner_ = std::make_unique<ContentScanner>(source.data);
    scanner_data_ = source.data;
    scanner = scanner_.get();
  } else {
    own = std::make_unique<ContentScanner>(source.data);
    scanner = own.get();
  }

  FileReadOptions options;
  options.engines = engines;
  options.hold_up_to = kMaxHeuristicFileSize;
  // Judged from the file's head: the rest is held (up to kMaxHeuristicFileSize) only when the
  // facts need the whole file.
  options.rest = [&source](const FileContent& head) {
    return HeuristicFactsNeedWholeFile(head, source.facts) ? RestOfFile::kHold : RestOfFile::kNone;
  };
  // Returning false abandons the read, whose outcome is then not kScanned, so Get gives null.
  options.between_pieces = [&control] {
    if (control.yield) control.yield();
    return !(control.stop && control.stop());
  };
  // Counted before the outcome, so stopped and failed reads count too.
  ++reads_;
  const FileRead read = scanner->ReadFile(path, options);
  if (read.outcome != FileReadOutcome::kScanned) return nullptr;

  // Everything is worked out now, while the bytes are held (no yield).
  const FileContent& content = scanner->content();
  auto verdicts = std::make_shared<FileVerdicts>();
  verdicts->stamp = stamp;
  verdicts->engines = engines;
  verdicts->size = content.size;
  // Several findings of one engine overwrite each other; the last one stays.
  for (const ContentFinding& finding : read.findings) {
    switch (finding.engine) {
      case kEnginePatterns:
        verdicts->pattern = BytePatternMatchOf(finding.rule);
        verdicts->pattern_offset = finding.offset.value_or(0);
        break;
      case kEngineCrcList:
        verdicts->crc_listed = finding.threat;
        // The label is worked out only for a file the checksum list names.
        verdicts->crc_label = CrcListLabelOf(path, content, source.facts.level, source.facts.random);
        break;
      case kEngineChecksum:
        verdicts->checksum = finding.threat;
        break;
      default:
        break;
    }
  }
  // The facts are worked out on every successful read, findings or not.
  verdicts->heuristics = HeuristicFactsOf(path, content, source.facts);
  return verdicts;
}

}  // namespace karvo::scan
