// The shield's option handlers: the values each click writes, in order, and
// the partner boxes it keeps consistent, from the boxes' states a user
// meets.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shield/models/shield_options_rules.h"

namespace karvo {
namespace {

// The registry writes of a click, as (name, stored text).
std::vector<std::pair<std::string, std::string>> Stored(const OptionClickResult& r) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const OptionChange& c : r.changes)
    if (c.stored) out.emplace_back(c.name, *c.stored);
  return out;
}

// The last copy a click leaves for `name`; nothing when it changes none.
std::optional<std::string> LastCopy(const OptionClickResult& r, const std::string& name) {
  std::optional<std::string> copy;
  for (const OptionChange& c : r.changes)
    if (c.name == name) copy = c.copy;
  return copy;
}

using Writes = std::vector<std::pair<std::string, std::string>>;

TEST(ShieldOptions, TaskManagerOffLocksTheEndModeBoxes) {
  ShieldOptionBoxes boxes;
  boxes.checked.end_process = true;
  OptionClickResult r = ClickOption(boxes, OptionControl::kTaskMgr, true, 16);
  EXPECT_EQ(Stored(r), (Writes{{"tsmg", "1"}, {"opend", ""}}));
  EXPECT_FALSE(boxes.checked.end_process);
  EXPECT_FALSE(boxes.checked.end_process_tree);
  EXPECT_FALSE(IsEnabled(boxes, OptionControl::kEndProcess));
  EXPECT_FALSE(IsEnabled(boxes, OptionControl::kEndProcessTree));

  // Clicking either box now stores nothing.
  for (OptionControl c : {OptionControl::kEndProcess, OptionControl::kEndProcessTree}) {
    EXPECT_TRUE(ClickOption(boxes, c, true, 16).changes.empty());
  }
  // Switched back on: both boxes can be used again.
  ShieldOptionBoxes after = boxes;
  after.checked.end_process = after.checked.end_process_tree = false;
  ClickOption(after, OptionControl::kTaskMgr, false, 16);
  EXPECT_TRUE(IsEnabled(after, OptionControl::kEndProcess));
  EXPECT_TRUE(IsEnabled(after, OptionControl::kEndProcessTree));
}

struct PairCase {
  const char* name;
  OptionControl control;
  bool checked;
  Writes writes;  // in the order the handlers make them
  OptionControl partner;
  bool partner_checked;
};

class ShieldOptionPairs : public ::testing::TestWithParam<PairCase> {};

// A click on one box of a pair sets its partner to the opposite state; the
// partner's own handler then runs once, so the value the pair leaves is the
// clicked box's.
TEST_P(ShieldOptionPairs, LeaveThePartnerOppositeAndTheClickedBoxsValue) {
  const PairCase& c = GetParam();
  ShieldOptionBoxes boxes;
  boxes.checked.message_warning = true;  // the process-scope pair is usable
  boxes.enabled.all_process = boxes.enabled.system_process = true;
  // Start from the opposite of each pair's click.
  boxes.checked.end_process = !c.checked;
  boxes.checked.end_process_tree = c.checked;
  boxes.checked.all_temp_files = !c.checked;
  boxes.checked.exe_temp_files = c.checked;
  boxes.checked.all_process = !c.checked;
  boxes.checked.system_process = c.checked;
  if (c.control == OptionControl::kEndProcessTree || c.control == OptionControl::kFileTypeExe ||
      c.control == OptionControl::kAutoQua2) {
    // The clicked box is the second of its pair.
    boxes.checked.end_process = c.checked;
    boxes.checked.end_process_tree = !c.checked;
    boxes.checked.all_temp_files = c.checked;
    boxes.checked.exe_temp_files = !c.checked;
    boxes.checked.all_process = c.checked;
    boxes.checked.system_process = !c.checked;
  }
  OptionClickResult r = ClickOption(boxes, c.control, c.checked, 16);
  EXPECT_EQ(Stored(r), c.writes);
  EXPECT_EQ(IsChecked(boxes, c.control), c.checked);
  EXPECT_EQ(IsChecked(boxes, c.partner), c.partner_checked);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, ShieldOptionPairs,
    ::testing::Values(
        PairCase{"EndProcessOn", OptionControl::kEndProcess, true, {{"opend", "1"}, {"opend", "1"}},
                 OptionControl::kEndProcessTree, false},
        PairCase{"EndProcessTreeOn", OptionControl::kEndProcessTree, true,
                 {{"opend", "0"}, {"opend", "0"}}, OptionControl::kEndProcess, false},
        PairCase{"EndProcessOff", OptionControl::kEndProcess, false,
                 {{"opend", "0"}, {"opend", "0"}}, OptionControl::kEndProcessTree, true},
        PairCase{"AllTempOff", OptionControl::kFileTypeAll, false,
                 {{"optemp", "0"}, {"optemp", "0"}}, OptionControl::kFileTypeExe, true},
        PairCase{"ExeTempOn", OptionControl::kFileTypeExe, true, {{"optemp", "0"}, {"optemp", "0"}},
                 OptionControl::kFileTypeAll, false},
        PairCase{"SystemProcessOn", OptionControl::kAutoQua2, true, {{"aqua", "0"}, {"aqua", "0"}},
                 OptionControl::kAutoQua1, false},
        PairCase{"AllProcessOn", OptionControl::kAutoQua1, true, {{"aqua", "1"}, {"aqua", "1"}},
                 OptionControl::kAutoQua2, false}),
    [](const ::testing::TestParamInfo<PairCase>& p) { return p.param.name; });

