// The engines' reader forms, which the content scanner runs, against their
// path forms, and the streamed reading of large files against reading them
// whole.
#include "detect/content_scanner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/checksum_text.h"
#include "detect/byte_patterns.h"
#include "detect/checksum_detect.h"
#include "detect/icon_checksum.h"
#include "detect/sample_key.h"
#include "tests/portable/pe_fixture.h"
#include "tests/portable/scratch_files.h"
#include "tools/test_files.h"

namespace karvo {
namespace {

// ScratchFiles supplies Write, which puts bytes in a scratch file and gives back the path that the
// engines' path forms read.
class ContentScannerTest : public ScratchFiles {};

// Byte i is (7i + 3) mod 256, giving 3, 10, 17 and so on. Because 7 is odd, every byte value
// appears once in each 256 bytes.
std::vector<uint8_t> Counting(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 3);
  return v;
}

TEST_F(ContentScannerTest, SampleKeyInMemoryEqualsThePathForm) {
  struct Case {
    size_t length;
    int64_t position;
  } cases[] = {{0, 4000}, {3000, 4000}, {4100, 4000}, {4199, 4000}, {8000, 4000},
               {8000, 1},  {8000, 0},    {8000, 7900}, {8000, 8000}, {8000, 8001}};
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = Counting(c.length);
    const std::string path = Write("f" + std::to_string(c.length), bytes);
    EXPECT_EQ(SampleSquareSum(MemoryByteReader(bytes), 199, c.position),
              SampleSquareSum(path, 199, c.position))
        << c.length << " bytes, position " << c.position;
  }
}

TEST_F(ContentScannerTest, IconKeyEqualsThePathForm) {
  const fixture::PeFile pe = fixture::SingleIconPe(fixture::SolidIcon(0x3080C0));
  const std::string path = Write("icon.exe", pe.bytes);
  const std::string key = IconChecksumInMemory(MemoryByteReader(pe.bytes));
  ASSERT_FALSE(key.empty());
  EXPECT_EQ(key, IconChecksum(path, ::testing::TempDir()));
  // Counting bytes are not a program, so the in-memory icon key is "".
  EXPECT_EQ(IconChecksumInMemory(MemoryByteReader(Counting(5000))), "");
}

// Tables whose only icon row is the given key of the given family.
struct IconTables {
  std::string icon_key, family;
  ChecksumTables tables;
  // Builds the tables with the icon row as the only row that matters. If they cannot be built,
  // EXPECT_TRUE fails the test.
  IconTables(std::string key, std::string fam) : icon_key(std::move(key)), family(std::move(fam)) {
    ChecksumTableTexts texts{"|1|", "|2|", "|3|", "Row", icon_key, family};
    EXPECT_TRUE(BuildChecksumTables(texts, tables));
  }
};

