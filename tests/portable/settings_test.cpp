// The option rules: start-up defaults and derived values, the re-read of
// each sweep tick, the handlers' write-back and the mirror into the shield's
// boxes, over an in-memory store.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "shell/models/settings.h"

namespace karvo {
namespace {

// An in-memory OptionStore: an option never written reads back as an empty string, the same as a
// stored empty value, which is how these tests model "never set".
class MemoryStore : public OptionStore {
 public:
  std::string Read(Option option) override {
    auto it = values.find(option);
    return it == values.end() ? std::string() : it->second;
  }
  // Every attempt is logged in `writes` before `refuse_writes` is checked, so a refused write
  // still shows there while `values` stays unchanged.
  bool Write(Option option, const std::string& text) override {
    writes.emplace_back(option, text);
    if (refuse_writes) return false;
    values[option] = text;
    return true;
  }

  std::map<Option, std::string> values;
  std::vector<std::pair<Option, std::string>> writes;
  bool refuse_writes = false;
};

using Writes = std::vector<std::pair<Option, std::string>>;

// An empty store is a first start: LoadSettings writes exactly these five options in this order
// and nothing else, so the defaults of the other fields (memboo "1", protype "1", system_process
// "1") live only in memory.
TEST(SettingsLoad, FirstStartWritesOnlyTheFirstStartValues) {
  MemoryStore store;
  Settings s = LoadSettings(store);

  EXPECT_EQ(store.writes, (Writes{{Option::kDetemp, "1"},
                                  {Option::kDetempi, "1"},
                                  {Option::kWarmess, "1"},
                                  {Option::kAutoqua, "0"},
                                  {Option::kAqua, "0"}}));
  EXPECT_EQ(s.warmess, "1");
  EXPECT_EQ(s.autoqua, "0");
  EXPECT_EQ(s.aqua, "");  // not read at start-up; the first tick reads it
  EXPECT_EQ(s.system_process, "1");
  EXPECT_EQ(s.sndmess, "0");
  EXPECT_EQ(s.tsmg, "1");
  EXPECT_EQ(s.opend, "");
  EXPECT_EQ(s.end_tree, "");
  EXPECT_EQ(s.detemp, "1");
  EXPECT_EQ(s.detempi, "1");
  EXPECT_EQ(s.optemp, "0");
  EXPECT_EQ(s.protype, "1");
  EXPECT_EQ(s.memboo, "1");
  // memboo "1" is the flag alone with no number after it, so the factor comes out 0.
  EXPECT_EQ(s.booster_factor, 0);
  EXPECT_EQ(s.asca, "0");

  // A stored "1" for memboo, detemp and detempi ticks the matching "off" box, and protype "1" maps
  // to kTotal.
  ShieldOptionsModel boxes = MirrorSettings(s);
  ShieldOptionsModel expected;
  expected.message_warning = true;
  expected.system_process = true;
  expected.task_manager_off = true;
  expected.booster_off = true;
  expected.temp_delete_off = true;
  expected.temp_internet_delete_off = true;
  expected.exe_temp_files = true;
  expected.protection = ProtectionLevel::kTotal;
  EXPECT_EQ(boxes, expected);
}

// With every option present, LoadSettings takes each as stored and writes nothing back; only aqua
// still waits for the first tick.
TEST(SettingsLoad, LaterStartWritesNothingAndKeepsStoredValues) {
  MemoryStore store;
  store.values = {{Option::kWarmess, "0"}, {Option::kAutoqua, "1"}, {Option::kAqua, "1"},
                  {Option::kSndmess, "1"}, {Option::kTsmg, "0"},    {Option::kOpend, "1"},
                  {Option::kDetemp, "0"},  {Option::kDetempi, "0"}, {Option::kOptemp, "1"},
                  {Option::kProtype, "2"}, {Option::kMemboo, "016"}, {Option::kAsca, "1"}};
  Settings s = LoadSettings(store);

  EXPECT_TRUE(store.writes.empty());
  EXPECT_EQ(s.warmess, "0");
  EXPECT_EQ(s.autoqua, "1");
  EXPECT_EQ(s.aqua, "");
  EXPECT_EQ(s.sndmess, "1");
  EXPECT_EQ(s.tsmg, "0");
  EXPECT_EQ(s.opend, "1");
  // end_tree is derived, not stored: with tsmg present it is the opposite of opend, so opend "1"
  // gives "0".
  EXPECT_EQ(s.end_tree, "0");
  EXPECT_EQ(s.detemp, "0");
  EXPECT_EQ(s.optemp, "1");
  EXPECT_EQ(s.protype, "2");
  // "016" splits into the flag "0" (its first character) and the factor 16 (the number after it).
  EXPECT_EQ(s.memboo, "0");
  EXPECT_EQ(s.booster_factor, 16);  // a fallback block of 16 * 4096 = 65536 bytes
  EXPECT_EQ(s.asca, "1");

  ShieldOptionsModel boxes = MirrorSettings(s);
  EXPECT_TRUE(boxes.end_process);
  EXPECT_FALSE(boxes.end_process_tree);
  EXPECT_FALSE(boxes.booster_off);
  EXPECT_TRUE(boxes.all_temp_files);
  EXPECT_FALSE(boxes.exe_temp_files);
  EXPECT_EQ(boxes.protection, ProtectionLevel::kExpert);
}

// When tsmg is stored, opend is kept and end_tree is its opposite, with an empty opend leaving
// both empty; when tsmg is unset, tsmg becomes "1" and opend and end_tree are cleared whatever
// opend held.
TEST(SettingsLoad, EndModeFollowsTaskManagerOption) {
  struct Case {
    const char* tsmg;
    const char* opend;
    const char* want_tsmg;
    const char* want_opend;
    const char* want_end_tree;
  };
  const Case cases[] = {
      {"0", "1", "0", "1", "0"},
      {"0", "0", "0", "0", "1"},
      {"0", "", "0", "", ""},
      {"1", "0", "1", "0", "1"},
      {"", "0", "1", "", ""},  // never set: no ending command at all
      {"", "1", "1", "", ""},
  };
  for (const Case& c : cases) {
    MemoryStore store;
    store.values = {{Option::kWarmess, "1"}, {Option::kTsmg, c.tsmg}, {Option::kOpend, c.opend}};
    Settings s = LoadSettings(store);
    SCOPED_TRACE(std::string("tsmg=") + c.tsmg + " opend=" + c.opend);
    EXPECT_EQ(s.tsmg, c.want_tsmg);
    EXPECT_EQ(s.opend, c.want_opend);
    EXPECT_EQ(s.end_tree, c.want_end_tree);
    ShieldOptionsModel boxes = MirrorSettings(s);
    EXPECT_EQ(boxes.end_process, std::string(c.want_opend) == "1");
    EXPECT_EQ(boxes.end_process_tree, std::string(c.want_end_tree) == "1");
  }
}

// The first character is the flag and LeadingNumber reads the rest: "0 32" skips the space and
// gives 32, "0abc" gives 0, "0-5" gives 0 although LeadingNumber("-5") is -5, and "099999999999"
// saturates at INT32_MAX.
TEST(SettingsLoad, BoosterFactorIsTheNumberAfterTheFlag) {
  struct Case {
    const char* memboo;
    const char* want_flag;
    int32_t want_factor;
  };
  const Case cases[] = {
      {"016", "0", 16},        {"1", "1", 0},       {"116", "1", 16},
      {"0abc", "0", 0},        {"0 32", "0", 32},   {"0-5", "0", 0},
      {"099999999999", "0", INT32_MAX},
  };
  for (const Case& c : cases) {
    MemoryStore store;
    store.values = {{Option::kWarmess, "1"}, {Option::kMemboo, c.memboo}};
    Settings s = LoadSettings(store);
    SCOPED_TRACE(c.memboo);
    EXPECT_EQ(s.memboo, c.want_flag);
    EXPECT_EQ(s.booster_factor, c.want_factor);
  }
}

// Only warmess "1" sets system_process at start-up, which is why the first-start test sees "1"
// there.
TEST(SettingsLoad, ProcessScopeFollowsWarningAndQuarantine) {
  // Warnings shown: the shield asks, so automatic quarantine is off for
  // this run whatever is stored.
  MemoryStore shown;
  shown.values = {{Option::kWarmess, "1"}, {Option::kAutoqua, "1"}};
  EXPECT_EQ(LoadSettings(shown).autoqua, "0");

  // Neither warnings nor quarantine: no process scope at all.
  MemoryStore neither;
  neither.values = {{Option::kWarmess, "0"}};
  Settings s = LoadSettings(neither);
  EXPECT_EQ(s.aqua, "");
  EXPECT_EQ(s.system_process, "");
  EXPECT_FALSE(MirrorSettings(s).system_process);
}

// Each row starts from system_process "1", so a row whose aqua comes back empty shows whether the
// flag was kept or cleared; an aqua that is read sets system_process to its opposite ("1" gives
// "0").
TEST(SettingsReread, PicksUpValuesChangedOutsideTheProgram) {
  struct Case {
    const char* warmess;
    const char* autoqua;
    const char* aqua;
    const char* want_autoqua;
    const char* want_aqua;
    const char* want_system;
  };
  // When warmess and autoqua are both unset, autoqua still comes back "0" rather than empty.
  const Case cases[] = {
      // No warning, no quarantine: scope cleared, aqua not even read.
      {"0", "", "1", "0", "", ""},
      {"", "0", "0", "0", "", ""},
      // Warnings on: the scope is read.
      {"1", "", "1", "0", "1", "0"},
      {"1", "0", "0", "0", "0", "1"},
      // Quarantine switched on by hand: picked up.
      {"0", "1", "0", "1", "0", "1"},
      {"0", "1", "", "1", "", "1"},  // aqua unset: the flag keeps its value
  };
  for (const Case& c : cases) {
    MemoryStore store;
    Settings s;
    s.warmess = c.warmess;
    s.system_process = "1";
    store.values = {{Option::kAutoqua, c.autoqua}, {Option::kAqua, c.aqua}};
    RereadSettings(s, store);
    SCOPED_TRACE(std::string("warmess=") + c.warmess + " autoqua=" + c.autoqua +
                 " aqua=" + c.aqua);
    EXPECT_EQ(s.autoqua, c.want_autoqua);
    EXPECT_EQ(s.aqua, c.want_aqua);
    EXPECT_EQ(s.system_process, c.want_system);
    // The reread only reads: nothing is ever written back, whatever it changed in memory.
    EXPECT_TRUE(store.writes.empty());
  }
}

// A missing asca resets the in-memory "1" to "0" on the reread; only a stored "1" keeps it.
TEST(SettingsReread, ExternalDriveOptionDefaultsToScan) {
  MemoryStore store;
  Settings s;
  s.asca = "1";
  RereadSettings(s, store);
  EXPECT_EQ(s.asca, "0");
  store.values[Option::kAsca] = "1";
  RereadSettings(s, store);
  EXPECT_EQ(s.asca, "1");
}

// WriteOption copies the value into Settings whatever the store answers and returns the store's
// result, so memory and store can differ after a refusal.
TEST(SettingsWrite, CopyChangesEvenWhenTheStoreRefuses) {
  MemoryStore store;
  Settings s;
  EXPECT_TRUE(WriteOption(s, store, Option::kSndmess, "1"));
  EXPECT_EQ(store.values[Option::kSndmess], "1");
  EXPECT_EQ(s.sndmess, "1");

  store.refuse_writes = true;
  // opend is set to "0" in memory although the refused write leaves the store without it.
  EXPECT_FALSE(WriteOption(s, store, Option::kOpend, "0"));
  EXPECT_EQ(s.opend, "0");
  EXPECT_EQ(store.values.count(Option::kOpend), 0u);
}

// WriteBoosterOption stores the flag character followed by the number text, e.g. '0' + "16" =
// "016", but in memory sets only memboo and leaves booster_factor untouched.
TEST(SettingsWrite, BoosterStoresFlagAndNumberButKeepsFlagInMemory) {
  MemoryStore store;
  Settings s;
  s.booster_factor = 7;
  EXPECT_TRUE(WriteBoosterOption(s, store, '0', "16"));
  EXPECT_EQ(store.values[Option::kMemboo], "016");
  EXPECT_EQ(s.memboo, "0");
  EXPECT_EQ(s.booster_factor, 7);  // the amount is the handler's to set

  // Read back at the next start: flag and factor apart again.
  Settings next = LoadSettings(store);
  EXPECT_EQ(next.memboo, "0");
  EXPECT_EQ(next.booster_factor, 16);
}

// optemp "1" ticks only all_temp_files, "0" only exe_temp_files, empty neither; protype "0" is
// kBasic, "2" kExpert, and both "1" and empty give kTotal.
TEST(SettingsMirror, TempTypeAndProtectionLevel) {
  struct Case {
    const char* optemp;
    const char* protype;
    bool all;
    bool exe;
    ProtectionLevel level;
  };
  const Case cases[] = {
      {"1", "0", true, false, ProtectionLevel::kBasic},
      {"0", "1", false, true, ProtectionLevel::kTotal},
      {"", "", false, false, ProtectionLevel::kTotal},
      {"", "2", false, false, ProtectionLevel::kExpert},
  };
  for (const Case& c : cases) {
    Settings s;
    s.optemp = c.optemp;
    s.protype = c.protype;
    ShieldOptionsModel boxes = MirrorSettings(s);
    SCOPED_TRACE(std::string("optemp=") + c.optemp + " protype=" + c.protype);
    EXPECT_EQ(boxes.all_temp_files, c.all);
    EXPECT_EQ(boxes.exe_temp_files, c.exe);
    EXPECT_EQ(boxes.protection, c.level);
  }
}

// LeadingNumber skips leading spaces, takes an optional minus and stops at the first non-digit;
// text starting with anything else is 0, and results clamp to the int32 range ("2147483648" gives
// INT32_MAX). TrimSpaces removes only outer spaces.
TEST(SettingsText, LeadingNumberAndTrim) {
  EXPECT_EQ(LeadingNumber(""), 0);
  EXPECT_EQ(LeadingNumber("16"), 16);
  EXPECT_EQ(LeadingNumber("  42x"), 42);
  EXPECT_EQ(LeadingNumber("-3"), -3);
  EXPECT_EQ(LeadingNumber("x1"), 0);
  EXPECT_EQ(LeadingNumber("2147483648"), INT32_MAX);
  EXPECT_EQ(LeadingNumber("-99999999999"), INT32_MIN);
  EXPECT_EQ(TrimSpaces(std::string(255, ' ')), "");
  EXPECT_EQ(TrimSpaces("  1 "), "1");
  EXPECT_EQ(TrimSpaces("a b"), "a b");
}

// The booster's reload while it is off: a missing value takes its start-up
// default instead of a blank that would switch the sweeps on (or untick
// their boxes).
TEST(SettingsBoosterReload, MissingValuesTakeTheirDefaults) {
  // On an empty store the reload applies the start-up defaults without writing: tsmg "1" with
  // opend and end_tree cleared, as for an unset tsmg at load, and detemp and detempi "1".
  MemoryStore store;
  Settings s;
  s.tsmg = "0";
  s.opend = "1";
  s.end_tree = "0";
  s.detemp = "0";
  s.detempi = "0";
  ReloadBoosterOffSettings(s, store);
  EXPECT_EQ(s.tsmg, "1");
  EXPECT_EQ(s.opend, "");
  EXPECT_EQ(s.end_tree, "");
  EXPECT_EQ(s.detemp, "1");
  EXPECT_EQ(s.detempi, "1");
  EXPECT_TRUE(store.writes.empty());

  // Now tsmg is stored, so the in-memory opend "0" stays; detempi "1" then ticks
  // temp_internet_delete_off through the mirror.
  store.values = {{Option::kTsmg, "0"}, {Option::kDetemp, "0"}, {Option::kDetempi, "1"}};
  s.opend = "0";
  ReloadBoosterOffSettings(s, store);
  EXPECT_EQ(s.tsmg, "0");
  EXPECT_EQ(s.opend, "0");  // a stored tsmg leaves the end mode alone
  EXPECT_EQ(s.detemp, "0");
  EXPECT_EQ(s.detempi, "1");
  EXPECT_TRUE(MirrorSettings(s).temp_internet_delete_off);
}

// Each option's stored value name is its lower-case field name, and assigning through
// Settings::Copy lands in the matching field, checked here for warmess, asca and memboo.
TEST(SettingsOptions, ValueNamesAreTheStoredOnes) {
  const std::pair<Option, const char*> names[] = {
      {Option::kWarmess, "warmess"}, {Option::kAutoqua, "autoqua"}, {Option::kAqua, "aqua"},
      {Option::kSndmess, "sndmess"}, {Option::kTsmg, "tsmg"},       {Option::kOpend, "opend"},
      {Option::kDetemp, "detemp"},   {Option::kDetempi, "detempi"}, {Option::kOptemp, "optemp"},
      {Option::kProtype, "protype"}, {Option::kMemboo, "memboo"},   {Option::kAsca, "asca"}};
  Settings s;
  for (const auto& [option, name] : names) {
    EXPECT_EQ(OptionValueName(option), name);
    s.Copy(option) = name;
  }
  EXPECT_EQ(s.warmess, "warmess");
  EXPECT_EQ(s.asca, "asca");
  EXPECT_EQ(s.memboo, "memboo");
}

}  // namespace
}  // namespace karvo
