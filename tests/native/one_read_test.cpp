// Every engine's verdict through the one read of a file
// (detect/content_scanner.h) equals its verdict when it reads the file alone,
// over the harmless test files, the fuzz corpora and large files made from
// them: read and held whole, read through one piece at a time, and fed in
// pieces cut at every seam an engine could miss (inside each byte pattern
// and each heuristic byte run, at the edges of every sample, key position and
// read piece). The heuristic facts worked out in the read equal those of the
// whole file in memory, however far the read went; a read opens its file
// once, and a read abandoned between two pieces gives no verdict.
#include "detect/content_scanner.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "core/checksum_text.h"
#include "core/file_bytes.h"
#include "core/file_reader.h"
#include "detect/byte_patterns.h"
#include "detect/checksum_detect.h"
#include "detect/content_tests.h"
#include "detect/crc_list.h"
#include "detect/eicar.h"
#include "detect/heuristic_facts.h"
#include "detect/heuristic_sample.h"
#include "detect/signature_db.h"
#include "tools/test_files.h"

namespace karvo {
namespace {

struct Verdict {
  std::string engine, threat;
  std::optional<uint64_t> offset;
  std::string key;
  bool operator==(const Verdict&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Verdict& v) {
  out << v.engine << ":" << v.threat;
  if (v.offset) out << "@" << *v.offset;
  if (!v.key.empty()) out << " key " << v.key;
  return out;
}

using Verdicts = std::vector<Verdict>;

// The engines the scanner runs, and the data they look things up in.
struct Data {
  CrcList list;
  SignatureDatabase database;
  ContentScanData scan_data() const {
    return ContentScanData{kAllEngines, &list, &database, &LoadedChecksumTables()};
  }
};

std::string_view Text(const Bytes& bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The byte runs the heuristics look for, and the word (content_tests.cpp
// keeps its own copies: a run changed there shows here).
const std::vector<std::string>& HeuristicRuns() {
  static const std::vector<std::string> runs = {
      std::string("\x50\xE0\x4F\xD0\x20\xEA\x3A\x69\x10\xA2\xD8\x08\x00\x2B\x30\x30\x9D", 17),
      std::string("\xEC\x21\xEA\x3A\x69\x10\xA2\xDD", 8),
      std::string("\x00\x00\x00\x6A", 4),
      std::string("\xEC\x21\xEA\x3A\x69\x10\xA2\xDD\x08\x00\x2B\x30\x30\x9D", 14),
      std::string("S\0T\0O\0R\0A\0G\0E", 13),
      std::string(kSearchWord),
      EicarTestString(),
  };
  return runs;
}

std::string TablePatternBytes(size_t table_index) {
  const std::string_view entry = BytePatternSignatures[table_index - 1];
  return HexToBytes(entry.substr(0, entry.find(':')));
}

// ---- each engine alone, reading the file by itself ----

Verdicts Alone(const std::string& path, const Data& data, const std::string& work_folder) {
  Verdicts out;
  Bytes whole;
  EXPECT_EQ(ReadWholeFile(path, whole), FileStatus::kOk) << path;
  const BytePatternMatch match = MatchBytePatterns(path);
  if (match.found()) {
    const size_t at = Text(whole).find(TablePatternBytes(match.index));
    out.push_back({"patterns", match.name, at, ""});
  }
  const std::string crc_key = CrcListKey(path);
  if (crc_key != "0") {
    const std::string listed = data.list.Lookup(crc_key);
    if (!listed.empty()) out.push_back({"crclist", listed, std::nullopt, crc_key});
  }
  ChecksumDetectOptions options;
  options.work_folder = work_folder;
  const std::string checksum = DetectByChecksum(LoadedChecksumTables(), path, options);
  if (!checksum.empty()) out.push_back({"checksum", checksum, std::nullopt, ""});
  const std::string pos_key = PositionalKey(path);
  if (pos_key != PositionalKeyOfBytes({})) {
    if (std::optional<size_t> i = FindSignatureRecord(data.database, pos_key)) {
      out.push_back({"poskey", data.database.records[*i].name, std::nullopt, pos_key});
    }
  }
  Bytes head;
  ReadFilePrefix(path, kChunkSize, head);
  const std::string sample = HeuristicSampleOf(head, ProtectionLevel::kTotal);
  if (!IsBlankSample(sample)) {
    ShortcutExploit exploit = ShortcutExploit::kNone;
    if (path.size() > 4 && (path.ends_with(".lnk") || path.ends_with(".LNK"))) {
      exploit = ShortcutCheckVerdict(sample);
    }
    if (exploit == ShortcutExploit::kA) {
      out.push_back({"heuristic", std::string(kShortcutExploitAName), std::nullopt, ""});
    } else if (exploit == ShortcutExploit::kB) {
      out.push_back({"heuristic", std::string(kShortcutExploitBName), std::nullopt, ""});
    } else if (WordCheckFinds(sample, kSearchWord)) {
      out.push_back({"heuristic", std::string(kWordThreatName), std::nullopt, ""});
    }
  }
  const std::string eicar = DetectEicarTestFile(whole);
  if (!eicar.empty()) out.push_back({"eicar", eicar, 0, ""});
  return out;
}

// ---- through the one read ----

Verdicts Of(const std::vector<ContentFinding>& findings) {
  Verdicts out;
  for (const ContentFinding& f : findings) {
    out.push_back({std::string(EngineName(f.engine)), f.threat, f.offset, f.key});
  }
  return out;
}

Verdicts ThroughRead(const std::string& path, const Data& data, bool held) {
  ContentScanner scanner(data.scan_data());
  FileReadOptions options;
  options.hold_up_to = held ? UINT64_MAX : 0;
  const FileRead read = scanner.ReadFile(path, options);
  EXPECT_EQ(read.outcome, FileReadOutcome::kScanned) << path << ": " << read.message;
  return Of(read.findings);
}

// The places an engine could miss if a seam fell there.
std::vector<size_t> Seams(const Bytes& bytes) {
  std::set<size_t> cuts;
  auto inside = [&](const std::string& run) {
    size_t from = 0;
    for (int occurrences = 0; occurrences < 3 && !run.empty(); ++occurrences) {
      const size_t at = Text(bytes).find(run, from);
      if (at == std::string_view::npos) break;
      for (size_t k = 1; k < run.size(); ++k) cuts.insert(at + k);
      from = at + 1;
    }
  };
  const BytePatternSet& set = BytePatternSignatureSet();
  for (size_t i = 0; i < set.size(); ++i) inside(set.pattern(i));
  for (const std::string& run : HeuristicRuns()) inside(run);
  for (size_t edge : {size_t{2}, kEicarStringLength, kEicarMaxFileSize, kChunkSize,
                      size_t{kSamplePositionA - 1}, size_t{kSamplePositionA + kSampleLastIndex},
                      size_t{kSamplePositionB - 1}, size_t{kSamplePositionB + kSampleLastIndex},
                      size_t{kSamplePositionC - 1}, size_t{kSamplePositionC + kSampleLastIndex},
                      kContentHeadBytes, kFirstPieceBytes, kFirstPieceBytes + kReadPieceBytes}) {
    cuts.insert(edge - 1);
    cuts.insert(edge);
    cuts.insert(edge + 1);
  }
  for (uint32_t position : kPositionalKeyPositions) {
    cuts.insert(position - 1);
    cuts.insert(position);
  }
  std::vector<size_t> inner;
  for (size_t cut : cuts) {
    if (cut > 0 && cut < bytes.size()) inner.push_back(cut);
  }
  return inner;
}

Verdicts InPieces(const std::string& path, const Bytes& bytes, const std::vector<size_t>& cuts,
                  const Data& data) {
  ContentScanner scanner(data.scan_data());
  scanner.Begin(path);
  size_t from = 0;
  for (size_t cut : cuts) {
    scanner.Feed(std::span<const uint8_t>(bytes).subspan(from, cut - from));
    from = cut;
  }
  scanner.Feed(std::span<const uint8_t>(bytes).subspan(from));
  std::vector<ContentFinding> found;
  const MemoryByteReader whole(bytes);
  scanner.Finish(&whole, found);
  return Of(found);
}

// ---- the subjects ----

void Put(Bytes& bytes, size_t at, std::string_view run) {
  std::copy(run.begin(), run.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

Bytes Filler(size_t size, uint32_t seed) {
  Bytes bytes(size);
  for (uint8_t& b : bytes) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 23);
  }
  return bytes;
}

class OneReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/karvo_one_read_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    std::vector<testfiles::TestFile> files;
    std::string error;
    ASSERT_TRUE(testfiles::WriteTestFiles(folder_, files, error)) << error;
    for (const testfiles::TestFile& f : files) subjects_.push_back(folder_ + "/" + f.name);
    Bytes list_text;
    ASSERT_EQ(ReadWholeFile(folder_ + "/" + testfiles::kListFileName, list_text), FileStatus::kOk);
    data_.database = LoadSignatureDatabase(folder_ + "/" + testfiles::kDatabaseFileName).database;

    // Large files: each byte pattern across a seam between the read's
    // pieces, behind the head of a sampled-checksum program; one of them
    // also in the checksum list, another in the database.
    Bytes program;
    ASSERT_EQ(ReadWholeFile(folder_ + "/sampled_checksum.exe", program), FileStatus::kOk);
    std::string list_lines;
    const BytePatternSet& set = BytePatternSignatureSet();
    for (size_t i = 0; i < set.size(); ++i) {
      Bytes big = Filler(2 * kReadPieceBytes + 300000, static_cast<uint32_t>(i + 1));
      Put(big, 0, Text(program));
      const std::string& run = set.pattern(i);
      const size_t seam = i % 2 == 0 ? kFirstPieceBytes : kFirstPieceBytes + kReadPieceBytes;
      Put(big, seam - run.size() / 2, run);
      const std::string path = folder_ + "/big_pattern" + std::to_string(i) + ".exe";
      ASSERT_EQ(WriteWholeFile(path, big), FileStatus::kOk);
      subjects_.push_back(path);
      if (i == 1) list_lines += CrcListKeyOfBytes(big) + ":Big.Listed\r\n";
      if (i == 2) {
        data_.database.records.push_back({"Big.Positioned", "", PositionalKeyOfBytes(big), "", ""});
      }
    }
    Bytes word = Filler(3 * kReadPieceBytes, 99);
    Put(word, 100, kSearchWord);
    const std::string word_path = folder_ + "/big_word.txt";
    ASSERT_EQ(WriteWholeFile(word_path, word), FileStatus::kOk);
    subjects_.push_back(word_path);
    data_.list = CrcList::Parse(list_lines + std::string(Text(list_text)));

    // The fuzz corpora: whatever inputs the targets keep.
    if (DIR* corpus = opendir(KARVO_FUZZ_CORPUS)) {
      while (dirent* target = readdir(corpus)) {
        if (target->d_name[0] == '.') continue;
        const std::string sub = std::string(KARVO_FUZZ_CORPUS) + "/" + target->d_name;
        if (DIR* inputs = opendir(sub.c_str())) {
          while (dirent* input = readdir(inputs)) {
            if (input->d_name[0] != '.') subjects_.push_back(sub + "/" + input->d_name);
          }
          closedir(inputs);
        }
      }
      closedir(corpus);
    }
    LoadChecksumTables();
  }
  void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

  std::string folder_;
  std::vector<std::string> subjects_;
  Data data_;
};

TEST_F(OneReadTest, EachEngineSeesThroughTheOneReadWhatItSeesAlone) {
  ASSERT_GT(subjects_.size(), 60u) << "test files, large files and the fuzz corpora";
  std::set<std::string> engines_that_found;
  for (const std::string& path : subjects_) {
    SCOPED_TRACE(path);
    const Verdicts alone = Alone(path, data_, folder_);
    for (const Verdict& v : alone) engines_that_found.insert(v.engine);
    EXPECT_EQ(ThroughRead(path, data_, true), alone) << "held whole";
    EXPECT_EQ(ThroughRead(path, data_, false), alone) << "read through in pieces";
    // The checksum engine asked alone (the running processes' files, the
    // drive roots' sweep).
    std::string checksum;
    for (const Verdict& v : alone) {
      if (v.engine == "checksum") checksum = v.threat;
    }
    EXPECT_EQ(ChecksumVerdictOfFile(LoadedChecksumTables(), path), checksum) << "checksum alone";
    Bytes bytes;
    ASSERT_EQ(ReadWholeFile(path, bytes), FileStatus::kOk);
    const std::vector<size_t> seams = Seams(bytes);
    EXPECT_EQ(InPieces(path, bytes, seams, data_), alone) << "cut at every seam at once";
    for (size_t seam : seams) {
      EXPECT_EQ(InPieces(path, bytes, {seam}, data_), alone) << "one seam at " << seam;
    }
  }
  // Nothing passes for want of a finding: every engine named something.
  EXPECT_EQ(engines_that_found, (std::set<std::string>{"patterns", "crclist", "checksum",
                                                       "poskey", "heuristic", "eicar"}));
}

TEST_F(OneReadTest, HeuristicFactsAreThoseOfTheWholeFile) {
  // A byte run the content checks look for, behind the first piece: the
  // read must go on for it.
  Bytes far = Filler(kFirstPieceBytes + 5000, 7);
  Put(far, 0, "41424344;Far.Worm;");
  Put(far, kFirstPieceBytes + 1000, "ABCD");
  subjects_.push_back(folder_ + "/far_run.txt");
  ASSERT_EQ(WriteWholeFile(subjects_.back(), far), FileStatus::kOk);
  // Three passes at the Expert level; one for SVCHOST.EXE.
  Bytes passes = Filler(9000, 8);
  Put(passes, 8000, "4142;Tail.Worm;AB");
  for (const char* name : {"/three_passes.dat", "/SVCHOST.EXE"}) {
    subjects_.push_back(folder_ + name);
    ASSERT_EQ(WriteWholeFile(subjects_.back(), passes), FileStatus::kOk);
  }

  for (const ProtectionLevel level :
       {ProtectionLevel::kBasic, ProtectionLevel::kTotal, ProtectionLevel::kExpert}) {
    for (const std::string& path : subjects_) {
      SCOPED_TRACE(path + " at level " + std::to_string(static_cast<int>(level)));
      Bytes bytes;
      ASSERT_EQ(ReadWholeFile(path, bytes), FileStatus::kOk);
      HeuristicFactsRequest request{level, std::string(kSearchWord), MakeUniformSource(3)};
      const HeuristicFacts expected = HeuristicFactsOf(path, ContentOfBytes(bytes), request);
      for (const bool held : {true, false}) {
        ContentScanner scanner(ContentScanData{0});
        FileReadOptions options;
        options.engines = 0;
        options.hold_up_to = held ? kMaxHeuristicFileSize : 0;
        options.rest = [&request](const FileContent& head) {
          return HeuristicFactsNeedWholeFile(head, request) ? RestOfFile::kHold
                                                            : RestOfFile::kNone;
        };
        ASSERT_EQ(scanner.ReadFile(path, options).outcome, FileReadOutcome::kScanned);
        request.random = MakeUniformSource(3);
        const HeuristicFacts read = HeuristicFactsOf(path, scanner.content(), request);
        if (held) {
          EXPECT_TRUE(read == expected) << "held";
        } else if (bytes.size() < kFirstPieceBytes || !HeuristicFactsNeedWholeFile(
                                                           ContentOfBytes(bytes), request)) {
          // Not held: the same whenever the head is enough.
          EXPECT_TRUE(read == expected) << "read through";
        }
      }
    }
  }
}

TEST_F(OneReadTest, AReadOpensItsFileOnceAndAStopBetweenPiecesLeavesNoVerdict) {
  const std::string path = folder_ + "/big_pattern1.exe";  // a program: its icon looked at too
  std::map<std::string, int> opens;
  const FileOpenWatch watch([&](const std::string& opened) { ++opens[opened]; });
  for (const bool held : {true, false}) {
    ContentScanner scanner(data_.scan_data());
    FileReadOptions options;
    options.hold_up_to = held ? UINT64_MAX : 0;
    int pieces = 0;
    options.between_pieces = [&] { return ++pieces < 2; };
    const FileRead read = scanner.ReadFile(path, options);
    EXPECT_EQ(read.outcome, FileReadOutcome::kStopped);
    EXPECT_TRUE(read.findings.empty());
    EXPECT_FALSE(scanner.content().readable);
    EXPECT_EQ(pieces, 2) << "abandoned at the second seam";
  }
  ContentScanner scanner(data_.scan_data());
  const FileRead read = scanner.ReadFile(path, FileReadOptions{});
  EXPECT_EQ(read.outcome, FileReadOutcome::kScanned);
  EXPECT_FALSE(read.findings.empty());
  EXPECT_EQ(opens, (std::map<std::string, int>{{path, 3}})) << "one open a read, none more";
}

}  // namespace
}  // namespace karvo