TEST_F(ContentScannerTest, ChecksumDetectionEqualsThePathForm) {
  const fixture::Bytes icon = fixture::SolidIcon(0x3080C0);
  const fixture::PeFile single = fixture::SingleIconPe(icon);
  const fixture::PeFile two = fixture::BuildIconPe(
      {fixture::GroupIcon{1, {fixture::IconEntry{1, icon}}},
       fixture::GroupIcon{2, {fixture::IconEntry{2, fixture::SolidIcon(0x102030)}}}});
  const std::string key = IconChecksumInMemory(MemoryByteReader(single.bytes));
  std::vector<testfiles::TestFile> generated;
  std::string error;
  const std::string folder =
      ::testing::TempDir() + "karvo_content_scanner_" + std::to_string(getpid()) + "/";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_TRUE(testfiles::WriteTestFiles(folder, generated, error)) << error;

  struct Case {
    std::string what;
    std::string path;
    const ChecksumTables* tables;
    std::string expected;
  };
  // Both tables share one icon key under two family names. The cases show the two-icon program
  // named only under the Cyrax family.
  IconTables brontok(key, "Brontok"), cyrax(key, "Cyrax");
  // This must run before LoadedChecksumTables is used in the cases below.
  LoadChecksumTables();
  const std::string two_path = Write("two.exe", two.bytes);
  const std::vector<Case> cases = {
      {"one icon of a family", Write("one.exe", single.bytes), &brontok.tables,
       "Brontok.Variant"},
      {"two icons, plain family", two_path, &brontok.tables, ""},
      {"two icons, Cyrax family", two_path, &cyrax.tables, "Cyrax.Variant"},
      {"sampled signature", folder + "sampled_checksum.exe", &LoadedChecksumTables(),
       generated[0].threat},
      {"clean program", folder + "clean_program.exe", &LoadedChecksumTables(), ""},
      {"not MZ", folder + "clean_text.txt", &LoadedChecksumTables(), ""},
  };
  for (const Case& c : cases) {
    Bytes bytes;
    ASSERT_EQ(ReadWholeFile(c.path, bytes), FileStatus::kOk) << c.what;
    ChecksumDetectOptions options;
    options.work_folder = ::testing::TempDir();
    // The path form sets what is expected. The in-memory form, with the icon key taken in memory,
    // must then agree with it.
    const std::string by_path = DetectByChecksum(*c.tables, c.path, options);
    EXPECT_EQ(by_path, c.expected) << c.what;
    ChecksumDetectOptions in_memory;
    in_memory.icon_key_way = IconKeyWay::kInMemory;
    EXPECT_EQ(DetectByChecksum(*c.tables, MemoryByteReader(bytes), in_memory), by_path)
        << c.what;
    // The scanner's streamed form: the samples alone decide when the file is
    // not read again; the icon test needs the whole file.
    ContentScanner streamed(ContentScanData{kEngineChecksum, nullptr, nullptr, c.tables});
    streamed.Begin(c.path);
    streamed.Feed(bytes);
    std::vector<ContentFinding> found;
    streamed.Finish(nullptr, found);
    // Finish gets no reader, so the streamed scanner reports only what the samples decide.
    // "Brontok.Variant" ends in kVariantSuffix, so nothing is expected for it. The sampled
    // signature of the generated file is expected to be reported.
    const bool by_samples = !by_path.empty() && !by_path.ends_with(kVariantSuffix);
    EXPECT_EQ(found.empty() ? std::string() : found[0].threat, by_samples ? by_path : "")
        << c.what;
  }
  // The generated files, the list and the database go first, because rmdir removes only an empty
  // folder.
  for (const testfiles::TestFile& f : generated) std::remove((folder + f.name).c_str());
  std::remove((folder + testfiles::kListFileName).c_str());
  std::remove((folder + testfiles::kDatabaseFileName).c_str());
  rmdir(folder.c_str());
}

// Each finding becomes "engine:threat:detail", so one comparison checks both order and text. The
// size is passed on to FindingDetail.
std::vector<std::string> Names(const std::vector<ContentFinding>& findings, uint64_t size = 0) {
  std::vector<std::string> names;
  for (const ContentFinding& f : findings) {
    names.push_back(std::string(EngineName(f.engine)) + ":" + f.threat + ":" +
                    FindingDetail(f, size));
  }
  return names;
}

