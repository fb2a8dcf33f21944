// Sampled checksum signatures: sample keys, the compiled tables and the
// detection decisions (samples, icon family, icon-count rule).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/file_bytes.h"
#include "detect/checksum_detect.h"
#include "detect/checksum_tables.h"
#include "detect/icon_checksum.h"
#include "detect/pe_icon.h"
#include "detect/sample_key.h"
#include "tests/portable/pe_fixture.h"
#include "tests/portable/scratch_files.h"

namespace karvo {
namespace {

using fixture::Bytes;


// Sets `count` bytes from `offset` so that their squares add up to `target`.
bool FillSquareSum(Bytes& bytes, size_t offset, size_t count, uint64_t target) {
  // Greedy fill: each byte takes the largest value up to 255 whose square still fits in what is
  // left of the target. With two bytes and target 19013 the first gets 137 (18769), the second 15
  // (225) and 19 is left over, so the call fails; 200 bytes of up to 65025 each leave ample room
  // for the six-digit keys used here.
  for (size_t i = 0; i < count; ++i) {
    // Starting at zero means that once the target is used up, every remaining byte is set to 0 and
    // adds nothing.
    uint64_t v = 0;
    while (v < 255 && (v + 1) * (v + 1) <= target) ++v;
    bytes[offset + i] = static_cast<uint8_t>(v);
    target -= v * v;
  }
  // Succeeds only when the squares add up to the target exactly; bytes outside the range are left
  // as they were.
  return target == 0;
}

// Reads a key as base 16, the form the checksum texts use; std::stoull throws on an empty or
// non-hex key.
uint64_t Hex(const std::string& key) { return std::stoull(key, nullptr, 16); }

// An "MZ" file of 5000 bytes whose three samples have the given keys.
Bytes FileWithSamples(const std::string& a, const std::string& b, const std::string& c) {
  // The zero fill keeps every byte outside the three windows from adding to any sample, and "MZ"
  // at offsets 0 and 1 lies outside them too.
  Bytes bytes(5000, 0);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  // Offsets 3999, 4249 and 4499 are the zero-based starts of positions 4000, 4250 and 4500, which
  // the tests read with last index 199, i.e. 200 bytes each; the three windows do not overlap.
  EXPECT_TRUE(FillSquareSum(bytes, 3999, 200, Hex(a)));
  EXPECT_TRUE(FillSquareSum(bytes, 4249, 200, Hex(b)));
  EXPECT_TRUE(FillSquareSum(bytes, 4499, 200, Hex(c)));
  return bytes;
}

// Copies the characters as bytes with no terminating zero.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// ---------------------------------------------------------------- samples

struct SampleCase {
  const char* what;
  Bytes content;
  // Passed to SampleSquareSum together with position; the cases show that last index 1 covers two
  // bytes, so it is the count minus one.
  int64_t last_index;
  int64_t position;
  // Expected key: upper-case hex of the sum, "0" when no byte is read, "" when the arguments or
  // the sum are refused.
  const char* key;
};

TEST(SampleSquareSum, Cases) {
  // The hex forms are 19013 = 0x4A45 and 98^2 = 9604 = 0x2584, the second byte alone.
  const Bytes ab = Text("ab");  // 97^2 + 98^2 = 19013
  // 33025 bytes of 0xFF sum to 2147450625 = 0x7FFF7F01; one more byte adds 65025 and passes
  // 2147483647, so the key becomes empty.
  const std::vector<SampleCase> cases = {
      {"from the start", ab, 1, 0, "4A45"},
      {"position 1 is the first byte", ab, 1, 1, "4A45"},
      {"position 2 is the second byte", ab, 0, 2, "2584"},
      {"partly beyond the end", ab, 10, 2, "2584"},
      {"wholly beyond the end", ab, 199, 4000, "0"},
      {"empty file", {}, 0, 0, "0"},
      {"largest sum that fits", Bytes(33025, 0xFF), 33024, 0, "7FFF7F01"},
      {"sum beyond the signed 32-bit range", Bytes(33026, 0xFF), 33025, 0, ""},
      {"negative last index", ab, -1, 0, ""},
      {"negative position", ab, 0, -1, ""},
  };
  for (const SampleCase& c : cases) {
    TempFile file(c.content);
    EXPECT_EQ(SampleSquareSum(file.path, c.last_index, c.position), c.key) << c.what;
  }
  // A missing file gives "" rather than "0", which separates it from a file too short to sample.
  EXPECT_EQ(SampleSquareSum(TempPath("missing"), 199, 4000), "");
}

TEST(SampleSquareSum, PositionCountsFromOneAndKeyIsHex) {
  Bytes bytes(5000, 0);
  // Offset 3998 is position 3999; it lies just before the window, so it shows that position 4000
  // does not start at offset 3998.
  bytes[3998] = 3;
  bytes[3999] = 0x10;  // position 4000
  bytes[4000] = 0x20;
  ASSERT_TRUE(FillSquareSum(bytes, 4249, 200, 1010591));
  TempFile file(bytes);
  // One byte 0x10 at position 4000 gives 256 = 0x100; position 4001 reads 0x20, giving 1024 =
  // 0x400.
  EXPECT_EQ(SampleSquareSum(file.path, 0, 4000), "100");
  EXPECT_EQ(SampleSquareSum(file.path, 0, 4001), "400");
  // The 200 bytes from position 4250 were filled to 1010591, which is 0xF6B9F.
  EXPECT_EQ(SampleSquareSum(file.path, 199, 4250), "F6B9F");
}

TEST(HasMzHeader, Cases) {
  // The check is case-sensitive and order-sensitive and needs both bytes.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"MZ", true}, {"MZ\x90", true}, {"mz..", false}, {"ZM..", false}, {"M", false}, {"", false}};
  for (const auto& [content, expected] : cases) {
    TempFile file(Text(content));
    EXPECT_EQ(HasMzHeader(file.path), expected) << '"' << content << '"';
  }
  EXPECT_FALSE(HasMzHeader(TempPath("missing")));
}

// ----------------------------------------------------------------- tables

struct KeyedRow {
  // Zero-based index into virus_names; the sample lists hold the same row at index + 1.
  size_t index;
  const char* name;
  const char* a;
  const char* b;
  const char* c;
};

// Cyrax.A and Cyrax.B have five-digit third keys; leading zeros are not written.
const std::vector<KeyedRow> kKeyedRows = {
    {0, "Aduhai", "3C1B1F", "35512F", "3933DA"},   {1, "Aksika.A", "256AA5", "4D73A0", "3EDCB3"},
    {28, "Brontok.A", "1417ED", "26EB51", "18E7FF"}, {56, "Cyrax.A", "16AD83", "2895D1", "D947C"},
    {57, "Cyrax.B", "178C9A", "28CB16", "ABD12"},   {138, "Yosa", "2ABF99", "35A421", "37BDC7"},
};

class CompiledTables : public ::testing::Test {
 protected:
  // The tables are loaded once for the whole suite; t then refers to the loaded tables.
  static void SetUpTestSuite() { LoadChecksumTables(); }
  const ChecksumTables& t = LoadedChecksumTables();
};

// What the program relies on in the compiled name and icon lists (their
// rows are the data files' under detect/data): each row a name, none twice
// and none holding the texts' separator; each icon's family is the family
// of some named row, and its key, in the checksum text form (upper-case
// hexadecimal without leading zeros), finds its own row.
TEST_F(CompiledTables, NamesAndIconsHoldTheirInvariants) {
  ASSERT_FALSE(t.virus_names.empty());
  std::set<std::string> names;
  for (const std::string& name : t.virus_names) {
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(name.find('|'), std::string::npos) << name;
    EXPECT_TRUE(names.insert(name).second) << name << " twice";
  }
  ASSERT_FALSE(t.icon_checksums.empty());
  ASSERT_EQ(t.icon_families.size(), t.icon_checksums.size());
  std::set<std::string> keys;
  for (size_t k = 0; k < t.icon_checksums.size(); ++k) {
    const std::string& family = t.icon_families[k];
    const std::string& key = t.icon_checksums[k];
    EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const std::string& name) {
      // A family names a row either exactly or as the part before a dot, so "Cyrax" matches
      // "Cyrax.A".
      return name == family || name.rfind(family + ".", 0) == 0;
    })) << family << " names no row";
    // Rejecting a leading '0' also rejects the key "0".
    EXPECT_FALSE(key.empty() || key[0] == '0') << key;
    EXPECT_TRUE(std::all_of(key.begin(), key.end(), [](char c) {
      return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F');
    })) << key;
    EXPECT_TRUE(keys.insert(key).second) << key << " twice";
    // The lookup must return the icon's own zero-based position.
    EXPECT_EQ(FindIconChecksum(t, key), std::optional<size_t>(k)) << key;
  }
}

