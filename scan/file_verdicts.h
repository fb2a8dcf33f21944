// Every verdict the on-demand scan needs of a file, from one read of it.
//
// The scan's passes meet each file several times: the heuristic pass (word,
// shortcut and content checks), the signature pass (byte patterns, the
// checksum list), the area scan's checksum-variant pass and the system
// area's walker. The first pass that meets a file reads it once, through
// detect/content_scanner.h, with every engine a later pass may ask of it
// (by its name and size: the byte patterns for programs and screen savers,
// the checksum list below 750 KB, the sampled checksums from 5121 bytes)
// and the heuristics' facts (detect/heuristic_facts.h); the verdicts are
// kept, keyed by the path with the file's size and write time, until the
// scan ends. A file whose stamp has changed when a later pass meets it is
// read again, and so is one whose facts were worked out for other settings
// (the protection level, the word). Outside a session nothing is kept:
// each request reads the file. The walks of a session also share the
// identities of the folders they list.
//
// A large file is read in pieces, with the caller's yield between them and
// its stop test after each: STOP SCAN ends a read inside a 1 GiB file. A
// read started from one of those yields (a second START SCAN, the sweep)
// gets a scanner of its own, and a session opened and closed meanwhile
// keeps nothing of the outer read.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/file_reader.h"
#include "detect/byte_patterns.h"
#include "detect/content_scanner.h"
#include "detect/heuristic_facts.h"
#include "scan/folder_enumerator.h"

namespace karvo::scan {

struct FileVerdicts {
  FileStamp stamp;             // size and write time when read
  unsigned engines = 0;        // the engines of the read
  uint64_t size = 0;           // the bytes the engines judged
  // The byte-pattern table's first entry the file holds (found() false for
  // none), and where it lies.
  BytePatternMatch pattern;
  uint64_t pattern_offset = 0;
  // The name the checksum list gives the file's CRC-32, and the bytes' part
  // of its label (CrcListLabelOf), worked out when it is listed.
  std::string crc_listed;
  std::string crc_label;
  // The sampled-checksum name (or "<family>.Variant").
  std::string checksum;
  // The heuristic checks' facts.
  HeuristicFacts heuristics;
};

// What the reads need of the program: the engines' data (it must stay valid
// while a session lasts) and the settings the facts are worked out for.
struct VerdictSource {
  ContentScanData data;
  HeuristicFactsRequest facts;
};

// How one request reads: the yield between two pieces of a large file, and
// the test that abandons the read (the scan was stopped).
struct ReadControl {
  std::function<void()> yield;
  std::function<bool()> stop;
};

// What a request needs besides what the file's name and size call for.
struct VerdictNeeds {
  unsigned engines = 0;
  // The word checks' word and the protection level, when they are not the
  // source's.
  const std::string* word = nullptr;
  std::optional<ProtectionLevel> level;
};

// The file's stamp as its folder listing gives it.
FileStamp StampOf(const FolderEntry& entry);

class FileVerdictCache {
 public:
  using SourceHook = std::function<VerdictSource()>;
  explicit FileVerdictCache(SourceHook source);
  FileVerdictCache(const FileVerdictCache&) = delete;
  FileVerdictCache& operator=(const FileVerdictCache&) = delete;

  // Verdicts are kept from the first open session to the end of the last;
  // the engines' data is asked for once per outermost session.
  class Session {
   public:
    explicit Session(FileVerdictCache& cache);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

   private:
    FileVerdictCache& cache_;
  };

  // The verdicts of the file at `path` whose listing gave `stamp`: the kept
  // ones when they still hold, else those of a read now. Null when the file
  // cannot be read or the read was stopped.
  std::shared_ptr<const FileVerdicts> Get(const std::string& path, const FileStamp& stamp,
                                          const ReadControl& control,
                                          const VerdictNeeds& needs = {});
  // The same for a file met without a listing: its stamp is asked for.
  std::shared_ptr<const FileVerdicts> Get(const std::string& path, const ReadControl& control,
                                          const VerdictNeeds& needs = {});

  // How many times a file was read (a test's check on reading once).
  uint64_t reads() const { return reads_; }

  // The folders' identities the walks of the session share (null outside
  // a session).
  FolderIdentities* folders() { return sessions_ > 0 ? &folders_ : nullptr; }

 private:
  std::shared_ptr<const FileVerdicts> Read(const std::string& path, const FileStamp& stamp,
                                           unsigned engines, const VerdictSource& source,
                                           const ReadControl& control);

  SourceHook source_;
  int sessions_ = 0;
  uint64_t generation_ = 0;  // a new one for every outermost session
  std::optional<VerdictSource> session_source_;
  std::map<std::string, std::shared_ptr<const FileVerdicts>> kept_;
  FolderIdentities folders_;
  std::unique_ptr<ContentScanner> scanner_;
  ContentScanData scanner_data_;
  uint64_t reads_ = 0;
};

}  // namespace karvo::scan
