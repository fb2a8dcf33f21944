/*
 * Checks that EicarTestString has the expected length and CRC-32. Checks that DetectEicarTestFile
 * names the test string only when it stands alone at the start, followed by nothing or by blanks
 * and line breaks, within 128 bytes in all.
 */
#include "detect/eicar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "detect/crc32.h"

namespace karvo {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(EicarTest, TestStringIsTheIndustryOne) {
  // Checked by its length and CRC-32, so the plain string appears nowhere in
  // the sources.
  const std::string s = EicarTestString();
  ASSERT_EQ(s.size(), kEicarStringLength);
  EXPECT_EQ(Crc32Of(Bytes(s)), 0x6851CF3Cu);
}

struct EicarCase {
  const char* what;
  std::string content;
  bool named;
};

TEST(EicarTest, NamesTheStringWithTrailingWhiteSpaceOnly) {
  const std::string s = EicarTestString();
  std::string mangled = s;
  // XOR with 0x20 changes the character at index 10 but keeps the length, so only the content
  // check can reject it.
  mangled[10] = static_cast<char>(mangled[10] ^ 0x20);
  const EicarCase cases[] = {
      {"string alone", s, true},
      {"CR LF after it", s + "\r\n", true},
      {"spaces and tabs", s + " \t \n", true},
      {"blanks up to 128 bytes", s + std::string(128 - s.size(), ' '), true},
      {"129 bytes", s + std::string(129 - s.size(), ' '), false},
      {"end-of-file character after it", s + "\x1A", false},
      {"text after it", s + "\r\nhello", false},
      {"one character short", s.substr(0, s.size() - 1), false},
      {"a blank before it", " " + s, false},
      {"one character changed", mangled, false},
      {"empty", "", false},
  };
  for (const EicarCase& c : cases) {
    std::vector<uint8_t> bytes = Bytes(c.content);
    // Content that is not named must give an empty string rather than any other name.
    EXPECT_EQ(DetectEicarTestFile(bytes), c.named ? std::string(kEicarThreatName) : "") << c.what;
  }
}

}  // namespace
}  // namespace karvo