TEST(ShieldOptions, BothTempBoxesOffLockTheTypeBoxesUntilEitherIsOnAgain) {
  ShieldOptionBoxes boxes;
  boxes.checked.temp_delete_off = true;
  boxes.checked.all_temp_files = true;
  OptionClickResult r = ClickOption(boxes, OptionControl::kAutoDelTempInt, true, 16);
  EXPECT_EQ(Stored(r), (Writes{{"detempi", "1"}, {"optemp", ""}}));
  EXPECT_FALSE(boxes.checked.all_temp_files);
  EXPECT_FALSE(boxes.checked.exe_temp_files);
  EXPECT_FALSE(IsEnabled(boxes, OptionControl::kFileTypeAll));
  EXPECT_FALSE(IsEnabled(boxes, OptionControl::kFileTypeExe));
  // A type box changed meanwhile stores nothing.
  EXPECT_TRUE(ClickOption(boxes, OptionControl::kFileTypeAll, true, 16).changes.empty());
  boxes.checked.all_temp_files = false;

  r = ClickOption(boxes, OptionControl::kAutoDelTemp, false, 16);
  EXPECT_EQ(Stored(r), (Writes{{"detemp", "0"}}));
  EXPECT_TRUE(IsEnabled(boxes, OptionControl::kFileTypeAll));
  EXPECT_TRUE(IsEnabled(boxes, OptionControl::kFileTypeExe));
  EXPECT_FALSE(boxes.checked.all_temp_files);
  EXPECT_FALSE(boxes.checked.exe_temp_files);
}

TEST(ShieldOptions, WarningsOnSwitchTheAutomaticQuarantineOffAndLockIt) {
  ShieldOptionBoxes boxes;
  boxes.checked.auto_quarantine = true;
  boxes.checked.all_process = true;
  boxes.enabled.all_process = boxes.enabled.system_process = true;
  OptionClickResult r = ClickOption(boxes, OptionControl::kMessageWarning, true, 16);
  // The quarantine box's own handler runs as it is unticked.
  EXPECT_EQ(Stored(r), (Writes{{"warmess", "1"}, {"autoqua", "0"}}));
  EXPECT_EQ(LastCopy(r, "autoqua"), "0");
  EXPECT_FALSE(boxes.checked.auto_quarantine);
  EXPECT_FALSE(IsEnabled(boxes, OptionControl::kAutoQuaWarning));
  // Warnings on: the process scope stays usable and as it was.
  EXPECT_TRUE(boxes.checked.all_process);
  EXPECT_TRUE(IsEnabled(boxes, OptionControl::kAutoQua1));
}