TEST_F(CompiledTables, SixRowsCarryKeysAndTheOthersNone) {
  ASSERT_EQ(t.virus_names.size(), 139u);
  for (const auto* list : {&t.sample_list_a, &t.sample_list_b, &t.sample_list_c}) {
    // The two extra entries are the empty fields before the first '|' and after the last one in
    // the sample texts, which is why name k is at list index k + 1.
    ASSERT_EQ(list->size(), 141u);
    EXPECT_EQ(list->front(), "");
    EXPECT_EQ(list->back(), "");
  }
  ASSERT_EQ(t.sample_signatures.size(), 141u);
  EXPECT_EQ(t.sample_signatures[139], "");
  EXPECT_EQ(t.sample_signatures[140], "");
  for (size_t k = 0; k < 139; ++k) {
    const KeyedRow* keyed = nullptr;
    for (const KeyedRow& row : kKeyedRows) {
      if (row.index == k) keyed = &row;
    }
    if (keyed != nullptr) {
      EXPECT_EQ(t.virus_names[k], keyed->name);
      EXPECT_EQ(t.sample_list_a[k + 1], keyed->a);
      EXPECT_EQ(t.sample_list_b[k + 1], keyed->b);
      EXPECT_EQ(t.sample_list_c[k + 1], keyed->c);
      // A row's signature is its three keys joined with nothing between them, e.g. 16AD83 + 2895D1
      // + D947C for Cyrax.A.
      EXPECT_EQ(t.sample_signatures[k], std::string(keyed->a) + keyed->b + keyed->c);
    } else {
      EXPECT_EQ(t.sample_signatures[k], "") << t.virus_names[k];
    }
  }
  EXPECT_EQ(t.sample_signatures[56], "16AD832895D1D947C");
  EXPECT_EQ(t.sample_text_a.front(), '|');
  EXPECT_EQ(t.sample_text_a.back(), '|');
}

