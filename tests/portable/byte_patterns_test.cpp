#include "detect/byte_patterns.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "detect/byte_pattern_stream.h"
#include "scratch_files.h"

namespace karvo {
namespace {

std::span<const uint8_t> AsBytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(HexToBytes, PairRules) {
  struct Case {
    std::string_view hex;
    std::string_view bytes;
  };
  const Case cases[] = {
      {"CA68A1", "\xCA\x68\xA1"},
      {"ca68a1", "\xCA\x68\xA1"},         // lower case
      {"cA6b", "\xCA\x6B"},               // mixed case
      {"ABC", "\xAB\x0C"},                // a final single digit is its value
      {"ZZ41", std::string_view("\x00\x41", 2)},  // no digit: 0
      {"Z141", std::string_view("\x00\x41", 2)},  // first is no digit: 0
      {"1Z41", "\x01\x41"},               // leading digit counts
      {" 1\t2", "\x01\x02"},              // blanks in a pair are skipped
      {"1\n", "\x01"},
      {"\r1", std::string_view("\x00", 1)},  // CR is not skipped: no digit
      {"", ""},
      {"Selesai", std::string_view("\x00\x00\x00\x00", 4)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HexToBytes(c.hex), c.bytes) << "hex \"" << c.hex << "\"";
  }
}

TEST(FileKindText, LastFourCharactersAnyCase) {
  struct Case {
    std::string_view name;
    std::string_view kind;
  };
  const Case cases[] = {
      {"C:\\A\\setup.exe", "Application"},
      {"GAME.Scr", "Screen Saver"},
      {"photo.JPG", "Image"},
      {"x.gif", "Image"},
      {"index.html", "HTML Document"},  // no dot in the key
      {"HTML", "HTML Document"},
      {"page.htm", "Tak diketahui."},
      {".exe", "Application"},
      {"exe", "Tak diketahui."},
      {"", "Tak diketahui."},
      {"a.exe.txt", "Text Document"},
      {"archive.zip", "Compressed"},
  };
  for (const Case& c : cases) EXPECT_EQ(FileKindText(c.name), c.kind) << c.name;
}

TEST(FileSizeKbText, RoundedToTwoDecimalsHalvesToEven) {
  struct Case {
    uint64_t length;
    std::string_view text;
  };
  const Case cases[] = {
      {0, "0 Kb"},       {5, "0 Kb"},           {1000, "0.98 Kb"},
      {1024, "1 Kb"},    {17920, "17.5 Kb"},    {128, "0.12 Kb"},  // 0.125
      {384, "0.38 Kb"},  // 0.375
      {1126, "1.1 Kb"},  {512000, "500 Kb"},    {uint64_t{1} << 40, "1073741824 Kb"},
  };
  for (const Case& c : cases) EXPECT_EQ(FileSizeKbText(c.length), c.text) << c.length;
}

// The table walk as the list of entries says it: for each entry in order,
// search the whole data for its bytes; the first one found wins.
struct RefEntry {
  std::string bytes;
  std::string name;
  int64_t size;
};

std::vector<RefEntry> ReferenceTable() {
  auto hex = [](std::string_view h) {
    std::string out;
    for (size_t i = 0; i < h.size(); i += 2) {
      out.push_back(static_cast<char>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16)));
    }
    return out;
  };
  return {
      {hex("CA68A137541AED769C3F"), "w32.service.exe", 17920},
      {hex("60AA606F4DD82135B73D"), "w32.Burmecia", 100},
      {hex("2C245947F84623478D28"), "w32.KSpoold", 285184},
      {hex("15e01040008d4dc88d55d851526a02"), "w32.TunggulKawung.C", 175104},
      {hex("78b5549268a94cfe224200fa6fa17aef"), "w32.Service.exe", 17920},
      {hex("e8b3b6fbff8945f033d2"), "w32.spooler", 448000},
  };
}

BytePatternMatch ReferenceWalk(std::string_view data) {
  static const std::vector<RefEntry> table = ReferenceTable();
  for (size_t k = 0; k < table.size(); ++k) {
    if (data.find(table[k].bytes) != std::string_view::npos) {
      return {table[k].name, table[k].size, k + 1};
    }
  }
  return {};
}

// Mixed content: random bytes, zero runs, text, and x86-like code rich in
// the bytes the patterns start and end with.
std::string MixedData(std::mt19937& rng, size_t size) {
  static const std::string_view kCode[] = {"\x89\x45\xF0", "\x8D\x4D\xC8", "\x33\xD2",
                                          "\xE8\x10\x20\x00\x00", "\x6A\x02",
                                          "\xCA\x68", "\x60\xAA", "\x15\xE0"};
  std::string data;
  data.reserve(size);
  while (data.size() < size) {
    size_t run = std::uniform_int_distribution<size_t>(1, 512)(rng);
    switch (rng() % 4) {
      case 0:
        for (size_t i = 0; i < run; ++i) data.push_back(static_cast<char>(rng()));
        break;
      case 1:
        data.append(run, '\0');
        break;
      case 2:
        for (size_t i = 0; i < run; ++i) data.push_back(static_cast<char>('a' + rng() % 26));
        break;
      default:
        for (size_t i = 0; i < run / 3; ++i) data += kCode[rng() % std::size(kCode)];
        break;
    }
  }
  data.resize(size);
  return data;
}

