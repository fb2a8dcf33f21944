// ModRegistry against the real registry, under a key of this test's own in
// HKEY_CURRENT_USER (and one value of its own in the machine's start-up
// list), with names and texts in many scripts.
#include <gtest/gtest.h>
#include <shlwapi.h>

#include <string>

#include "remedy/mod_registry.h"
#include "tests/win32/script_names.h"
#include "winapi/wide_text.h"

namespace karvo::ModRegistry {
namespace {

const std::string kSpaces(255, ' ');
// The machine-wide start-up list under HKEY_LOCAL_MACHINE, so the test using it needs write access
// there.
const char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// The UTF-16 bytes of a text, as the registry keeps string data.
std::string Utf16Bytes(const std::string& text) {
  // Converts UTF-8 to UTF-16 first; with a two-byte wchar_t, "ab" becomes the four bytes
  // 'a',0,'b',0.
  const std::wstring wide = win::Wide(text);
  // Reinterprets the wide buffer byte for byte, so a '\0' appended before the call becomes two
  // zero bytes at the end.
  return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
}

// The raw type and bytes of a value, read with the plain API.
bool GetRaw(HKEY root, const std::string& key_path, const std::string& name, DWORD& type,
            std::string& data) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, win::Wide(key_path).c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return false;
  const std::wstring wide_name = win::Wide(name);
  DWORD size = 0;
  // A first query with no buffer only reports the data's byte count in size.
  LONG status = RegQueryValueExW(key, wide_name.c_str(), nullptr, &type, nullptr, &size);
  // The buffer is sized from that first answer; if the first query failed, it is left as size zero
  // bytes and never filled.
  data.assign(size, '\0');
  if (status == ERROR_SUCCESS)
    status = RegQueryValueExW(key, wide_name.c_str(), nullptr, &type,
                              reinterpret_cast<BYTE*>(data.data()), &size);
  // The key is closed on both the success and failure paths before the result is built.
  RegCloseKey(key);
  // Trims to the byte count the second query reports, so data holds exactly the stored bytes.
  data.resize(size);
  return status == ERROR_SUCCESS;
}

class ModRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the key name keeps test processes running at the same time on keys of
    // their own.
    key_ = "Software\\KARVO-tests\\registry-" + std::to_string(GetCurrentProcessId());
    HKEY key = nullptr;
    // RegCreateKeyExW also makes the missing intermediate Software\KARVO-tests key.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, win::Wide(key_).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  // SHDeleteKeyW takes the key with all its values and subkeys, including the nested a\b made by
  // PlainWritesNeedAnExistingKeyCreateMakesIt.
  void TearDown() override { SHDeleteKeyW(HKEY_CURRENT_USER, win::Wide(key_).c_str()); }