TEST_F(CompiledTables, EmptyAndZeroKeysNeverMatch) {
  EXPECT_EQ(FindSampleSignature(t, "", "", ""), std::nullopt);
  EXPECT_EQ(FindSampleSignature(t, "0", "0", "0"), std::nullopt);
  EXPECT_EQ(FindIconChecksum(t, ""), std::nullopt);
  EXPECT_EQ(FindIconChecksum(t, "0"), std::nullopt);

  // Even tables that hold such keys (the generator refuses them) do not
  // match them.
  ChecksumTables odd;
  // The six texts are, in order, the three sample lists, the names, the icon keys and the icon
  // families.
  ASSERT_TRUE(BuildChecksumTables({"|0||", "|0||", "|0||", "Zero|Empty", "0|", "Z|E"}, odd));
  EXPECT_EQ(FindSampleSignature(odd, "0", "0", "0"), std::nullopt);
  EXPECT_EQ(FindSampleSignature(odd, "", "", ""), std::nullopt);
  EXPECT_EQ(FindIconChecksum(odd, "0"), std::nullopt);
  EXPECT_EQ(FindIconChecksum(odd, ""), std::nullopt);
}

TEST(ChecksumTables, JoinedKeysSplitDifferentlyDoNotMatch) {
  // Row X joins to 123456789ABCDEF; keys 123456 / 789A / BCDEF join to the
  // same text and pass every substring test (thanks to row Y).
  ChecksumTables t;
  ASSERT_TRUE(BuildChecksumTables(
      {"|12345|123456|", "|6789A|11111|", "|BCDEF|11111|", "X|Y", "1", "F"}, t));
  EXPECT_EQ(t.sample_signatures[0], "123456789ABCDEF");
  // Only when each key matches the same row's key in its own list; 123456 belongs to Y and 789A to
  // no row.
  EXPECT_EQ(FindSampleSignature(t, "12345", "6789A", "BCDEF"), 0u);
  EXPECT_EQ(FindSampleSignature(t, "123456", "789A", "BCDEF"), std::nullopt);
}

