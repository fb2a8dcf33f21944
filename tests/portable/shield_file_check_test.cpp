// Which files the shield's per-file check looks at before it reads them:
// every engine of the scanner looks at an admitted file, the heuristic
// checks only at one within their size and name limits.
#include <gtest/gtest.h>

#include <string>

#include "shield/models/file_check_rules.h"

namespace karvo {
namespace {

TEST(ShieldFileCheck, SizeLimitRoundsTwiceHalvesToEven) {
  EXPECT_TRUE(WithinRealTimeSizeLimit(0));
  EXPECT_TRUE(WithinRealTimeSizeLimit(51200));  // 50 KB
  EXPECT_TRUE(WithinRealTimeSizeLimit(51717));  // 50.50 -> 50
  EXPECT_FALSE(WithinRealTimeSizeLimit(51718));  // 50.51 -> 51
  EXPECT_FALSE(WithinRealTimeSizeLimit(52000));
}

TEST(ShieldFileCheck, AdmitsOnlyWhatItsTestsLetThrough) {
  struct Case {
    const char* path;
    uint64_t length;
    bool system_process_only;
    bool admitted;    // the engines read it
    bool heuristics;  // the heuristic checks look at it too
  };
  const Case cases[] = {
      {"C:\\Windows\\abcdefghijk.exe", 10, true, true, true},    // name of 15 characters
      {"C:\\Windows\\abcdefghijkl.exe", 10, true, true, false},  // 16 characters
      // 15 Cyrillic characters: 30 bytes of UTF-8, still 15 characters.
      {"C:\\Windows\\\xD0\xB0\xD0\xB1\xD0\xB2\xD0\xB3\xD0\xB4\xD0\xB5\xD0\xB6\xD0\xB7\xD0\xB8"
       "\xD0\xB9\xD0\xBA.exe",
       10, true, true, true},
      {"C:\\Windows\\big.exe", 51717, false, true, true},
      {"C:\\Windows\\big.exe", 51718, false, true, false},
      {"C:\\Windows\\big.exe", 64ull << 20, false, true, false},
      {"C:\\Windows\\big.exe", (64ull << 20) + 1, false, false, false},
      {"C:\\Data\\new.exe", 10, true, false, true},  // outside the system's folders
      {"C:\\Data\\new.exe", 10, false, true, true},  // "All Process"
      // The profiles' folder of the running Windows is watched in "System
      // Process" mode, as a whole folder.
      {"c:\\users\\Public\\Downloads\\t.bin", 5 << 20, true, true, false},
      {"C:\\Users\\x\\a.exe", 10, true, true, true},
      {"C:\\UsersOld\\a.exe", 10, true, false, true},
      {"D:\\Users\\a.exe", 10, true, false, true},
      {"C:\\Windows\\boot.INI", 10, false, false, true},
      {"C:\\Windows\\boot.ini.exe", 10, false, true, true},
      {"d:\\karvo av\\karvo_start.exe", 10, false, false, true},  // own file, any case
      {"D:\\karvo av\\quarantine\\x.exe.kvo1", 10, false, false, true},
      {"D:\\KARVO AV\\Log\\KARVO_log.txt", 10, false, false, true},
      {"D:\\karvo av\\Logs\\x.txt", 10, false, true, true},
      {"", 0, false, false, true},
  };
  for (const Case& c : cases) {
    const FileCheckAdmission admission{"D:\\karvo av", c.system_process_only, "C:\\Users"};
    EXPECT_EQ(AdmitsRealTimeCheck(c.path, c.length, admission), c.admitted) << c.path;
    EXPECT_EQ(AdmitsRealTimeHeuristics(c.path, c.length), c.heuristics) << c.path;
  }
}

}  // namespace
}  // namespace karvo
