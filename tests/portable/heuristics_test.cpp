/*
 * Tests the heuristic checks piece by piece: how a file's sample is read per protection level, how
 * many passes run and which chunk of the sample each pass sees, and the byte-pattern and word
 * tests on that chunk. It also covers the name and location rules, how a label is chosen, and how
 * report rows and warnings are built. Shortcut assembles synthetic shortcut contents from byte
 * pieces, and TempFile puts them on disk for the functions that take a path. Several cases show
 * that labelling empties the caller's sample or text, so a later test on the same string finds
 * nothing.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/checksum_text.h"
#include "detect/content_tests.h"
#include "detect/crc32.h"
#include "detect/heuristic_label.h"
#include "detect/heuristic_sample.h"
#include "detect/name_rules.h"
#include "detect/suspect_report.h"
#include "detect/word_check_report.h"
#include "heuristic_fixtures.h"

namespace karvo {
namespace {

using testing_files::TempFile;
using namespace std::string_literals;

// The byte runs of the two shortcut exploits.
const std::string kA1 = "\x50\xE0\x4F\xD0\x20\xEA\x3A\x69\x10\xA2\xD8\x08\x00\x2B\x30\x30\x9D"s;
const std::string kA2 = "\xEC\x21\xEA\x3A\x69\x10\xA2\xDD"s;
const std::string kA3 = "\x00\x00\x00\x6A"s;
const std::string kB1 = "\xEC\x21\xEA\x3A\x69\x10\xA2\xDD\x08\x00\x2B\x30\x30\x9D"s;
const std::string kB2 = "S\0T\0O\0R\0A\0G\0E"s;

// A shortcut: the 76-byte header ("L", the shell link class) and then the
// given pieces, each followed by `gap` filler bytes.
std::string Shortcut(const std::vector<std::string>& pieces, size_t gap) {
  // The s suffix makes the literal a std::string that keeps its embedded NUL bytes, which a plain
  // char literal would cut at the first NUL.
  std::string lnk = "L\0\0\0\x01\x14\x02\0\0\0\0\0\xC0\0\0\0\0\0\0\x46\x81\0\0\0"s;
  // Pads the header with the filler byte to 76 bytes, so the first piece starts at offset 76
  // whatever the header literal's length.
  lnk.resize(76, '\x11');
  for (const std::string& piece : pieces) {
    lnk += piece;
    // Each piece is followed by gap filler bytes, so the size is 76 plus the pieces plus one gap
    // per piece. For kA1, kA2 and kA3 with gap 300 that is 76 + 17 + 8 + 4 + 900 = 1005 bytes.
    lnk.append(gap, '\x11');
  }
  return lnk;
}

// ---------------------------------------------------------------- sample

TEST(ProtectionLevelOf, MapsTheOption) {
  // The level comes from an exact text match: "0" is Basic, "2" is Expert, and anything else,
  // including the empty text and "02", falls to Total.
  EXPECT_EQ(ProtectionLevelOf("0"), ProtectionLevel::kBasic);
  EXPECT_EQ(ProtectionLevelOf("1"), ProtectionLevel::kTotal);
  EXPECT_EQ(ProtectionLevelOf(""), ProtectionLevel::kTotal);
  EXPECT_EQ(ProtectionLevelOf("2"), ProtectionLevel::kExpert);
  EXPECT_EQ(ProtectionLevelOf("02"), ProtectionLevel::kTotal);
}

TEST(ReadHeuristicSample, ShortFileIsPaddedWithSpacesBelowExpert) {
  // The five content bytes hold a NUL, kept by the s suffix. Below Expert the sample is padded
  // with spaces up to kChunkSize; Expert returns the file's bytes unpadded.
  TempFile file("MZ\0\x90x"s);
  for (ProtectionLevel level : {ProtectionLevel::kBasic, ProtectionLevel::kTotal}) {
    std::string sample = ReadHeuristicSample(file.path(), level);
    ASSERT_EQ(sample.size(), kChunkSize);
    EXPECT_EQ(sample.substr(0, 5), "MZ\0\x90x"s);
    // find_first_not_of from offset 5 returning npos means every byte after the content is a
    // space.
    EXPECT_EQ(sample.find_first_not_of(' ', 5), std::string::npos);
  }
  EXPECT_EQ(ReadHeuristicSample(file.path(), ProtectionLevel::kExpert), "MZ\0\x90x"s);
}

TEST(ReadHeuristicSample, LongFileGivesItsStartOrAllOfIt) {
  std::string content;
  // 5000 bytes of varied values. Below Expert the sample is cut to the first 2000 bytes, while
  // Expert reads the whole file.
  for (int i = 0; i < 5000; ++i) content += static_cast<char>(i * 7);
  TempFile file(content);
  EXPECT_EQ(ReadHeuristicSample(file.path(), ProtectionLevel::kTotal), content.substr(0, 2000));
  EXPECT_EQ(ReadHeuristicSample(file.path(), ProtectionLevel::kExpert), content);
}

// An empty file still gives a blank sample at both levels. A missing path or a folder gives the
// empty string, which IsBlankSample also counts as blank.
TEST(ReadHeuristicSample, UnreadableOrEmptyEndsTheCheck) {
  TempFile empty("");
  EXPECT_TRUE(IsBlankSample(ReadHeuristicSample(empty.path(), ProtectionLevel::kBasic)));
  EXPECT_TRUE(IsBlankSample(ReadHeuristicSample(empty.path(), ProtectionLevel::kExpert)));
  const std::string missing = empty.path() + ".missing";
  EXPECT_EQ(ReadHeuristicSample(missing, ProtectionLevel::kTotal), "");
  EXPECT_EQ(ReadHeuristicSample(missing, ProtectionLevel::kExpert), "");
  // A folder is not a file.
  EXPECT_EQ(ReadHeuristicSample(::testing::TempDir(), ProtectionLevel::kTotal), "");
}

// Blank means empty or made of spaces only. A single tab or NUL, or one non-space byte after 1999
// spaces, makes a sample non-blank.
TEST(IsBlankSample, OnlySpacesCount) {
  EXPECT_TRUE(IsBlankSample(""));
  EXPECT_TRUE(IsBlankSample(std::string(2000, ' ')));
  EXPECT_FALSE(IsBlankSample(std::string(1999, ' ') + "x"));
  EXPECT_FALSE(IsBlankSample("\t"));
  EXPECT_FALSE(IsBlankSample("\0"s));
}

// ---------------------------------------------------------------- passes

TEST(HeuristicPassCount, ByLevelPathAndRule) {
  // Basic and Total give one pass. Expert gives three under the standard rule, except for names
  // like svchost.exe or lsass.exe in any case, fakesvchost.exe included, which get one. The
  // shortcut real-time rule gives a .lnk no pass and other files one. The svchost-only rule gives
  // three to svchost.exe and one to lsass.exe and a.exe.
  struct Case {
    const char* path;
    ProtectionLevel level;
    PassRule rule;
    int passes;
  };
  const ProtectionLevel kB = ProtectionLevel::kBasic, kT = ProtectionLevel::kTotal,
                        kE = ProtectionLevel::kExpert;
  const PassRule kStd = PassRule::kStandard, kLnk = PassRule::kShortcutRealTime,
                 kSvc = PassRule::kSvchostOnly;
  const Case cases[] = {
      {"C:\\a.exe", kB, kStd, 1},
      {"C:\\a.exe", kT, kLnk, 1},
      {"C:\\a.exe", kT, kSvc, 1},
      {"C:\\a.exe", kE, kStd, 3},
      {"C:\\WINDOWS\\system32\\svchost.exe", kE, kStd, 1},
      {"C:\\WINDOWS\\system32\\LSASS.EXE", kE, kStd, 1},
      {"C:\\x\\fakesvchost.exe", kE, kStd, 1},
      {"C:\\a.lnk", kE, kLnk, 0},
      {"C:\\svchost.exe", kE, kLnk, 1},
      {"C:\\svchost.exe", kE, kSvc, 3},
      {"C:\\lsass.exe", kE, kSvc, 1},
      {"C:\\a.exe", kE, kSvc, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HeuristicPassCount(c.path, c.level, c.rule), c.passes)
        << c.path << " level " << static_cast<int>(c.level) << " rule "
        << static_cast<int>(c.rule);
  }
}

// The start is round(r1 * length / r2) when that lies between 1 and length - 2000. Otherwise, or
// when r2 is 0 or r1 negative, it is the middle, length / 2 rounded half to even, never below 1.
// Length 1 gives round(0.5) = 0, raised to 1; length 3000 with r2 = 1e-300 gives a quotient far
// past the limit, so 1500.
TEST(ThirdPassStart, RandomStartOrTheMiddle) {
  struct Case {
    size_t length;
    double r1, r2;
    size_t start;
  };
  const Case cases[] = {
      {10000, 0.25, 0.5, 5000},   // round(0.25 * 10000 / 0.5)
      {10000, 0.1, 0.9, 1111},    // 1111.1 rounds down
      {10000, 0.0, 0.5, 5000},    // 0 is below 1: the middle
      {10000, 0.9, 0.5, 5000},    // 18000 is past length - 2000: the middle
      {10000, 0.8, 1.0, 8000},    // exactly length - 2000 is still allowed
      {10000, 0.5, 0.0, 5000},    // r2 = 0: no division, the middle
      {10000, -0.5, 0.5, 5000},   // out-of-range numbers: the middle
      {10001, 0.0, 0.5, 5000},    // 5000.5: halves to even
      {10003, 0.0, 0.5, 5002},    // 5001.5: halves to even
      {1500, 0.1, 0.5, 750},      // shorter than a chunk: always the middle
      {1, 0.3, 0.5, 1},           // round(0.5) is 0; never below 1
      {0, 0.3, 0.5, 1},
      {3000, 0.5, 1e-300, 1500},  // a huge quotient
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ThirdPassStart(c.length, c.r1, c.r2), c.start)
        << c.length << " " << c.r1 << " " << c.r2;
  }
}

TEST(PassChunk, FirstLastAndRandomChunks) {
  std::string sample;
  for (int i = 0; i < 7000; ++i) sample += static_cast<char>('a' + i % 26);
  std::vector<double> numbers = {0.2, 0.4};  // start round(0.2 * 7000 / 0.4) = 3500
  size_t next = 0;
  // The source cycles through numbers, and next counts how many draws the calls made.
  UniformSource fixed = [&] { return numbers[next++ % numbers.size()]; };

  EXPECT_EQ(PassChunk(sample, 1, fixed), sample.substr(0, 2000));
  // Pass 2 takes the last 2000 bytes, from 7000 - 2000 = 5000.
  EXPECT_EQ(PassChunk(sample, 2, fixed), sample.substr(5000));
  EXPECT_EQ(next, 0u);  // only the third pass draws numbers
  // The start 3500 counts from 1, so the chunk begins at index 3499.
  EXPECT_EQ(PassChunk(sample, 3, fixed), sample.substr(3499, 2000));
  EXPECT_EQ(next, 2u);  // two fresh numbers
  EXPECT_EQ(PassChunk(sample, 4, fixed), "");

  // A sample shorter than a chunk: passes 1 and 2 see all of it, pass 3 its
  // second half.
  std::string_view small = "0123456789";
  EXPECT_EQ(PassChunk(small, 1, fixed), small);
  EXPECT_EQ(PassChunk(small, 2, fixed), small);
  // For 10 bytes the numbers are again 0.2 and 0.4. round(0.2 * 10 / 0.4) = 5 is past 10 - 2000,
  // so the middle, 5, is used; counted from 1 that is index 4, giving "456789".
  EXPECT_EQ(PassChunk(small, 3, fixed), "456789");
  EXPECT_EQ(PassChunk("", 3, fixed), "");
}

// Two sources seeded with 42 draw the same numbers, so each round's chunks start at the same
// address in the shared sample. With 50000 bytes every chunk is a full kChunkSize. The
// clock-seeded source is only checked to stay in [0, 1).
TEST(PassChunk, SeededSourceRepeats) {
  std::string sample(50000, 'x');
  for (size_t i = 0; i < sample.size(); i += 7) sample[i] = static_cast<char>(i / 7);
  UniformSource a = MakeUniformSource(42);
  UniformSource b = MakeUniformSource(42);
  for (int round = 0; round < 20; ++round) {
    std::string_view ca = PassChunk(sample, 3, a);
    std::string_view cb = PassChunk(sample, 3, b);
    // Comparing data pointers checks the position itself, not just equal bytes.
    EXPECT_EQ(ca.data(), cb.data());
    EXPECT_EQ(ca.size(), kChunkSize);
  }
  UniformSource clock_seeded = MakeUniformSource();
  for (int i = 0; i < 100; ++i) {
    double r = clock_seeded();
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
  }
}

// ---------------------------------------------------------------- content

TEST(ShortcutExploit, PatternsAnywhereInAnyOrder) {
  // Each case lists the pieces written into a shortcut and whether kind A and kind B should be
  // found. Order and filler between pieces do not matter, but a piece one byte short defeats the
  // match.
  struct Case {
    const char* what;
    std::vector<std::string> pieces;
    bool a, b;
  };
  const Case cases[] = {
      {"A in order", {kA1, kA2, kA3}, true, false},
      {"A reversed", {kA3, kA2, kA1}, true, false},
      {"A without A1", {kA2, kA3}, false, false},
      {"A without A2", {kA1, kA3}, false, false},
      {"A without A3", {kA1, kA2}, false, false},
      {"B", {kB2, kB1}, false, true},
      {"B without B2", {kB1}, false, false},
      {"B without B1", {kA2, kB2}, false, false},
      // B1 holds A2, so a B1 beside A1 and A3 is both.
      {"A through B1", {kA1, kB1, kA3, kB2}, true, true},
      {"A2 cut short", {kA1, kA2.substr(0, 7), kA3}, false, false},
  };
  for (const Case& c : cases) {
    std::string lnk = Shortcut(c.pieces, 300);
    // Guards that each shortcut fits one chunk, so a miss is never caused by cutting the sample.
    // The largest case, with four pieces and gap 300, is 76 + 17 + 14 + 4 + 13 + 1200 = 1324
    // bytes.
    ASSERT_LE(lnk.size(), kChunkSize) << c.what;
    EXPECT_EQ(HasShortcutExploitA(lnk), c.a) << c.what;
    EXPECT_EQ(HasShortcutExploitB(lnk), c.b) << c.what;
  }
}

TEST(ShortcutExploit, FoundInShortcutFilesWithinTheSample) {
  // Far apart but within the first 2000 bytes: found at every level.
  TempFile near_a(Shortcut({kA1, kA3, kA2}, 600), ".lnk");
  // With gap 600 the A shortcut is 76 + 17 + 4 + 8 + 3 * 600 = 1905 bytes, and this one with gap
  // 900 is 76 + 14 + 13 + 1800 = 1903, both inside 2000.
  TempFile near_b(Shortcut({kB1, kB2}, 900), ".lnk");
  for (ProtectionLevel level :
       {ProtectionLevel::kBasic, ProtectionLevel::kTotal, ProtectionLevel::kExpert}) {
    std::string a = ReadHeuristicSample(near_a.path(), level);
    std::string b = ReadHeuristicSample(near_b.path(), level);
    // The first byte stays 'L' at each level, as the shortcut verdict requires.
    EXPECT_EQ(a[0], 'L');
    EXPECT_TRUE(HasShortcutExploitA(a));
    EXPECT_FALSE(HasShortcutExploitB(a));
    EXPECT_TRUE(HasShortcutExploitB(b));
  }
  // A2 beyond the first 2000 bytes: only the Expert sample holds it.
  TempFile far_a(Shortcut({kA1, kA3, std::string(2000, '\x11'), kA2}, 10), ".lnk");
  // In far_a, kA2 starts at 76 + 17 + 10 + 4 + 10 + 2000 + 10 = 2127, past the first 2000 bytes.
  EXPECT_FALSE(HasShortcutExploitA(ReadHeuristicSample(far_a.path(), ProtectionLevel::kTotal)));
  EXPECT_TRUE(HasShortcutExploitA(ReadHeuristicSample(far_a.path(), ProtectionLevel::kExpert)));
}

// The word must match exactly and case-sensitively anywhere in the sample, embedded NULs included.
// An empty word matches nothing.
TEST(HasWord, ExactAndCaseSensitive) {
  std::string sample = "MZ\0\0kernel32.dll\0CopyFileA\0"s + std::string(100, ' ');
  EXPECT_TRUE(HasWord(sample, "CopyFileA"));
  EXPECT_FALSE(HasWord(sample, "copyfilea"));
  EXPECT_FALSE(HasWord(sample, "CopyFileW"));
  EXPECT_FALSE(HasWord("CopyFile", "CopyFileA"));
  // No word: no suspect.
  EXPECT_FALSE(HasWord(sample, ""));
}

// The verdict needs 'L' as the first byte, then tests kind A before kind B, so a sample holding
// both reports A. No pattern, or an empty sample, gives kNone.
TEST(ShortcutCheckVerdict, StartsWithLAndKindABeforeB) {
  struct Case {
    const char* what;
    std::string sample;
    ShortcutExploit want;
  };
  const Case cases[] = {
      {"A", Shortcut({kA1, kA2, kA3}, 300), ShortcutExploit::kA},
      {"B", Shortcut({kB1, kB2}, 300), ShortcutExploit::kB},
      // Both present: A's report uses the sample up, so B is never named.
      {"A and B", Shortcut({kA1, kB1, kA3, kB2}, 300), ShortcutExploit::kA},
      {"A, not starting with L", "M" + Shortcut({kA1, kA2, kA3}, 300).substr(1),
       ShortcutExploit::kNone},
      {"nothing", Shortcut({}, 300), ShortcutExploit::kNone},
      {"empty", "", ShortcutExploit::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortcutCheckVerdict(c.sample), c.want) << c.what;
}

// A sample passes when it holds kSearchWord exactly and its first byte passes the gate. The cases
// turn down 0 and 184 but accept 183, 'M' and 't', and an empty sample fails.
TEST(WordCheckFinds, WordAndAFirstByteTheTestTrusts) {
  struct Case {
    std::string sample;
    bool want;
  };
  const Case cases[] = {
      {"MZ..CopyFileA..", true},
      {"text naming CopyFileA", true},
      {"\0MZ CopyFileA"s, false},  // first byte 0
      {"\xB8 CopyFileA", false},    // first byte 184
      {"\xB7 CopyFileA", true},
      {"MZ copyfilea", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(WordCheckFinds(c.sample, kSearchWord), c.want) << c.sample;
}

// ---------------------------------------------------------------- names

TEST(IsRandomName, ShortMostlyUpperCaseOrDigits) {
  // By the cases, a random name has six to eight characters drawn from upper-case letters, digits
  // and '-'. A dot, any lower-case letter, five or nine characters, or the empty text rule it out.
  struct Case {
    const char* text;
    bool random;
  };
  const Case cases[] = {
      {"SUSPECT1", true},  {"1A2B3C4D", true},  {"ABCDEF", true},    {"ABC-DEF1", true},
      {"Suspected", false}, {"AB.CDEFG", false}, {"ABCDE", false},    {"ABCDEFGHI", false},
      {"abcdefgh", false}, {"ABCdefGH", false}, {"", false},         {"123456", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsRandomName(c.text), c.random) << c.text;
}

// With system_only set, only folders such as the Windows, program, Documents and Settings and
// given profile folders count; without it any place counts. The program's own start-up names are
// never watched at either setting, while the real-time program's name is. A given profile root
// matches as a whole folder in any case, with or without a trailing backslash, and the root alone
// is not watched.
TEST(InWatchedLocation, SystemPlacesOrEverywhere) {
  struct Case {
    const char* path;
    bool system_only;
    bool watched;
    const char* profile_root = "";
  };
  const Case cases[] = {
      {"C:\\Games\\setup.exe", true, false},
      {"C:\\Games\\setup.exe", false, true},
      {"D:\\Data\\x.exe", true, false},
      {"C:\\WINDOWS\\Temp\\x.exe", true, true},
      {"c:\\windows\\system32\\x.exe", true, true},
      {"C:\\Program Files\\App\\x.exe", true, true},
      {"C:\\Program Files (x86)", true, true},
      {"C:\\Documents and Settings\\u\\Desktop\\x.exe", true, true},
      {"C:\\Documents and Settings\\u\\Local Settings\\Temp\\x.exe", true, true},
      // The program's own start-up files are never watched.
      {"C:\\Program Files\\KARVO\\KARVO_AV.exe", false, false},
      {"C:\\Program Files\\KARVO\\karvo_start.exe", true, false},
      {"D:\\KARVO_AV.EXE.EXE", false, false},
      {"C:\\Documents and Settings\\u\\Desktop\\KARVO_AV.lnk", false, false},
      {"C:\\Program Files\\KARVO\\KARVO_RTP.EXE", true, true},
      // The profiles' folder the system gives: "Users" on Windows 7, a
      // folder of any name elsewhere; a whole folder, any case.
      {"C:\\users\\Public\\Downloads\\x.exe", true, false},
      {"C:\\users\\Public\\Downloads\\x.exe", true, true, "C:\\Users"},
      {"C:\\USERS\\u\\AppData\\x.exe", true, true, "c:\\users\\"},
      {"C:\\Users2\\x.exe", true, false, "C:\\Users"},
      {"C:\\Users", true, false, "C:\\Users"},
      {"E:\\Profiles\\u\\x.exe", true, true, "E:\\Profiles"},
      {"C:\\Users\\u\\KARVO_AV.exe", true, false, "C:\\Users"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InWatchedLocation(c.path, c.system_only, c.profile_root), c.watched)
        << c.path << " system only " << c.system_only << " profiles " << c.profile_root;
  }
}

// ---------------------------------------------------------------- labels

TEST(HeuristicLabel, EmbeddedNameThenChecksumThenSuspected) {
  // The checksum text of the file's bytes is the fallback label when no embedded name is used.
  const std::string content = "MZ payload";
  TempFile file(content);
  const std::string crc = ChecksumText(Crc32Of(std::span(
      reinterpret_cast<const uint8_t*>(content.data()), content.size())));

  struct Case {
    const char* what;
    std::string text;
    ProtectionLevel level;
    std::string label;
  };
  // Each text holds a prefix and a name between delimiters. The name is used only when the prefix
  // occurs in the file and the delimiter is one the level allows; otherwise the checksum text is
  // the label.
  const Case cases[] = {
      // An empty prefix is always found.
      {"colon", ":Worm.Kspoold:rest", ProtectionLevel::kBasic, "Worm.Kspoold"},
      // "4D5A" must occur in the file as the bytes "MZ".
      {"hex prefix", "4D5A;Trojan;", ProtectionLevel::kTotal, "Trojan"},
      {"hex prefix absent", "4D5B;Trojan;", ProtectionLevel::kTotal, crc},
      // ";" is not on the Basic list.
      {"basic list", "4D5A;Trojan;", ProtectionLevel::kBasic, crc},
      {"no delimiter twice", "MZ!", ProtectionLevel::kTotal, crc},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(HeuristicLabel(file.path(), text, LabelSettings{c.level, nullptr}), c.label)
        << c.what;
    // The text passed in is emptied in each case, whatever label results.
    EXPECT_EQ(text, "") << c.what;
  }
}

// A file that cannot be read gives "Suspected" instead of a checksum.
TEST(HeuristicLabel, UnreadableFileIsSuspected) {
  std::string text = "no names here";
  std::string missing = testing_files::UniqueTempPath(".missing");
  EXPECT_EQ(HeuristicLabel(missing, text, LabelSettings{}), "Suspected");
}

// The startup_check hook receives these seven keys in this order even for an empty chunk, whose
// label is then empty. The root is recorded by its low four bits only.
TEST(HeuristicLabel, ChecksStartupKeysFirstEvenForAnEmptyText) {
  TempFile file("x");
  std::vector<std::string> seen;
  LabelSettings settings;
  settings.startup_check = [&](const StartupKeyRef& key) {
    seen.push_back(std::to_string(key.root & 0xF) + ":" + std::string(key.subkey));
  };
  std::string chunk;
  EXPECT_EQ(HeuristicLabelOfChunk(file.path(), chunk, settings), "");
  const std::vector<std::string> expected = {
      "2:Software\\Microsoft\\Windows\\CurrentVersion\\Run",
      "1:Software\\Microsoft\\Windows\\CurrentVersion\\Run",
      "1:Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
      "2:Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
      "2:Software\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx",
      "2:SYSTEM\\ControlSet001\\Services\\BITS\\Parameters",
      "2:SYSTEM\\ControlSet002\\Services\\BITS\\Parameters",
  };
  EXPECT_EQ(seen, expected);
}

// The sample holds both kinds; after labelling, kind B is no longer found in it.
TEST(HeuristicLabel, UsesUpTheCallersSample) {
  // A report empties the sample, so a later test on it finds nothing.
  TempFile file(Shortcut({kA1, kA2, kA3, kB1, kB2}, 20));
  std::string sample = ReadHeuristicSample(file.path(), ProtectionLevel::kTotal);
  ASSERT_TRUE(HasShortcutExploitA(sample));
  std::string label = HeuristicLabel(file.path(), sample, LabelSettings{});
  EXPECT_FALSE(label.empty());
  EXPECT_FALSE(HasShortcutExploitB(sample));
}

// ---------------------------------------------------------------- reports

TEST(SuspectTextAllowsReport, FirstByteGate) {
  // The first-byte gate, as the cases show: a shortcut starting with 'L' passes. For other files,
  // the empty text and first bytes 0, 2, 3, 0x15, '?' and 0xB8 are refused. lsass.exe accepts 'D'
  // but refuses 'X' and 'e', while svchost.exe refuses 'D', 0xBB and 0xFC but accepts 'X'.
  struct Case {
    const char* path;
    std::string text;
    bool allowed;
  };
  const Case cases[] = {
      {"C:\\a.lnk", "L\0\0\0"s, true},
      {"C:\\a.exe", "MZ", true},
      {"C:\\a.exe", "", false},
      {"C:\\a.exe", "\0MZ"s, false},
      {"C:\\a.exe", "\x02", false},
      {"C:\\a.exe", "\x03", false},
      {"C:\\a.exe", "\x15", false},
      {"C:\\a.exe", "?", false},
      {"C:\\a.exe", "\xB8", false},
      {"C:\\a.exe", "X", true},
      {"C:\\WINDOWS\\system32\\lsass.exe", "X", false},
      {"C:\\WINDOWS\\system32\\lsass.exe", "e", false},
      {"C:\\WINDOWS\\system32\\lsass.exe", "D", true},
      {"C:\\WINDOWS\\system32\\SVCHOST.EXE", "D", false},
      {"C:\\WINDOWS\\system32\\svchost.exe", "\xBB", false},
      {"C:\\WINDOWS\\system32\\svchost.exe", "\xFC", false},
      {"C:\\WINDOWS\\system32\\svchost.exe", "X", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SuspectTextAllowsReport(c.path, c.text), c.allowed)
        << c.path << " first byte " << (c.text.empty() ? -1 : static_cast<uint8_t>(c.text[0]));
  }
}

// A list report is blocked by a row with the same path, in any case, and an empty status. A
// real-time report is blocked only by a same-path row marked "RTP Warning". The always kind is
// blocked by neither row here.
TEST(BlocksSuspectReport, DuplicateRulesPerKind) {
  const char* path = "C:\\Games\\a.lnk";
  struct Case {
    SuspectReportKind kind;
    const char* row_path;
    const char* row_status;
    bool blocks;
  };
  const SuspectReportKind kList = SuspectReportKind::kList, kRtp = SuspectReportKind::kRtp,
                          kAlways = SuspectReportKind::kRtpAlways;
  const Case cases[] = {
      {kList, "C:\\Games\\a.lnk", "", true},
      {kList, "c:\\games\\A.LNK", "", true},
      {kList, "C:\\Games\\a.lnk", "RTP Warning", false},
      {kList, "C:\\Games\\b.lnk", "", false},
      {kRtp, "C:\\Games\\a.lnk", "RTP Warning", true},
      {kRtp, "C:\\Games\\a.lnk", "", false},
      {kAlways, "C:\\Games\\a.lnk", "RTP Warning", false},
      {kAlways, "C:\\Games\\a.lnk", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BlocksSuspectReport(c.kind, path, c.row_path, c.row_status), c.blocks)
        << static_cast<int>(c.kind) << " " << c.row_path << " '" << c.row_status << "'";
  }
}

// The size text divides bytes by 1024, so 17920 gives "17.5 Kb". A random-looking label becomes
// "Suspected file" in green, while a real name shows as it is and is not green. Only the real-time
// kinds set the status "RTP Warning".
TEST(SuspectRow, ColumnsByKindAndLabel) {
  SuspectRowTexts listed = SuspectRow(SuspectReportKind::kList, "E:\\x.lnk", 17920, "1A2B3C4D");
  EXPECT_EQ(listed.row.path, "E:\\x.lnk");
  EXPECT_EQ(listed.row.size_text, "17.5 Kb");
  EXPECT_EQ(listed.row.scanning_type, "exploit File");
  EXPECT_EQ(listed.row.threat_type, "Suspected file");
  EXPECT_EQ(listed.row.file_name, "E:\\x.lnk");
  EXPECT_TRUE(listed.row.green);
  EXPECT_EQ(listed.scan_status, std::nullopt);

  SuspectRowTexts named =
      SuspectRow(SuspectReportKind::kRtpAlways, "E:\\x.lnk", 100, "Worm.Kspoold");
  EXPECT_EQ(named.row.threat_type, "Worm.Kspoold");
  EXPECT_FALSE(named.row.green);
  EXPECT_EQ(named.scan_status, "RTP Warning");
  EXPECT_EQ(SuspectRow(SuspectReportKind::kRtp, "E:\\x", 0, "Suspected").scan_status,
            "RTP Warning");
}

// The headline turns on the label. A random-looking one gives "Suspected File ! " with its
// trailing space, while "Suspected" gives "Virus found!".
TEST(SuspectWarning, HeadlineByLabel) {
  SuspectWarningTexts random = SuspectWarning("C:\\x.exe", "SUSPECT1", "chunk");
  EXPECT_EQ(random.headline, "Suspected File ! ");
  EXPECT_EQ(random.detail, "SUSPECT1");
  EXPECT_EQ(random.threat, "chunk");
  EXPECT_EQ(random.location, "C:\\x.exe");
  EXPECT_EQ(SuspectWarning("C:\\x.exe", "Suspected", "c").headline, "Virus found!");
}

// A program chunk starts with upper-case "MZ" exactly at byte 0; the wider check also accepts
// "PK".
TEST(ChunkStartsAsProgram, MzAloneOrMzAndPk) {
  struct Case {
    std::string chunk;
    bool program, program_or_archive;
  };
  for (const Case& c : std::vector<Case>{{"MZ\x90", true, true},
                                         {"PK\x03\x04", false, true},
                                         {"mz", false, false},
                                         {"M", false, false},
                                         {"", false, false},
                                         {" MZ", false, false}}) {
    EXPECT_EQ(ChunkStartsAsProgram(c.chunk), c.program) << c.chunk;
    EXPECT_EQ(ChunkStartsAsProgramOrArchive(c.chunk), c.program_or_archive) << c.chunk;
  }
}

// Word-check rows are typed "Str File", and 2048 bytes show as "2 Kb". In search reports a
// random-looking label follows "Suspected File ", while real-time reports drop it. Only
// random-looking labels are green, and only the real-time kind sets a status.
TEST(WordCheckRow, LabelDecidesTheThreatTypeAndColourPerKind) {
  struct Case {
    WordCheckReport kind;
    std::string label, threat_type;
    bool green;
    std::optional<std::string> status;
  };
  for (const Case& c : std::vector<Case>{
           {WordCheckReport::kSearch, "1A2B3C4D", "Suspected File 1A2B3C4D", true, std::nullopt},
           {WordCheckReport::kSearch, "Kangen.A", "Kangen.A", false, std::nullopt},
           {WordCheckReport::kRealTime, "1A2B3C4D", "Suspected File", true, "RTP Warning"},
           {WordCheckReport::kRealTime, "Suspected", "Suspected", false, "RTP Warning"}}) {
    const SuspectRowTexts t = WordCheckRow(c.kind, "E:\\x.txt", 2048, c.label);
    EXPECT_EQ(t.row.scanning_type, "Str File");
    EXPECT_EQ(t.row.threat_type, c.threat_type);
    EXPECT_EQ(t.row.green, c.green) << c.label;
    EXPECT_EQ(t.row.size_text, "2 Kb");
    EXPECT_EQ(t.row.path, "E:\\x.txt");
    EXPECT_EQ(t.row.file_name, "E:\\x.txt");
    EXPECT_EQ(t.scan_status, c.status);
  }
  const SuspectWarningTexts warning = WordCheckWarning("E:\\x.txt", "SUSPECT1");
  EXPECT_EQ(warning.headline, "Virus found!");
  EXPECT_EQ(warning.detail, "Str File");
  EXPECT_EQ(warning.threat, "SUSPECT1");
  EXPECT_EQ(warning.location, "E:\\x.txt");
}

}  // namespace
}  // namespace karvo
