#include "detect/crc_list.h"

#include <gtest/gtest.h>

#include <utime.h>

#include <random>
#include <string>
#include <vector>

#include "core/checksum_text.h"
#include "detect/crc32.h"
#include "detect/crc_list_label.h"
#include "scratch_files.h"

namespace karvo {
namespace {

std::vector<std::string> Fields(std::string_view text) {
  std::vector<std::string> fields;
  ListFieldReader reader(text);
  std::string field;
  while (reader.Next(field)) fields.push_back(field);
  return fields;
}

TEST(ListFieldReader, CommaQuoteAndLineRules) {
  struct Case {
    std::string_view text;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"A:1,B:2\r\nC:3\nD:4\rE:5", {"A:1", "B:2", "C:3", "D:4", "E:5"}},
      {"  A:1 \t, B:x y ", {"A:1", "B:x y"}},             // blanks trimmed at both ends
      {"\"A:x, y\",B:2", {"A:x, y", "B:2"}},              // quoted comma kept
      {"\"A:1\" junk,B:2", {"A:1", "B:2"}},               // text after the quote dropped
      {"\" A:1 \"", {" A:1 "}},                           // quoted blanks kept
      {"\"A:1\nB:2", {"A:1", "B:2"}},                     // unclosed quote ends at the line
      {"A:b:c", {"A:b:c"}},
      {"A\r\n\r\nB", {"A", "", "B"}},
      {"A:1,\nB", {"A:1", "", "B"}},
      {"A:1\r\n", {"A:1"}},
      {"", {}},
      {"   ", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Fields(c.text), c.fields) << "text \"" << c.text << "\"";
  }
}

TEST(CrcList, LookupRules) {
  const CrcList list = CrcList::Parse(
      "1A2B3C:Worm.A,001A2B3D:Padded,CBF43926:Name:with:colons\r\n"
      "1A2B3C:Second.Worm.A,ABC:,NOCOLON,\"DEF:Quoted, name\"\r\n"
      "Selesai:Selesai,777:AfterEnd\r\n");
  struct Case {
    std::string_view key;
    std::string_view name;
  };
  const Case cases[] = {
      {"1A2B3C", "Worm.A"},               // the first field of a key wins
      {"1A2B3D", ""},                     // leading zeros in the list never match
      {"001A2B3D", "Padded"},
      {"CBF43926", "Name:with:colons"},  // split at the first colon only
      {"cbf43926", ""},                  // keys compare exactly
      {"ABC", ""},                       // listed with an empty name
      {"NOCOLON", ""},
      {"DEF", "Quoted, name"},
      {"777", ""},                        // nothing after the end field is read
      {"Selesai", "Selesai"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(list.Lookup(c.key), c.name) << c.key;
  EXPECT_TRUE(list.has_end_marker());
  EXPECT_FALSE(CrcList::Parse("1:a,2:b").has_end_marker());
  EXPECT_EQ(CrcList::Parse("1:a,2:b").Lookup("2"), "b") << "no end field: read to the end";
}

// Reading the list afresh for every lookup, field by field, as the check did.
std::string ReferenceLookup(std::string_view text, std::string_view key) {
  ListFieldReader reader(text);
  std::string field;
  while (reader.Next(field)) {
    size_t colon = field.find(':');
    std::string k = field.substr(0, colon);
    if (k == key) return colon == std::string::npos ? "" : field.substr(colon + 1);
    if (field == "Selesai:Selesai") break;
  }
  return "";
}

TEST(CrcList, ParsedListAnswersLikeReadingItEachTime) {
  std::mt19937 rng(5);
  const std::string_view kPieces[] = {"A", "B", "1", ":", ":", ",", ",", "\r\n", "\n",
                                      "\"", " ", "Selesai:Selesai", "x.y"};
  for (int trial = 0; trial < 2000; ++trial) {
    std::string text;
    size_t pieces = rng() % 40;
    for (size_t i = 0; i < pieces; ++i) text += kPieces[rng() % std::size(kPieces)];
    CrcList list = CrcList::Parse(text);
    // Every field's key, its prefixes and a few others.
    std::vector<std::string> keys = {"", "A", "B", "1", "AB", "A1", "Selesai", "x.y"};
    for (const std::string& f : Fields(text)) {
      keys.push_back(f.substr(0, f.find(':')));
      keys.push_back(f);
    }
    for (const std::string& key : keys) {
      ASSERT_EQ(list.Lookup(key), ReferenceLookup(text, key))
          << "text \"" << text << "\" key \"" << key << "\"";
    }
  }
}

TEST(CrcList, OversizedListKeepsWholeLinesOnly) {
  // The cut falls inside the last field: its shortened key must not match.
  std::string text = "AAAA:First\r\n";
  text.append(kCrcListMaxBytes - text.size() - 6, ' ');
  text += "\r\n";
  text += "CBF43926:Cut";  // the cap cuts this after "CBF4"
  ASSERT_GT(text.size(), kCrcListMaxBytes);
  CrcList list = CrcList::Parse(text);
  EXPECT_EQ(list.Lookup("AAAA"), "First");
  EXPECT_EQ(list.Lookup("CBF4"), "");
  EXPECT_EQ(list.Lookup("CBF43926"), "");
}

// A content whose CRC-32 has a leading zero digit, so that its key is
// shorter than eight digits.
std::string ContentWithShortKey() {
  for (int i = 0;; ++i) {
    std::string s = "file " + std::to_string(i);
    if (Crc32Of({reinterpret_cast<const uint8_t*>(s.data()), s.size()}) < 0x10000000u) return s;
  }
}

using CrcListFiles = ScratchFiles;

TEST_F(CrcListFiles, KeyIsTheChecksumWithoutLeadingZeros) {
  EXPECT_EQ(CrcListKey(Write("check", "123456789")), "CBF43926");
  EXPECT_EQ(CrcListKey(Write("empty", "")), "0");
  EXPECT_EQ(CrcListKey(PathFor("missing")), "0");

  const std::string content = ContentWithShortKey();
  const std::string file = Write("short", content);
  const std::string key = CrcListKey(file);
  ASSERT_LT(key.size(), 8u);
  EXPECT_EQ(key, CrcListKeyOfBytes({reinterpret_cast<const uint8_t*>(content.data()),
                                    content.size()}));
  const std::string padded = std::string(8 - key.size(), '0') + key;
  const std::string list = Write("KARVO.dll", padded + ":Padded,Selesai:Selesai\r\n");
  CrcListCache cache;
  EXPECT_EQ(cache.Lookup(list, key), "");
  const std::string list2 = Write("KARVO2.dll", key + ":Plain,Selesai:Selesai\r\n");
  EXPECT_EQ(cache.Lookup(list2, key), "Plain");
}

TEST_F(CrcListFiles, CacheRereadsAnEditedList) {
  const std::string list = Write("KARVO.dll", "AAAA:One,Selesai:Selesai\r\n");
  CrcListCache cache;
  EXPECT_EQ(cache.Lookup(list, "AAAA"), "One");
  EXPECT_EQ(cache.Lookup(list, "BBBB"), "");
  EXPECT_EQ(cache.Lookup(list, "AAAA"), "One");
  EXPECT_EQ(cache.loads(), 1u) << "an unchanged list is read once";

  // A longer list.
  Write("KARVO.dll", "AAAA:One,BBBB:Two,Selesai:Selesai\r\n");
  EXPECT_EQ(cache.Lookup(list, "BBBB"), "Two");
  EXPECT_EQ(cache.loads(), 2u);

  // Same size, other content, other modification time.
  Write("KARVO.dll", "AAAA:One,BBBB:Six,Selesai:Selesai\r\n");
  utimbuf times{1000000000, 1000000000};
  ASSERT_EQ(utime(list.c_str(), &times), 0);
  EXPECT_EQ(cache.Lookup(list, "BBBB"), "Six");
  EXPECT_EQ(cache.loads(), 3u);

  // Gone: nothing is found, and a new list is read when it comes back.
  std::remove(list.c_str());
  EXPECT_EQ(cache.Lookup(list, "AAAA"), "");
  Write("KARVO.dll", "AAAA:Back,Selesai:Selesai\r\n");
  EXPECT_EQ(cache.Lookup(list, "AAAA"), "Back");

  // Another list file.
  const std::string other = Write("other.dll", "AAAA:Other\r\n");
  EXPECT_EQ(cache.Lookup(other, "AAAA"), "Other");
  EXPECT_EQ(LookupCrcList(other, "AAAA"), "Other");
}

TEST(CrcListRow, SuspectOrNamedVirus) {
  FileThreatRow suspect = CrcListRow("C:\\x\\a.exe", 2048, "Worm.A", true);
  EXPECT_EQ(suspect.threat_type, "Suspected File");
  EXPECT_TRUE(suspect.green);
  EXPECT_EQ(suspect.size_text, "2 Kb");
  EXPECT_EQ(suspect.scanning_type, "Variant");
  EXPECT_EQ(suspect.file_name, "C:\\x\\a.exe");

  FileThreatRow named = CrcListRow("C:\\x\\b.exe", 100, "Worm.A", false);
  EXPECT_EQ(named.threat_type, "Detected Virus Worm.A");
  EXPECT_FALSE(named.green);
}

TEST(CrcListLabel, FallsBackToChecksumThenSuspected) {
  EXPECT_EQ(CrcListLabel(true, "Name", "1A2B3C4D"), "");
  EXPECT_EQ(CrcListLabel(false, "w32.Name", "1A2B3C4D"), "w32.Name");
  EXPECT_EQ(CrcListLabel(false, "", "1A2B3C4D"), "1A2B3C4D");
  EXPECT_EQ(CrcListLabel(false, "", ""), "Suspected");
}

// The label of a file: the embedded name of the last pass, else the
// file's checksum, after the start-up check of every key.
TEST(CrcListLabelOfFile, LastPassNameElseChecksum) {
  const std::string named = ";w32.Name;" + std::string(4000, '\x01');
  TempFile file(Bytes(named.begin(), named.end()), "named.bin");
  const std::string crc = ChecksumText(Crc32Of(
      std::span(reinterpret_cast<const uint8_t*>(named.data()), named.size())));
  // The third pass starts in the middle, away from the name.
  const UniformSource middle = [] { return 0.5; };
  struct Case {
    ProtectionLevel level;
    std::string label;
  };
  const Case cases[] = {
      {ProtectionLevel::kTotal, "w32.Name"},  // one pass: the first 2000 bytes
      {ProtectionLevel::kBasic, crc},         // ";" is not on the Basic list
      {ProtectionLevel::kExpert, crc},        // the last of three passes finds nothing
  };
  for (const Case& c : cases) {
    int checked = 0;
    LabelSettings settings;
    settings.level = c.level;
    settings.startup_check = [&](const StartupKeyRef&) { ++checked; };
    EXPECT_EQ(CrcListLabelOfFile(file.path, settings, middle), c.label)
        << static_cast<int>(c.level);
    EXPECT_EQ(checked, 7);
  }
}

TEST(CrcListLabelOfFile, UnreadableFileHasNoLabelButChecksTheKeys) {
  int checked = 0;
  LabelSettings settings;
  settings.startup_check = [&](const StartupKeyRef&) { ++checked; };
  EXPECT_EQ(CrcListLabelOfFile(TempPath("missing.bin"), settings, MakeUniformSource(1)), "");
  EXPECT_EQ(checked, 7);
}

}  // namespace
}  // namespace karvo