TEST(ChecksumTables, InconsistentTextsLeaveTablesAsTheyWere) {
  ChecksumTables t;
  ASSERT_TRUE(BuildChecksumTables(CompiledChecksumTexts(), t));
  const std::vector<ChecksumTableTexts> bad = {
      {"1|2|", "|1|2|", "|1|2|", "A|B", "1", "F"},     // no leading separator
      {"|1|2", "|1|2|", "|1|2|", "A|B", "1", "F"},     // no trailing separator
      {"|1|", "|1|2|", "|1|2|", "A|B", "1", "F"},      // fewer keys than names
      {"|1|2|", "|1|2|", "|1|2|", "A|B|C", "1", "F"},  // more names than keys
      {"|1|2|", "|1|2|", "|1|2|", "A|B", "1|2", "F"},  // a key without family
  };
  for (const ChecksumTableTexts& texts : bad) {
    // A failed build must leave the 139 compiled rows in t, so the tables are replaced all at once
    // or not at all.
    EXPECT_FALSE(BuildChecksumTables(texts, t)) << texts.sample_a << " " << texts.virus_names;
    EXPECT_EQ(t.virus_names.size(), 139u);
  }
}

// -------------------------------------------------------------- detection

class ChecksumDetect : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LoadChecksumTables(); }

  // Detection with the icon reading replaced; counts the icon tests made.
  std::string Detect(const std::string& path, const ChecksumTables& tables,
                     const std::string& icon_key, int icons = 1) {
    ChecksumDetectOptions options;
    options.work_folder = ::testing::TempDir();
    // Captures the key by value so that each call returns it, and counts the calls, letting a test
    // see whether the icon was consulted.
    options.icon_checksum = [this, icon_key](const std::string&) {
      ++icon_tests;
      return icon_key;
    };
    // The icon count is fixed in the same way for the icon-count rule.
    options.count_icons = [icons](const std::string&) { return icons; };
    return DetectByChecksum(tables, path, options);
  }
  std::string Detect(const std::string& path, const std::string& icon_key, int icons = 1) {
    return Detect(path, LoadedChecksumTables(), icon_key, icons);
  }

  int icon_tests = 0;
  const std::string brontok_icon = "1EF89C2";  // IconFamilies[5]
};

TEST_F(ChecksumDetect, EachKeyedRowIsFoundByItsSamples) {
  for (const KeyedRow& row : kKeyedRows) {
    TempFile file(FileWithSamples(row.a, row.b, row.c));
    EXPECT_EQ(SampleSquareSum(file.path, 199, 4000), row.a);
    EXPECT_EQ(SampleSquareSum(file.path, 199, 4250), row.b);
    EXPECT_EQ(SampleSquareSum(file.path, 199, 4500), row.c);
    // Uses the real icon reading through the two-argument form; the three samples alone name the
    // row.
    EXPECT_EQ(DetectByChecksum(file.path, ::testing::TempDir()), row.name);
  }
}

