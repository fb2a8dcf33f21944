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
    key_ = "Software\\KARVO-tests\\settings-" + std::to_string(GetCurrentProcessId());
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, win::Wide(key_).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  void TearDown() override { SHDeleteKeyW(HKEY_CURRENT_USER, win::Wide(key_).c_str()); }

  // Every value of the key with its type and text.
  std::map<std::string, std::string> Values() {
    std::map<std::string, std::string> values;
    win::UniqueKey key;
    if (win::OpenRegistryKey(HKEY_CURRENT_USER, key_, KEY_READ, key) != ERROR_SUCCESS)
      return values;
    std::string name;
    for (DWORD i = 0; win::RegistryValueNameAt(key.Get(), i, name) == ERROR_SUCCESS; ++i) {
      win::RegistryValue value;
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
  EXPECT_EQ(Values().size(), 5u);
}

TEST_F(SettingsStoreTest, HandWrittenValueIsPickedUpByTheNextTick) {
  RegistryOptionStore store(key_);
  Settings s = LoadSettings(store);
  RereadSettings(s, store);
  EXPECT_EQ(s.autoqua, "0");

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
  EXPECT_EQ(s.sndmess, "0");
}

TEST_F(SettingsStoreTest, WriteBackStoresTheTextAndAMissingKeyOnlyChangesTheCopy) {
  RegistryOptionStore store(key_);
  Settings s = LoadSettings(store);
  EXPECT_TRUE(WriteOption(s, store, Option::kOpend, "0"));
  EXPECT_TRUE(WriteBoosterOption(s, store, '0', "16"));
  EXPECT_EQ(Values()["opend"], "0");
  EXPECT_EQ(Values()["memboo"], "016");

  RegistryOptionStore nowhere(key_ + "\\missing");
  EXPECT_FALSE(WriteOption(s, nowhere, Option::kSndmess, "1"));
  EXPECT_EQ(s.sndmess, "1");
  HKEY probe = nullptr;
  EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, win::Wide(key_ + "\\missing").c_str(), 0, KEY_READ,
                          &probe),
            ERROR_SUCCESS);
}

}  // namespace
}  // namespace karvo