TEST_F(ContentScannerTest, StreamedFileGivesTheFindingsOfTheWholeFile) {
  // Patterns 5 and 1 straddle piece seams at several piece sizes; pattern 1
  // comes later in the file but wins by its table position.
  const std::string p1 = HexToBytes("CA68A137541AED769C3F");
  const std::string p5 = HexToBytes("78b5549268a94cfe224200fa6fa17aef");
  std::vector<uint8_t> file = Counting(200000);
  file[0] = 'M';
  file[1] = 'Z';
  // Pattern 5 covers bytes 4090 to 4105, across the 4096 seam. Pattern 1 covers 131067 to 131076,
  // across the 131072 seam. "MZ" at the start makes the file look like a program.
  std::copy(p5.begin(), p5.end(), file.begin() + 4090);
  std::copy(p1.begin(), p1.end(), file.begin() + 131067);
  // The list names the whole file's CRC-32 key and the database names its positional key, so both
  // whole-file engines must report it.
  CrcList list = CrcList::Parse(CrcListKeyOfBytes(file) + ":Listed\r\nSelesai:Selesai\r\n");
  SignatureDatabase db;
  db.records.push_back({"Positioned", "", PositionalKeyOfBytes(file), "", ""});
  LoadChecksumTables();
  ContentScanData data{kAllEngines, &list, &db, &LoadedChecksumTables()};

  ContentScanner whole_scanner(data);
  std::vector<ContentFinding> whole;
  whole_scanner.ScanWhole("big.exe", file, whole);
  EXPECT_EQ(Names(whole, file.size()),
            (std::vector<std::string>{"patterns:w32.service.exe:Infected File by w32.service.exe",
                                      "crclist:Listed:Detected Virus Listed (CRC-32 " +
                                          CrcListKeyOfBytes(file) + ")",
                                      "poskey:Positioned:positional key " +
                                          PositionalKeyOfBytes(file)}));

  // Pieces of 1 and 7 bytes put a seam inside every pattern. Finish gets a reader over the file
  // for what needs the file again.
  for (size_t piece : {size_t{1}, size_t{7}, size_t{4096}, size_t{65536}, size_t{131072}}) {
    ContentScanner streamed(data);
    streamed.Begin("big.exe");
    for (size_t at = 0; at < file.size(); at += piece) {
      streamed.Feed(std::span<const uint8_t>(file).subspan(at, std::min(piece, file.size() - at)));
    }
    std::vector<ContentFinding> found;
    MemoryByteReader reader(file);
    streamed.Finish(&reader, found);
    EXPECT_EQ(Names(found, file.size()), Names(whole, file.size())) << "pieces of " << piece;
  }

  // Only pattern 5 present, across the seam of 4096-byte pieces.
  std::vector<uint8_t> only5 = Counting(10000);
  std::copy(p5.begin(), p5.end(), only5.begin() + 4090);
  ContentScanner streamed(ContentScanData{kEnginePatterns, nullptr, nullptr, nullptr});
  streamed.Begin("x.bin");
  for (size_t at = 0; at < only5.size(); at += 4096) {
    streamed.Feed(std::span<const uint8_t>(only5).subspan(at, std::min<size_t>(4096, only5.size() - at)));
  }
  std::vector<ContentFinding> found;
  streamed.Finish(nullptr, found);
  ASSERT_EQ(found.size(), 1u);
  // The threat is spelt differently from pattern 1's "w32.service.exe", so this checks that
  // pattern 5 is found on its own across the seam.
  EXPECT_EQ(found[0].threat, "w32.Service.exe");
}

TEST_F(ContentScannerTest, KeysThatNameEveryShortOrEmptyFileNameNone) {
  // An all-zero positional key and the empty file's checksum "0" would name
  // every file of their kind.
  CrcList list = CrcList::Parse("0:Empty\r\nSelesai:Selesai\r\n");
  SignatureDatabase db;
  db.records.push_back({"Short", "", PositionalKeyOfBytes({}), "", ""});
  // Both keys are listed as entries, yet neither the empty file nor a 300-byte one may be named.
  // Names(found).front() is evaluated only when the check fails.
  ContentScanner scanner(ContentScanData{kEngineCrcList | kEnginePosKey, &list, &db, nullptr});
  std::vector<ContentFinding> found;
  scanner.ScanWhole("empty", {}, found);
  scanner.ScanWhole("short", Counting(300), found);
  EXPECT_TRUE(found.empty()) << Names(found).front();
}

TEST(TestFilesTest, SquareSumBytes) {
  // 200u * 65025u is 200 × 255², the largest sum that 200 bytes can reach. The call must give
  // bytes whose sampled key is exactly ChecksumText(sum).
  for (uint32_t sum : {0u, 1u, 3u, 0x3C1B1Fu, 0x35512Fu, 200u * 65025u}) {
    std::optional<Bytes> bytes = testfiles::BytesWithSquareSum(sum, 200);
    ASSERT_TRUE(bytes) << sum;
    EXPECT_EQ(SampleSquareSum(MemoryByteReader(*bytes), 199, 1), ChecksumText(sum)) << sum;
  }
  // One past that largest sum cannot be built and is refused.
  EXPECT_FALSE(testfiles::BytesWithSquareSum(200u * 65025u + 1, 200));
  EXPECT_FALSE(testfiles::BytesWithSquareSum(7, 3));  // 7 needs four squares
}

}  // namespace
}  // namespace karvo