TEST_F(ChecksumDetect, OneSampleOffIsNoMatch) {
  // Only the last digit of Cyrax.A's third key differs.
  TempFile file(FileWithSamples("16AD83", "2895D1", "D947D"));
  EXPECT_EQ(DetectByChecksum(file.path, ::testing::TempDir()), "");
}

TEST_F(ChecksumDetect, SampleMatchWinsOverTheIcon) {
  TempFile file(FileWithSamples("16AD83", "2895D1", "D947C"));
  EXPECT_EQ(Detect(file.path, brontok_icon), "Cyrax.A");
  // The samples decide before any icon is read.
  EXPECT_EQ(icon_tests, 0);
}

TEST_F(ChecksumDetect, FileWithoutMzIsCleanWithoutIconTest) {
  Bytes bytes = FileWithSamples("16AD83", "2895D1", "D947C");
  // Swapping the header bytes keeps the sample keys but fails the header test, which comes before
  // both the sample and the icon checks.
  bytes[0] = 'Z';
  bytes[1] = 'M';
  TempFile file(bytes, "readme.exe");
  EXPECT_EQ(Detect(file.path, brontok_icon), "");
  TempFile text(Text("just text, named like a program"), "notes.exe");
  EXPECT_EQ(Detect(text.path, brontok_icon), "");
  EXPECT_EQ(icon_tests, 0);
}

TEST_F(ChecksumDetect, ShortFileIsJudgedByItsIcon) {
  TempFile file(Text("MZ short"));
  // Eight bytes end before position 4000, so every key is "0", which never matches, and the icon
  // alone decides.
  EXPECT_EQ(SampleSquareSum(file.path, 199, 4000), "0");
  EXPECT_EQ(Detect(file.path, brontok_icon), "Brontok.Variant");
  EXPECT_EQ(icon_tests, 1);
  EXPECT_EQ(Detect(file.path, ""), "");
}

TEST_F(ChecksumDetect, ExecutableWithoutIconOrSampleMatchIsClean) {
  // Each window sums to 200 * 0x41^2 = 845000, which no keyed row carries.
  Bytes bytes(5000, 0x41);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  TempFile file(bytes);
  EXPECT_EQ(DetectByChecksum(file.path, ::testing::TempDir()), "");
}

TEST_F(ChecksumDetect, IconCountRule) {
  struct Case {
    const char* key;
    int icons;
    const char* result;
  };
  const std::vector<Case> cases = {
      {"1EF89C2", 1, "Brontok.Variant"},  // one icon: any family
      {"1EF89C2", 0, "Brontok.Variant"},
      {"1EF89C2", 3, ""},                 // several icons: only Apel and Cyrax
      {"208EA72", 2, ""},                 // Brontok's second icon
      {"22A064D", 3, "Cyrax.Variant"},
      {"19B64EE", 2, "Cyrax.Variant"},
      {"133BE0B", 3, "Apel.Variant"},
      {"1234567", 1, ""},                 // no family
      {"20938B", 1, ""},                  // part of Aksika's key
      {"", 1, ""},                        // no icon
  };
  // A two-byte "MZ" file makes every sample key "0", so each case turns only on the icon key and
  // count.
  TempFile file(Text("MZ"));
  for (const Case& c : cases) {
    EXPECT_EQ(Detect(file.path, c.key, c.icons), c.result) << c.key << " x" << c.icons;
  }
}

TEST_F(ChecksumDetect, TablesNotLoadedFindNothing) {
  TempFile file(FileWithSamples("16AD83", "2895D1", "D947C"));
  // Empty tables give no match, even for samples and an icon key that the compiled tables know.
  EXPECT_EQ(Detect(file.path, ChecksumTables{}, "22A064D"), "");
}