  // Sets a value of any type with the raw API; string data is given in
  // UTF-16 bytes.
  void SetRaw(const std::string& name, DWORD type, const std::string& data) {
    HKEY key = nullptr;
    // ASSERT_EQ in a void helper returns from SetRaw only, not from the test calling it.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, win::Wide(key_).c_str(), 0, KEY_SET_VALUE, &key),
              ERROR_SUCCESS);
    // The byte count is passed exactly as given and no terminator is added, so a test can store
    // string data that lacks its NUL.
    EXPECT_EQ(RegSetValueExW(key, win::Wide(name).c_str(), 0, type,
                             reinterpret_cast<const BYTE*>(data.data()),
                             static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  bool GetRaw(const std::string& name, DWORD& type, std::string& data) {
    // Qualified because this member hides the free GetRaw of the same name.
    return ModRegistry::GetRaw(HKEY_CURRENT_USER, key_, name, type, data);
  }

  std::string key_;
};

TEST_F(ModRegistryTest, StringsOfAnyLengthRoundTrip) {
  // The lengths sit on both sides of 255, and 70000 goes past what a 16-bit length could hold.
  const std::string texts[] = {
      "1",
      "",
      "C:\\Program Files\\a & b\\%PATH%\\^x.exe /run",
      std::string(254, 'a'),
      std::string(255, 'b'),  // no longer read as missing
      std::string(256, 'c'),
      std::string(300, 'd') + " C:\\hidden\\dropper.exe",
      std::string(70000, 'e'),
  };
  for (const std::string& text : texts) {
    // The size, not the text, goes in the trace, so a 70000-character failure message stays short.
    SCOPED_TRACE(text.size());
    ASSERT_EQ(WriteRegString(kCurrentUser, key_, "value", text), ERROR_SUCCESS);
    EXPECT_EQ(ReadRegString(kCurrentUser, key_, "value"), text);
    DWORD type = 0;
    std::string raw;
    ASSERT_TRUE(GetRaw("value", type, raw));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // 254 'a' characters give 510 bytes of text plus 2 zero bytes: 512.
    EXPECT_EQ(raw, Utf16Bytes(text + '\0'));  // stored with its terminating NUL
  }
}

// Value names and texts in any script hold their real characters in the
// registry (an ANSI call would store "?" for those its code page lacks)
// and read back exactly.
TEST_F(ModRegistryTest, NamesAndTextsInAnyScriptRoundTrip) {
  for (const test::ScriptName& name : test::ScriptNames()) {
    SCOPED_TRACE(name.script);
    const std::string text = "D:\\" + name.text + "\\" + name.text + ".exe /" + name.text;
    ASSERT_EQ(WriteRegString(kCurrentUser, key_, name.text, text), ERROR_SUCCESS);
    EXPECT_EQ(ReadRegString(kCurrentUser, key_, name.text), text);
    DWORD type = 0;
    std::string raw;
    ASSERT_TRUE(GetRaw(name.text, type, raw));
    EXPECT_EQ(raw, Utf16Bytes(text + '\0'));
    EXPECT_EQ(DeleteRegValue(kCurrentUser, key_, name.text), ERROR_SUCCESS);
    // Once deleted, the value reads as the 255-space fallback, like any missing value.
    EXPECT_EQ(ReadRegString(kCurrentUser, key_, name.text), kSpaces);
  }
}

// The start-up list's value holds the launcher's path, whatever script its
// folder is named in.
TEST(RunValueTest, ALauncherPathInAnyScriptReadsBackExactly) {
  // The process id keeps this value apart from any other test process writing to the same
  // machine-wide list.
  const std::string name = "KARVO-test-" + std::to_string(GetCurrentProcessId());
  const std::string path = std::string("D:\\") + test::kProgramsFolderName + "\\KARVO " +
                           test::kEmojiName + "\\" + test::kCjkName + "\\KARVO_START.exe";
  // The Create form opens the key, making it if absent, so the write works even where Run does not
  // exist yet.
  ASSERT_EQ(WriteRegStringCreate(kLocalMachine, kRunKey, name, path), ERROR_SUCCESS);
  EXPECT_EQ(ReadRegString(kLocalMachine, kRunKey, name), path);
  std::string read_back;
  // The Ex form hands the text back through read_back and returns the status code.
  EXPECT_EQ(ReadRegStringEx(kLocalMachine, kRunKey, name, read_back), ERROR_SUCCESS);
  EXPECT_EQ(read_back, path);
  DWORD type = 0;
  std::string raw;
  ASSERT_TRUE(GetRaw(HKEY_LOCAL_MACHINE, kRunKey, name, type, raw));
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(raw, Utf16Bytes(path + '\0'));
  EXPECT_EQ(DeleteRegValue(kLocalMachine, kRunKey, name), ERROR_SUCCESS);
}

TEST_F(ModRegistryTest, MissingOrUnreadableValueReads255Spaces) {
  EXPECT_EQ(ReadRegString(kCurrentUser, key_, "missing"), kSpaces);
  EXPECT_EQ(ReadRegString(kCurrentUser, key_ + "\\no-such-key", "value"), kSpaces);
  EXPECT_EQ(ReadRegString(0x80000009u, key_, "value"), kSpaces);  // not a root
  std::string text = "untouched";
  EXPECT_NE(ReadRegStringEx(kCurrentUser, key_, "missing", text), ERROR_SUCCESS);
  EXPECT_EQ(text, "");
}

TEST_F(ModRegistryTest, StringReadTakesAnyTypeUpToTheFirstNul) {
  // Length 14 keeps the embedded NULs: "first" (5), NUL, "second" (6), NUL, NUL.
  SetRaw("multi", REG_MULTI_SZ, Utf16Bytes(std::string("first\0second\0\0", 14)));
  EXPECT_EQ(ReadRegString(kCurrentUser, key_, "multi"), "first");
  SetRaw("expand", REG_EXPAND_SZ, Utf16Bytes(std::string(1000, 'x') + '\0'));
  // All 1000 characters come back, so the read has no 255-character limit; it takes the text as
  // stored.
  EXPECT_EQ(ReadRegString(kCurrentUser, key_, "expand"), std::string(1000, 'x'));
  SetRaw("dword", REG_DWORD, std::string("1\0\0\0", 4));
  // The bytes '1',0 read as the UTF-16 character '1', and the next two zero bytes end the text.
  EXPECT_EQ(ReadRegString(kCurrentUser, key_, "dword"), "1");
  SetRaw("nonul", REG_SZ, Utf16Bytes("abc"));  // written by a program that left the NUL off
  EXPECT_EQ(ReadRegString(kCurrentUser, key_, "nonul"), "abc");
  SetRaw("nonul-cyrillic", REG_SZ, Utf16Bytes(test::kCyrillicName));
  EXPECT_EQ(ReadRegString(kCurrentUser, key_, "nonul-cyrillic"), test::kCyrillicName);
  SetRaw("empty", REG_SZ, "");
  // Data of zero bytes reads as the empty text, not as the 255-space fallback.
  EXPECT_EQ(ReadRegString(kCurrentUser, key_, "empty"), "");
}

TEST_F(ModRegistryTest, DefaultValueIsTheEmptyName) {
  // The empty name addresses the key's default value; the shell-style command template is stored
  // verbatim.
  ASSERT_EQ(WriteRegString(kCurrentUser, key_, "", "\"%1\" %*"), ERROR_SUCCESS);
  EXPECT_EQ(ReadRegString(kCurrentUser, key_, ""), "\"%1\" %*");
}

TEST_F(ModRegistryTest, PlainWritesNeedAnExistingKeyCreateMakesIt) {
  const std::string nested = key_ + "\\a\\b";
  // The key two levels below key_ does not exist yet, so both plain writes fail.
  EXPECT_NE(WriteRegString(kCurrentUser, nested, "v", "x"), ERROR_SUCCESS);
  EXPECT_NE(WriteRegDword(kCurrentUser, nested, "v", 1), ERROR_SUCCESS);
  HKEY probe = nullptr;
  // Confirms the failed writes created no key along the way.
  EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, win::Wide(nested).c_str(), 0, KEY_READ, &probe),
            ERROR_SUCCESS);