// Plants whole patterns and near misses (one byte short at either end, one
// byte changed) at random offsets, also at the very start and the very end.
void Plant(std::mt19937& rng, std::string& data) {
  static const std::vector<RefEntry> table = ReferenceTable();
  int plants = static_cast<int>(rng() % 5);
  for (int p = 0; p < plants; ++p) {
    std::string bytes = table[rng() % table.size()].bytes;
    switch (rng() % 4) {
      case 0: break;  // the whole pattern
      case 1: bytes.pop_back(); break;
      case 2: bytes.erase(0, 1); break;
      default: bytes[rng() % bytes.size()] ^= static_cast<char>(1 + rng() % 255); break;
    }
    if (bytes.size() > data.size()) continue;
    size_t room = data.size() - bytes.size();
    size_t at;
    switch (rng() % 3) {
      case 0: at = 0; break;
      case 1: at = room; break;
      default: at = std::uniform_int_distribution<size_t>(0, room)(rng); break;
    }
    data.replace(at, bytes.size(), bytes);
  }
}

void ExpectSameMatch(const BytePatternMatch& got, const BytePatternMatch& want) {
  EXPECT_EQ(got.name, want.name);
  EXPECT_EQ(got.declared_size, want.declared_size);
  EXPECT_EQ(got.index, want.index);
}

TEST(MatchBytePatterns, OnePassEqualsTableWalkOnRandomBuffers) {
  std::mt19937 rng(20130310);
  int matched = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    size_t size = std::uniform_int_distribution<size_t>(0, trial % 10 == 0 ? 70000 : 300)(rng);
    std::string data = MixedData(rng, size);
    Plant(rng, data);
    BytePatternMatch want = ReferenceWalk(data);
    matched += want.found();
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ", size " << size);
    ExpectSameMatch(MatchBytePatternsInBuffer(AsBytes(data)), want);
    // The table's own set on the paths the build does not take by default.
    static const BytePatternSet table = [] {
      std::vector<std::string> patterns;
      for (const RefEntry& e : ReferenceTable()) patterns.push_back(e.bytes);
      return BytePatternSet(patterns);
    }();
    size_t want_index = want.found() ? want.index - 1 : BytePatternSet::kNone;
    for (auto path : {BytePatternSet::Path::kSse2, BytePatternSet::Path::kPortable}) {
      EXPECT_EQ(table.FirstPresentBelow(AsBytes(data), table.size(), path), want_index);
    }
  }
  EXPECT_GT(matched, 500) << "the planting should give many matches";
}

// Every search path against a plain search, on sets of short patterns over a
// small alphabet, so that candidates, overlapping hits, empty patterns and
// the narrowing to lower indices all happen often; up to ten patterns, beyond
// what the vector paths take.
TEST(BytePatternSet, EveryPathEqualsPlainSearch) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 4000; ++trial) {
    std::vector<std::string> patterns(1 + rng() % 10);
    for (auto& p : patterns) {
      size_t len = rng() % 6;  // 0 (empty) .. 5
      for (size_t i = 0; i < len; ++i) p.push_back(static_cast<char>('a' + rng() % 3));
    }
    std::string data;
    size_t size = rng() % 300;
    for (size_t i = 0; i < size; ++i) data.push_back(static_cast<char>('a' + rng() % 4));
    BytePatternSet set(patterns);
    size_t limit = rng() % (patterns.size() + 1);
    size_t want = BytePatternSet::kNone;
    for (size_t j = 0; j < limit; ++j) {
      if (data.find(patterns[j]) != std::string::npos) {
        want = j;
        break;
      }
    }
    SCOPED_TRACE(::testing::Message() << "trial " << trial);
    for (auto path : {BytePatternSet::Path::kFastest, BytePatternSet::Path::kSse2,
                      BytePatternSet::Path::kPortable}) {
      EXPECT_EQ(set.FirstPresentBelow(AsBytes(data), limit, path), want)
          << "path " << static_cast<int>(path);
    }
  }
}

// The stream's answer equals the answer over the whole data, for every way
// of cutting it into pieces: seams inside an occurrence, pieces shorter than
// a pattern, single bytes, and the first table entry found late.
TEST(BytePatternStream, PiecesGiveTheAnswerOfTheWholeData) {
  std::mt19937 rng(4242);
  const BytePatternSet& set = BytePatternSignatureSet();
  for (int trial = 0; trial < 300; ++trial) {
    std::string data = MixedData(rng, 200 + rng() % 6000);
    Plant(rng, data);
    const size_t want = set.FirstPresent(AsBytes(data));
    for (size_t piece : {size_t{1}, size_t{3}, size_t{15}, size_t{16}, size_t{17}, size_t{64},
                         size_t{1000} + rng() % 1000}) {
      BytePatternStream stream(set);
      const std::span<const uint8_t> all = AsBytes(data);
      for (size_t at = 0; at < all.size(); at += piece) {
        stream.Feed(all.subspan(at, std::min(piece, all.size() - at)));
      }
      ASSERT_EQ(stream.first(), want) << "trial " << trial << ", pieces of " << piece;
    }
  }
  // Reset forgets what the last data held.
  BytePatternStream stream(set);
  const std::string first = HexToBytes("CA68A137541AED769C3F");
  stream.Feed(AsBytes(first));
  EXPECT_TRUE(stream.settled());
  stream.Reset();
  stream.Feed(AsBytes(std::string(100, 'x')));
  EXPECT_EQ(stream.first(), BytePatternSet::kNone);
}

