// The option rules over the real registry: what a first start leaves in the
// key, and a value changed by hand being picked up by the next tick.
#include <gtest/gtest.h>
#include <shlwapi.h>

#include <map>
#include <string>

#include "remedy/mod_registry.h"
#include "shell/models/settings.h"
#include "shell/program/settings_store_win.h"
#include "winapi/registry.h"
#include "winapi/wide_text.h"

namespace karvo {
namespace {

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id makes the key unique per process, so concurrent test processes never share a
    // key.
    key_ = "Software\\KARVO-tests\\settings-" + std::to_string(GetCurrentProcessId());
    HKEY key = nullptr;
    // The key exists but is empty when each test starts. The first-start test relies on this, and
    // the missing-key test builds its path under it.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, win::Wide(key_).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Only the key's existence is needed, so the handle is closed at once.
    RegCloseKey(key);
  }
  // Removes the key together with its values and subkeys. The result is not checked.
  void TearDown() override { SHDeleteKeyW(HKEY_CURRENT_USER, win::Wide(key_).c_str()); }

  // Every value of the key with its type and text.
  std::map<std::string, std::string> Values() {
    std::map<std::string, std::string> values;
    win::UniqueKey key;
    // A missing key yields an empty map rather than a failure.
    if (win::OpenRegistryKey(HKEY_CURRENT_USER, key_, KEY_READ, key) != ERROR_SUCCESS)
      return values;
    std::string name;
    // Enumerates by index until RegistryValueNameAt reports anything but success, such as running
    // past the last value.
    for (DWORD i = 0; win::RegistryValueNameAt(key.Get(), i, name) == ERROR_SUCCESS; ++i) {
      win::RegistryValue value;
      // 4096 is the limit handed to the read. Every value must also be REG_SZ, because the store
      // writes only strings.
      EXPECT_EQ(win::QueryRegistryValue(key.Get(), name, value, 4096), ERROR_SUCCESS) << name;
      EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ)) << name;
      values[name] = win::RegistryValueText(value);
    }
    return values;
  }

  std::string key_;
};

TEST_F(SettingsStoreTest, FirstStartOnACleanProfile) {
  RegistryOptionStore store(key_);
  Settings s = LoadSettings(store);
  // Exact map equality: any extra value written on a first start fails the test.
  EXPECT_EQ(Values(), (std::map<std::string, std::string>{{"warmess", "1"},
                                                          {"autoqua", "0"},
                                                          {"aqua", "0"},
                                                          {"detemp", "1"},
                                                          {"detempi", "1"}}));
  ShieldOptionsModel boxes = MirrorSettings(s);
  EXPECT_TRUE(boxes.message_warning);
  EXPECT_TRUE(boxes.system_process);

  // The next start reads them back and writes nothing new.
  Settings again = LoadSettings(store);
  EXPECT_EQ(again.warmess, "1");
  EXPECT_EQ(again.detemp, "1");
  // Still 5 values, so the second load wrote nothing.
  EXPECT_EQ(Values().size(), 5u);
}

TEST_F(SettingsStoreTest, HandWrittenValueIsPickedUpByTheNextTick) {
  RegistryOptionStore store(key_);
  Settings s = LoadSettings(store);
  // Rereading before any outside change leaves the loaded defaults in place.
  RereadSettings(s, store);
  EXPECT_EQ(s.autoqua, "0");

  // Written through ModRegistry, not through the store, like a change made by hand.
  ASSERT_EQ(ModRegistry::WriteRegString(ModRegistry::kCurrentUser, key_, "autoqua", "1"),
            ERROR_SUCCESS);
  ASSERT_EQ(ModRegistry::WriteRegString(ModRegistry::kCurrentUser, key_, "aqua", "1"),
            ERROR_SUCCESS);
  RereadSettings(s, store);
  EXPECT_EQ(s.autoqua, "1");
  EXPECT_EQ(s.aqua, "1");
  EXPECT_EQ(s.system_process, "0");
  EXPECT_TRUE(MirrorSettings(s).auto_quarantine);
}

TEST_F(SettingsStoreTest, ValuesAreTrimmedAndBlankIsUnset) {
  // " 2 " is read trimmed to "2". The all-blank "   " reads as "", the same as the kAsca value
  // that was never written.
  ASSERT_EQ(ModRegistry::WriteRegString(ModRegistry::kCurrentUser, key_, "protype", " 2 "),
            ERROR_SUCCESS);
  ASSERT_EQ(ModRegistry::WriteRegString(ModRegistry::kCurrentUser, key_, "sndmess", "   "),
            ERROR_SUCCESS);
  RegistryOptionStore store(key_);
  EXPECT_EQ(store.Read(Option::kProtype), "2");
  EXPECT_EQ(store.Read(Option::kSndmess), "");
  EXPECT_EQ(store.Read(Option::kAsca), "");
  Settings s = LoadSettings(store);
  EXPECT_EQ(s.protype, "2");
  // A blank value counts as unset, so LoadSettings gives sndmess its default "0" while protype
  // keeps "2".
  EXPECT_EQ(s.sndmess, "0");
}