  EXPECT_EQ(WriteRegStringCreate(kCurrentUser, nested, "v", "made"), ERROR_SUCCESS);
  EXPECT_EQ(ReadRegString(kCurrentUser, nested, "v"), "made");
  // Once the Create write has made the key, a plain DWORD write there succeeds.
  EXPECT_EQ(WriteRegDword(kCurrentUser, nested, "d", 7), ERROR_SUCCESS);
}

TEST_F(ModRegistryTest, UnknownRootFailsWithoutTouchingAnything) {
  EXPECT_NE(WriteRegString(0x7fffffffu, key_, "v", "x"), ERROR_SUCCESS);
  EXPECT_NE(WriteRegStringCreate(0x80000007u, key_, "v", "x"), ERROR_SUCCESS);
  EXPECT_NE(DeleteRegValue(0u, key_, "v"), ERROR_SUCCESS);
  // The DWORD read gives 0 on failure, just as it does for a missing value.
  EXPECT_EQ(ReadRegDword(0x80000010u, key_, "v"), 0u);
}

TEST_F(ModRegistryTest, DeleteValueReportsWhatHappened) {
  ASSERT_EQ(WriteRegString(kCurrentUser, key_, "gone", "x"), ERROR_SUCCESS);
  ASSERT_EQ(WriteRegString(kCurrentUser, key_, "kept", "y"), ERROR_SUCCESS);
  EXPECT_EQ(DeleteRegValue(kCurrentUser, key_, "gone"), ERROR_SUCCESS);
  // Deleting the same value a second time reports ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(DeleteRegValue(kCurrentUser, key_, "gone"), ERROR_FILE_NOT_FOUND);
  // A missing key reports the same code, and "kept" in the real key is left as it was.
  EXPECT_EQ(DeleteRegValue(kCurrentUser, key_ + "\\missing", "kept"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(ReadRegString(kCurrentUser, key_, "gone"), kSpaces);
  EXPECT_EQ(ReadRegString(kCurrentUser, key_, "kept"), "y");
}

TEST_F(ModRegistryTest, DwordReadsFirstFourBytesAndZeroWhenMissing) {
  ASSERT_EQ(WriteRegDword(kCurrentUser, key_, "d", 0x12345678u), ERROR_SUCCESS);
  DWORD type = 0;
  std::string raw;
  ASSERT_TRUE(GetRaw("d", type, raw));
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  // A DWORD is stored as exactly four bytes.
  EXPECT_EQ(raw.size(), 4u);

  EXPECT_EQ(ReadRegDword(kCurrentUser, key_, "d"), 0x12345678u);
  EXPECT_EQ(ReadRegDword(kCurrentUser, key_, "missing"), 0u);  // right after a non-zero read
  SetRaw("short", REG_BINARY, "AB");
  // "AB" is the bytes 0x41,0x42; read little-endian with the missing high bytes as zero, that
  // gives 0x4241.
  EXPECT_EQ(ReadRegDword(kCurrentUser, key_, "short"), 0x4241u);
  // A string value counts by its text's bytes, as the ANSI read gave them.
  SetRaw("text", REG_SZ, Utf16Bytes(std::string("1234567890") + '\0'));
  // The first four text bytes '1','2','3','4' (0x31-0x34), read little-endian, give 0x34333231.
  EXPECT_EQ(ReadRegDword(kCurrentUser, key_, "text"), 0x34333231u);
}

TEST(RegLocationText, ShowsRootKeyAndValue) {
  struct Case {
    RootCode root;
    const char* key;
    const char* value;
    const char* text;
  };
  const Case cases[] = {
      {kCurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "tsmg",
       "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\tsmg"},
      {kCurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "",
       "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\(Default)"},
      {kLocalMachine, "Software\\Run\\", "x", "HKEY_LOCAL_MACHINE\\Software\\Run\\x"},
      {kClassesRoot, "exefile\\shell\\open\\command", "",
       "HKEY_CLASSES_ROOT\\exefile\\shell\\open\\command\\(Default)"},
      {kDynData, "k", "v", "HKEY_DYN_DATA\\k\\v"},
      {0x80000007u, "Software", "v", "\\Software\\v"},
      // One pass: three backslashes in a row become two.
      {kUsers, "a\\\\\\b", "v", "HKEY_USERS\\a\\\\b\\v"},
  };
  // The empty value name is shown as "(Default)".
  for (const Case& c : cases) EXPECT_EQ(RegLocationText(c.root, c.key, c.value), c.text);
}

}  // namespace
}  // namespace karvo::ModRegistry