using BytePatternFiles = ScratchFiles;

TEST_F(BytePatternFiles, FileSearchEqualsTableWalkAcrossReadPieces) {
  // Larger than the pieces the file is read in, with patterns planted on and
  // around the piece boundaries as well as anywhere else.
  std::mt19937 rng(99);
  const std::vector<RefEntry> table = ReferenceTable();
  for (int trial = 0; trial < 12; ++trial) {
    std::string data = MixedData(rng, (size_t{5} << 19) + rng() % 4096);  // ~2.5 MiB
    Plant(rng, data);
    const std::string& bytes = table[rng() % table.size()].bytes;
    size_t boundary = (size_t{1} << 20) * (1 + rng() % 2);
    size_t at = boundary - rng() % (bytes.size() + 1);
    if (trial % 3 != 2) data.replace(at, bytes.size(), bytes);
    std::string path = Write("data" + std::to_string(trial), data);
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ", at " << at);
    ExpectSameMatch(MatchBytePatterns(path), ReferenceWalk(data));
  }
}

TEST_F(BytePatternFiles, DeclaredSizeTellsHostFromMaliciousFile) {
  const std::string sig = HexToBytes("CA68A137541AED769C3F");
  std::string pure(17920, '\x90');
  pure.replace(100, sig.size(), sig);
  std::string host(500 * 1024, '\x90');
  host.replace(300000, sig.size(), sig);

  std::optional<FileThreatRow> row = CheckBytePatterns(Write("pure.exe", pure));
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->threat_type, "Detected");
  EXPECT_EQ(row->size_text, "17.5 Kb");
  EXPECT_EQ(row->scanning_type, "Variant");
  EXPECT_EQ(row->file_name, row->path);

  std::string host_path = Write("host.exe", host);
  row = CheckBytePatterns(host_path);
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->threat_type, "Infected File by w32.service.exe");
  EXPECT_EQ(row->size_text, "500 Kb");
  EXPECT_EQ(row->path, host_path);

  // Smaller than declared (a damaged copy) is not an infected host either.
  std::string cut = pure.substr(0, 1000);
  EXPECT_EQ(BytePatternThreatText(MatchBytePatternsInBuffer(AsBytes(cut)), cut.size()),
            "Detected");
}

TEST_F(BytePatternFiles, FirstEntryInTableOrderWins) {
  // Entry 5 comes first in the file, entry 1 near its end: entry 1 names it.
  std::string data(4096, 'x');
  data.replace(10, 16, HexToBytes("78b5549268a94cfe224200fa6fa17aef"));
  data.replace(4000, 10, HexToBytes("CA68A137541AED769C3F"));
  BytePatternMatch m = MatchBytePatterns(Write("both.exe", data));
  EXPECT_EQ(m.name, "w32.service.exe");
  EXPECT_EQ(m.index, 1u);
  EXPECT_EQ(m.declared_size, 17920);
}

TEST_F(BytePatternFiles, UnreadableOrCleanFilesMatchNothing) {
  EXPECT_FALSE(MatchBytePatterns(PathFor("missing.exe")).found());
  EXPECT_FALSE(MatchBytePatterns(Write("empty.exe", "")).found());
  EXPECT_FALSE(MatchBytePatterns(::testing::TempDir()).found()) << "a folder";
  // Four zero bytes would be the end entry's bytes: still no match.
  EXPECT_FALSE(MatchBytePatterns(Write("zeros.exe", std::string(100, '\0'))).found());
  EXPECT_FALSE(CheckBytePatterns(PathFor("missing.exe")).has_value());
}

TEST_F(BytePatternFiles, FileContainsBytes) {
  std::string path = Write("f.bin", std::string("abc\0def", 7));
  EXPECT_EQ(FileContainsBytes(path, std::string_view("c\0d", 3), "name"), "name");
  EXPECT_EQ(FileContainsBytes(path, "cD", "name"), "") << "exact, case-sensitive";
  EXPECT_EQ(FileContainsBytes(path, "", "name"), "name") << "empty bytes always occur";
  EXPECT_EQ(FileContainsBytes(Write("empty", ""), "", "name"), "name");
  EXPECT_EQ(FileContainsBytes(PathFor("missing"), "", "name"), "");
  EXPECT_EQ(FileContainsBytes(path, std::string_view("abc\0defg", 8), "name"), "") << "longer than the file";
}

}  // namespace
}  // namespace karvo