// The whole icon path with the compiled tables: a PE with three icons whose
// first one is drawn so that its picture's key is Cyrax's 22A064D.
TEST_F(ChecksumDetect, CraftedCyraxIconIsAVariantDespiteThreeIcons) {
  using namespace fixture;
  auto pe_with_first_icon = [](const Bytes& image) {
    return BuildIconPe({GroupIcon{1, {IconEntry{1, image}}},
                        GroupIcon{2, {IconEntry{2, SolidIcon(0x00FF00)}}},
                        GroupIcon{3, {IconEntry{3, SolidIcon(0x0000FF)}}}})
        .bytes;
  };
  // The key of a black icon; every colour byte adds its square to it.
  Dib black;
  const std::string work = ::testing::TempDir();
  TempFile black_file(pe_with_first_icon(black.Encode()), "black.exe");
  // The black icon's key gives a base, and the colour bytes must supply the rest of the target.
  const uint64_t base = Hex(IconChecksum(black_file.path, work));
  const uint64_t target = 0x22A064D;
  ASSERT_LT(base, target);

  // 16x16 pixels with three colour bytes each; FillSquareSum spreads target - base over them.
  Bytes channels(16 * 16 * 3, 0);
  ASSERT_TRUE(FillSquareSum(channels, 0, channels.size(), target - base));
  Dib crafted;
  crafted.pixel = [&channels](int x, int y) {
    const size_t at = (static_cast<size_t>(y) * 16 + static_cast<size_t>(x)) * 3;
    // Packs the three channel bytes of a pixel into one 0xRRGGBB value.
    return static_cast<uint32_t>(channels[at] << 16 | channels[at + 1] << 8 | channels[at + 2]);
  };
  TempFile file(pe_with_first_icon(crafted.Encode()), "cyrax_like.exe");
  EXPECT_EQ(IconChecksum(file.path, work), "22A064D");
  EXPECT_EQ(CountIcons(file.path), 3);
  // Cyrax is one of the families still allowed with three icons.
  EXPECT_EQ(DetectByChecksum(file.path, work), "Cyrax.Variant");
  // The picture extracted to work out the key is deleted after detection.
  EXPECT_FALSE(FileExists(IconPicturePath(file.path, work)));
}

TEST_F(ChecksumDetect, PictureFileIsRemovedWhenNothingIsFound) {
  const std::string work = ::testing::TempDir();
  TempFile file(fixture::SingleIconPe(fixture::SolidIcon(0x123456)).bytes, "plain.exe");
  EXPECT_NE(IconChecksum(file.path, work), "");
  EXPECT_EQ(DetectByChecksum(file.path, work), "");
  // A real icon whose key has no family gives no result, and its picture is deleted as well.
  EXPECT_FALSE(FileExists(IconPicturePath(file.path, work)));
}

TEST_F(ChecksumDetect, RealIconOfAShortFileDecides) {
  const std::string work = ::testing::TempDir();
  TempFile file(fixture::SingleIconPe(fixture::SolidIcon(0x3366CC)).bytes, "short.exe");
  ASSERT_LT(FileLength(file.path).value_or(0), 4000u);
  const std::string key = IconChecksum(file.path, work);
  ASSERT_NE(key, "");
  const ChecksumTableTexts& compiled = CompiledChecksumTexts();
  ChecksumTables tables;
  // Compiled samples, but an icon list of two keys whose second is this file's own key, mapped to
  // Brontok, so a match can come only from that icon.
  ASSERT_TRUE(BuildChecksumTables({compiled.sample_a, compiled.sample_b, compiled.sample_c,
                                   compiled.virus_names, "1F1C9B9|" + key, "Aduhai|Brontok"},
                                  tables));
  ChecksumDetectOptions options;
  options.work_folder = work;
  EXPECT_EQ(DetectByChecksum(tables, file.path, options), "Brontok.Variant");
}

}  // namespace
}  // namespace karvo