TEST(ShieldOptions, NeitherWarningsNorQuarantineLeavesNoProcessScope) {
  ShieldOptionBoxes boxes;
  boxes.checked.message_warning = true;
  boxes.checked.system_process = true;
  boxes.enabled.all_process = boxes.enabled.system_process = true;
  boxes.enabled.auto_quarantine = false;
  OptionClickResult r = ClickOption(boxes, OptionControl::kMessageWarning, false, 16);
  EXPECT_EQ(Stored(r), (Writes{{"warmess", "0"}, {"aqua", ""}}));
  EXPECT_FALSE(boxes.checked.all_process);
  EXPECT_FALSE(boxes.checked.system_process);
  EXPECT_FALSE(IsEnabled(boxes, OptionControl::kAutoQua1));
  EXPECT_FALSE(IsEnabled(boxes, OptionControl::kAutoQua2));
  EXPECT_TRUE(IsEnabled(boxes, OptionControl::kAutoQuaWarning));
  // A scope box clicked now stores nothing.
  EXPECT_TRUE(ClickOption(boxes, OptionControl::kAutoQua1, true, 16).changes.empty());

  // The automatic quarantine switched on makes the scope usable again.
  boxes.checked.all_process = false;
  r = ClickOption(boxes, OptionControl::kAutoQuaWarning, true, 16);
  EXPECT_EQ(Stored(r), (Writes{{"autoqua", "1"}}));
  EXPECT_TRUE(IsEnabled(boxes, OptionControl::kAutoQua1));
  EXPECT_TRUE(IsEnabled(boxes, OptionControl::kAutoQua2));
}

TEST(ShieldOptions, TheBoosterBoxAndTheNumberBoxStoreTheFlagWithTheNumber) {
  ShieldOptionBoxes boxes;
  boxes.booster_text = "16";
  OptionClickResult r = ClickOption(boxes, OptionControl::kMemBooster, true, 16);
  EXPECT_EQ(boxes.booster_text, "0");
  ASSERT_FALSE(Stored(r).empty());
  EXPECT_EQ(Stored(r).back(), (std::pair<std::string, std::string>{"memboo", "10"}));
  EXPECT_EQ(LastCopy(r, "memboo"), "1");
  EXPECT_EQ(r.booster_amount, 0);

  // Typing with the booster off forces the box back to "0".
  r = ChangeBoosterText(boxes, "32", 0);
  EXPECT_EQ(boxes.booster_text, "0");
  EXPECT_EQ(Stored(r).back(), (std::pair<std::string, std::string>{"memboo", "10"}));

  // With the booster on, the number is taken as typed.
  boxes.checked.booster_off = false;
  r = ChangeBoosterText(boxes, "32", 0);
  EXPECT_EQ(Stored(r), (Writes{{"memboo", "032"}}));
  EXPECT_EQ(LastCopy(r, "memboo"), "0");
  EXPECT_EQ(r.booster_amount, 32);
  // A text that is no number keeps the amount.
  r = ChangeBoosterText(boxes, "3x", 32);
  EXPECT_EQ(Stored(r), (Writes{{"memboo", "03x"}}));
  EXPECT_FALSE(r.booster_amount.has_value());

  // Switched back on, the number box shows the amount.
  boxes.checked.booster_off = true;
  r = ClickOption(boxes, OptionControl::kMemBooster, false, 24);
  EXPECT_EQ(boxes.booster_text, "24");
  EXPECT_EQ(Stored(r).back(), (std::pair<std::string, std::string>{"memboo", "024"}));
}

TEST(ShieldOptions, ProtectionLevelsAndSingleBoxes) {
  struct Case {
    OptionControl control;
    bool checked;
    Writes writes;
  };
  const Case cases[] = {
      {OptionControl::kBasicProtection, true, {{"protype", "0"}}},
      {OptionControl::kTotalProtection, true, {{"protype", "1"}}},
      {OptionControl::kExpertProtection, true, {{"protype", "2"}}},
      {OptionControl::kSoundWarning, true, {{"sndmess", "1"}}},
      {OptionControl::kSoundWarning, false, {{"sndmess", "0"}}},
      {OptionControl::kAutoScan, true, {{"asca", "1"}}},
  };
  for (const Case& c : cases) {
    ShieldOptionBoxes boxes;
    EXPECT_EQ(Stored(ClickOption(boxes, c.control, c.checked, 16)), c.writes)
        << OptionCaption(c.control);
    EXPECT_TRUE(IsChecked(boxes, c.control) == c.checked) << OptionCaption(c.control);
  }
  ShieldOptionBoxes boxes;
  ClickOption(boxes, OptionControl::kExpertProtection, true, 16);
  EXPECT_FALSE(IsChecked(boxes, OptionControl::kTotalProtection));
}

}  // namespace
}  // namespace karvo
