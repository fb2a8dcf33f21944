#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "detect/delimiter_lists.h"
#include "detect/embedded_pattern.h"
#include "heuristic_fixtures.h"

namespace karvo {
namespace {

using namespace std::string_literals;

std::vector<uint8_t> BytesOf(std::string_view text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// ---------------------------------------------------------------- lists

TEST(DelimiterLists, FixedSlots) {
  DelimiterList basic = BasicDelimiterList("not a number");
  EXPECT_EQ(basic, (DelimiterList{":", "X", "", "^", "6", "R", "4"}));

  DelimiterList full = FullDelimiterList("not a number");
  ASSERT_EQ(full.size(), kFullListSlots);
  struct Slot {
    size_t index;
    std::string text;
  };
  const Slot slots[] = {
      {0, ";"},  {1, ""},    {2, "^"},  {3, "~"},  {5, "@"},   {20, "\\"}, {21, "`"},
      {22, ":"}, {24, "?"},  {28, "?"}, {30, "/"}, {31, "0"},  {40, "9"},  {41, "a"},
      {66, "z"}, {67, "A"},  {92, "Z"}, {93, ""},  {98, ""},   {99, "\x80"}, {226, "\xFF"},
      {227, ""}, {354, ""},
  };
  for (const Slot& s : slots) EXPECT_EQ(full[s.index], s.text) << "slot " << s.index;
  for (size_t i = 227; i < kFullListSlots; ++i) EXPECT_EQ(full[i], "") << "slot " << i;
}

TEST(DelimiterLists, ConversionSlotsOfNumericTexts) {
  struct Case {
    std::string text;
    // hexadecimal, byte, truth, whole number, octal, decimal
    std::vector<std::string> forms;
  };
  const Case cases[] = {
      {"300", {"12C", "", "True", "300", "454", "300"}},
      {" 2.5 \t", {"2", "2", "True", "2", "2", "2.5"}},  // halves to even
      {"3.5", {"4", "4", "True", "4", "4", "3.5"}},
      {"-1", {"FFFFFFFF", "", "True", "-1", "37777777777", "-1"}},
      {"+0", {"0", "0", "False", "0", "0", "0"}},
      {"1e3", {"3E8", "", "True", "1000", "1750", "1000"}},
      {"1D2", {"64", "100", "True", "100", "144", "100"}},
      {".5", {"0", "0", "True", "0", "0", "0.5"}},
      {"3000000000", {"", "", "True", "", "", "3000000000"}},
      {"1e30", {"", "", "True", "", "", ""}},
      {"true", {"", "", "True", "", "", ""}},
      {"FALSE ", {"", "", "False", "", "", ""}},
      {"12abc", {"", "", "", "", "", ""}},
      {"1e", {"", "", "", "", "", ""}},
      {"-", {"", "", "", "", "", ""}},
      {"inf", {"", "", "", "", "", ""}},
      {"", {"", "", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    DelimiterList full = FullDelimiterList(c.text);
    std::vector<std::string> forms(full.begin() + 93, full.begin() + 99);
    const std::vector<std::string>& expected = c.forms;
    EXPECT_EQ(forms, expected) << "'" << c.text << "'";
    EXPECT_EQ(full[1], expected[0]) << "'" << c.text << "'";
    EXPECT_EQ(BasicDelimiterList(c.text)[2], expected[0]) << "'" << c.text << "'";
  }
}

TEST(DelimiterLists, DecimalSlotKeepsTheTextsDigits) {
  struct Case {
    const char* text;
    const char* decimal;
  };
  const Case cases[] = {
      {"0012.3400", "12.34"},
      {"-0.0", "0"},
      {".05", "0.05"},
      {"1.5e-3", "0.0015"},
      {"12345678901234567890123", "12345678901234567890123"},
      {"0.1", "0.1"},  // not 0.1000000000000000055511151231257827
      {"1e-29", "0"},
      {"6e-29", "0.0000000000000000000000000001"},
      {"1.00000000000000000000000000005", "1"},   // half: to even
      {"1.00000000000000000000000000015", "1.0000000000000000000000000002"},
      {"1.000000000000000000000000000051", "1.0000000000000000000000000001"},
      {"9.99999999999999999999999999999", "10"},  // carries into a new digit
      {"1e-400", "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecimalOfText(c.text).value_or("(none)"), c.decimal) << c.text;
  }
}

TEST(DelimiterLists, SpacePaddedSampleOfANumberConverts) {
  // A 3-byte file "255" at Basic or Total level is sampled as "255" and
  // 1997 spaces.
  std::string sample = "255" + std::string(1997, ' ');
  EXPECT_EQ(BasicDelimiterList(sample)[2], "FF");
}

// ---------------------------------------------------------------- test

TEST(EmbeddedNameForSlot, SplitsAtTheFirstTwoDelimiters) {
  const std::vector<uint8_t> file = BytesOf("MZ\x90\0\x04"s);
  struct Case {
    std::string text;
    std::string delimiter;
    std::string name;
  };
  const Case cases[] = {
      {":Worm:", ":", "Worm"},         // empty prefix: always found
      {":a:b:c", ":", "a"},            // only the first two count
      {"x:Worm", ":", ""},             // one occurrence
      {"Worm", ":", ""},               // none
      {"::Worm:", ":", ""},            // empty name
      {"4D5A<>Name<>", "<>", "Name"},  // longer delimiters
      {"4d5a:Name:", ":", "Name"},     // lower-case digits
      {"4D5B:Name:", ":", ""},         // prefix bytes not in the file
      {"4D5A90:Name:", ":", "Name"},
      {"4G:Name:", ":", "Name"},       // "4G" reads as 04
      {"G4:Name:", ":", "Name"},       // "G4" reads as 00
      {" 4:Name:", ":", "Name"},       // the space is skipped: 04
      {"4\n:Name:", ":", "Name"},
      {"5A9:Name:", ":", ""},          // 5A 09: "Z" is followed by 90 here
      {":Name:", "", ""},              // empty slots never yield
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EmbeddedNameForSlot(file, c.text, c.delimiter), c.name)
        << "'" << c.text << "' / '" << c.delimiter << "'";
  }
  // A final single digit is a pair of its own: "5A4" gives 5A 04.
  EXPECT_EQ(EmbeddedNameForSlot(BytesOf("Z\x04"s), "5A4:N:", ":"), "N");
}

TEST(FindEmbeddedPatternIn, FirstSlotInListOrderWins) {
  // The prefixes "a" (0A), "a;b;c" (0A 0B 0C) and "X::" (00 00) occur.
  const std::vector<uint8_t> file = BytesOf("\x0A\x0B\x0C\0\0"s);
  const std::string text = "a;b;c:d:";
  EXPECT_EQ(FindEmbeddedPatternIn(file, text, FullDelimiterList(text)), "b");  // ";" first
  EXPECT_EQ(FindEmbeddedPatternIn(file, text, BasicDelimiterList(text)), "d");  // ":" first
  EXPECT_EQ(FindEmbeddedPatternIn(file, text, DelimiterList{"^", ""}), "");
  // A slot that yields nothing passes the turn to the next: "X" occurs only
  // once, ":" gives an empty name, "4" (last) gives one.
  const std::string basic_text = "X::4Q4";
  EXPECT_EQ(FindEmbeddedPatternIn(file, basic_text, BasicDelimiterList(basic_text)), "Q");
}

TEST(FindEmbeddedPatternIn, MissingOddPrefixDoesNotHideLongerOnes) {
  // "A" splits off "4D5" (4D 05, missing); ";" splits off "4D5AxA"
  // (4D 5A 00, present): the longer prefix reads its "5" differently.
  const std::vector<uint8_t> file = BytesOf("MZ\0"s);
  EXPECT_EQ(FindEmbeddedPatternIn(file, "4D5AxA;n;", DelimiterList{"A", ";"}), "n");
  // A missing even prefix does hide every longer one.
  EXPECT_EQ(FindEmbeddedPatternIn(file, "4D5B|x|;n;", DelimiterList{"|", ";"}), "");
}

TEST(FindEmbeddedPattern, ReadsTheFile) {
  testing_files::TempFile file("\x01\x02\x03"s);
  EXPECT_EQ(FindEmbeddedPattern(file.path(), "010203;Name;", FullDelimiterList("")), "Name");
  EXPECT_EQ(FindEmbeddedPattern(file.path(), "0203;Name;", FullDelimiterList("")), "Name");
  EXPECT_EQ(FindEmbeddedPattern(file.path(), "0A;Name;", FullDelimiterList("")), "");

  // An empty file holds the empty prefix; a missing file holds nothing.
  testing_files::TempFile empty("");
  EXPECT_EQ(FindEmbeddedPattern(empty.path(), ":Name:", BasicDelimiterList("")), "Name");
  EXPECT_EQ(FindEmbeddedPattern(empty.path() + ".missing", ":Name:", BasicDelimiterList("")),
            "");
}

TEST(FindEmbeddedPatternIn, LongPrefixesInLargeFiles) {
  // A 1000-byte run (2000 hexadecimal digits) is searched for in a 1 MB
  // file that nearly matches everywhere, once found and once not.
  std::vector<uint8_t> file(1 << 20, 0);
  std::string prefix(1998, '0');
  EXPECT_EQ(EmbeddedNameForSlot(file, prefix + "01:N:", ":"), "");
  file[700000] = 1;
  EXPECT_EQ(EmbeddedNameForSlot(file, prefix + "01:N:", ":"), "N");
}

TEST(FindEmbeddedHexPattern, OnlyAWrittenByteRunTheFileHoldsCounts) {
  const std::vector<uint8_t> holds_ab = BytesOf("...AB...");
  const DelimiterList full = FullDelimiterList("");
  struct Case {
    std::string text;
    std::string name;
  };
  const Case cases[] = {
      {"4142;Worm;", "Worm"},
      {"4d5A;Worm;", ""},       // the file does not hold "MZ"
      {"41;Worm;", ""},         // one byte: too short
      {"414;Worm;", ""},        // an odd number of digits
      {";Worm;", ""},           // an empty prefix always occurs: not counted
      {"41 42;Worm;", ""},      // only digits
      {"Shopping list: bread; milk; eggs;", ""},
      {"X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR", ""},
      {"4142;;", ""},           // an empty name
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindEmbeddedHexPatternIn(holds_ab, c.text, full), c.name) << c.text;
  }
  // The plain test names what the byte-run test does not.
  EXPECT_EQ(FindEmbeddedPatternIn(holds_ab, ";Worm;", full), "Worm");
  // In slot order, the first byte run the file holds wins.
  EXPECT_EQ(FindEmbeddedHexPatternIn(BytesOf("AB"), "4343;x;4142:Two:", FullDelimiterList("")),
            "");
  EXPECT_EQ(FindEmbeddedHexPatternIn(BytesOf("AB"), "4142:Two:;One;", FullDelimiterList("")),
            "Two");
  EXPECT_TRUE(IsHexByteRun("00ff"));
  EXPECT_FALSE(IsHexByteRun("00f"));
  EXPECT_FALSE(IsHexByteRun(""));
}

TEST(FindEmbeddedHexPattern, ReadsTheFileForACandidateOnly) {
  testing_files::TempFile file("4142;Worm;AB");
  EXPECT_EQ(FindEmbeddedHexPattern(file.path(), "4142;Worm;AB", FullDelimiterList("")), "Worm");
  EXPECT_EQ(FindEmbeddedHexPattern(file.path() + ".missing", "4142;Worm;AB",
                                   FullDelimiterList("")),
            "");
}

}  // namespace
}  // namespace karvo