// A value of another type or of an odd size, written by hand or by another
// program, reads as the text its bytes make (cut at the first NUL), never
// more than the read's limit, and the options built from it are the defaults
// a damaged text gives: nothing crashes and no box is ticked by accident.
TEST_F(SettingsStoreTest, ValuesOfAnotherTypeOrHugeReadAsTheirBytes) {
  win::UniqueKey key;
  ASSERT_EQ(win::OpenRegistryKey(HKEY_CURRENT_USER, key_, KEY_ALL_ACCESS, key), ERROR_SUCCESS);
  // Stored as the bytes 01 00 00 00, and cut at the first NUL, this reads as "\x01". `ascii_one`'s
  // low byte is the digit, so it reads as "1".
  const DWORD one = 1;
  const DWORD ascii_one = '1';
  const BYTE binary[] = {0xFF, 0x00, '1', 0x80};
  const BYTE odd_text[] = {'2'};  // a string of one byte: half a character
  // 1 + 32766 nines is 32767 wide characters; with the NUL that is 32768 × 2 = 65536 bytes. The
  // case expects all of it back.
  const std::wstring huge_number = L"1" + std::wstring(32 * 1024 - 2, L'9');  // 64 KB
  // 32767 blanks plus the NUL also make 65536 bytes. Trimmed, they read as "".
  const std::wstring huge_blank(32 * 1024 - 1, L' ');
  const std::string huge_bytes(64 * 1024, '\x01');
  struct Case {
    const char* what;
    Option option;
    DWORD type;
    const void* data;
    DWORD size;
    std::string read;  // what the store gives
  };
  const Case cases[] = {
      {"a number where a text is kept", Option::kAutoqua, REG_DWORD, &one, sizeof one,
       std::string("\x01")},
      {"a number whose low byte is a digit", Option::kSndmess, REG_DWORD, &ascii_one,
       sizeof ascii_one, "1"},
      {"binary bytes with a NUL", Option::kAsca, REG_BINARY, binary, sizeof binary,
       win::AnsiToUtf8("\xFF")},
      {"a string of an odd size", Option::kProtype, REG_SZ, odd_text, sizeof odd_text, ""},
      {"no data at all", Option::kOpend, REG_BINARY, nullptr, 0, ""},
      {"64 KB of digits", Option::kMemboo, REG_SZ, huge_number.c_str(),
       static_cast<DWORD>((huge_number.size() + 1) * sizeof(wchar_t)),
       "1" + std::string(32 * 1024 - 2, '9')},
      {"64 KB of blanks", Option::kWarmess, REG_SZ, huge_blank.c_str(),
       static_cast<DWORD>((huge_blank.size() + 1) * sizeof(wchar_t)), ""},
      {"64 KB of binary bytes", Option::kTsmg, REG_BINARY, huge_bytes.data(),
       static_cast<DWORD>(huge_bytes.size()), huge_bytes},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(win::SetRegistryValue(key.Get(), OptionValueName(c.option), c.type, c.data, c.size),
              ERROR_SUCCESS)
        << c.what;
  }
  RegistryOptionStore store(key_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string read = store.Read(c.option);
    // The sizes are compared alone so a failure shows the lengths. EXPECT_TRUE on the texts prints
    // no operands, so a failure never dumps 64 KB texts.
    EXPECT_EQ(read.size(), c.read.size());
    EXPECT_TRUE(read == c.read);
  }

  Settings s = LoadSettings(store);
  // kMemboo's 32767-digit text overflows, and the booster factor is clamped rather than wrapped.
  EXPECT_EQ(s.booster_factor, INT32_MAX) << "an overlong number is held at the largest";
  EXPECT_EQ(s.warmess, "1") << "a blank warning option is a first start";
  ShieldOptionsModel boxes = MirrorSettings(s);
  // autoqua read as "\x01", which does not tick the box. sndmess read as "1", which does.
  EXPECT_FALSE(boxes.auto_quarantine);
  EXPECT_TRUE(boxes.sound_off);
  EXPECT_FALSE(boxes.auto_scan_off);
  EXPECT_FALSE(boxes.task_manager_off);
  // The protype value of half a character read as "", which gives kTotal.
  EXPECT_EQ(boxes.protection, ProtectionLevel::kTotal);
  RereadSettings(s, store);
  EXPECT_FALSE(MirrorSettings(s).auto_quarantine);

  // A value past the read's limit reads as unread (blank), not cut.
  const std::string past_limit(ModRegistry::kMaxValueBytes + 2, '1');
  // This replaces the earlier kAsca case with kMaxValueBytes + 2 bytes. The store gives "" for it,
  // not a prefix of the value.
  ASSERT_EQ(win::SetRegistryValue(key.Get(), "asca", REG_BINARY, past_limit.data(),
                                  static_cast<DWORD>(past_limit.size())),
            ERROR_SUCCESS);
  EXPECT_EQ(store.Read(Option::kAsca), "");
}

TEST_F(SettingsStoreTest, WriteBackStoresTheTextAndAMissingKeyOnlyChangesTheCopy) {
  RegistryOptionStore store(key_);
  Settings s = LoadSettings(store);
  EXPECT_TRUE(WriteOption(s, store, Option::kOpend, "0"));
  // The booster write stores the character followed by the text: '0' and "16" give "016".
  EXPECT_TRUE(WriteBoosterOption(s, store, '0', "16"));
  EXPECT_EQ(Values()["opend"], "0");
  EXPECT_EQ(Values()["memboo"], "016");

  // A store on a subkey that was never created.
  RegistryOptionStore nowhere(key_ + "\\missing");
  // The write fails and reports false, yet the next check shows the in-memory copy still takes the
  // new value.
  EXPECT_FALSE(WriteOption(s, nowhere, Option::kSndmess, "1"));
  EXPECT_EQ(s.sndmess, "1");
  HKEY probe = nullptr;
  // The failed write did not create the missing key.
  EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, win::Wide(key_ + "\\missing").c_str(), 0, KEY_READ,
                          &probe),
            ERROR_SUCCESS);
}

}  // namespace
}  // namespace karvo
