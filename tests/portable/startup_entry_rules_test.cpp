// The start-up entry watch's decisions without the registry: the names it
// never judges, the file a value runs, the tag and log texts, and the
// memory that lets a value that stays warn once.
#include "scan/startup_entry_rules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace karvo::scan {
namespace {

TEST(StartupEntryRules, OptionsOwnEntryAndDefaultValueAreNeverJudged) {
  struct Case {
    const char* name;
    bool never_judged;
  };
  const Case cases[] = {
      {"tsmg", true},      {"TSMG", true},   {"KARVO_AV", true}, {"karvo_me", true},
      {"", true},          {"tsmg2", false}, {"KARVO", false},   {"Ghost", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsNeverJudgedValueName(c.name), c.never_judged) << c.name;
}

TEST(StartupEntryRules, EntryFileIsTheShortestPrefixThatNamesAFile) {
  const std::set<std::string> files = {"C:\\a", "C:\\a b.exe", "C:\\Program Files\\App\\app.exe"};
  const FindEntryFile find = [&](const std::string& prefix) -> std::optional<std::string> {
    if (files.count(prefix)) return "found:" + prefix;
    return std::nullopt;
  };
  struct Case {
    const char* data;
    std::optional<std::string> file;
  };
  const Case cases[] = {
      // Quotes go before the prefixes are tried; arguments stay behind.
      {"\"C:\\Program Files\\App\\app.exe\" /min", "found:C:\\Program Files\\App\\app.exe"},
      {"C:\\a b.exe", "found:C:\\a"},
      {"C:\\missing\\ghost.exe", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(EntryFile(c.data, find), c.file) << c.data;
}

TEST(StartupEntryRules, DeleteTagWritesTheRootAsSignedDecimal) {
  EXPECT_EQ(DeleteTag(0x80000001u, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Ghost"),
            "Delete|-2147483647|Software\\Microsoft\\Windows\\CurrentVersion\\Run|Ghost");
  EXPECT_EQ(RootCodeText(0x80000002u), "-2147483646");
  EXPECT_EQ(LastPartOfLocation("HKEY_CURRENT_USER\\Software\\Run\\Ghost"), "Ghost");
  EXPECT_EQ(LastPartOfLocation("(Default)"), "(Default)");
}

TEST(StartupEntryRules, LogTextHoldsWhatPutsTheValueBack) {
  EXPECT_EQ(ValueDeletionLogText("HKEY_CURRENT_USER", "Software\\Run", "Gh\xC3\xB6st", 2,
                                 "%TEMP%\\x.exe"),
            "Deleting start-up value: key HKEY_CURRENT_USER\\Software\\Run, name \"Gh\xC3\xB6st\", "
            "type REG_EXPAND_SZ, data \"%TEMP%\\x.exe\"");
  // A line break in the data cannot start a line of its own.
  EXPECT_EQ(ValueDeletionLogText("HKEY_LOCAL_MACHINE", "K", "n", 1, "a\r\nb"),
            "Deleting start-up value: key HKEY_LOCAL_MACHINE\\K, name \"n\", type REG_SZ, "
            "data \"a<0x0D><0x0A>b\"");
}

TEST(WarnedEntries, AValueThatStaysWarnsOnceAndAgainAfterItWasGone) {
  WarnedEntries warned;
  const std::string key = "HKCU\\Run";
  warned.BeginWalk(key);
  EXPECT_TRUE(warned.Note(key, "a"));
  EXPECT_TRUE(warned.Note(key, "b"));
  warned.EndWalk(key);

  warned.BeginWalk(key);
  EXPECT_FALSE(warned.Note(key, "a"));  // still there: no second warning
  EXPECT_TRUE(warned.Note("HKLM\\Run", "a")) << "keys are apart";
  warned.EndWalk(key);  // "b" was not met: forgotten

  warned.BeginWalk(key);
  EXPECT_FALSE(warned.Note(key, "a"));
  EXPECT_TRUE(warned.Note(key, "b"));
  warned.EndWalk(key);
}

TEST(WarnedEntries, ANestedWalkOfTheSameKeyWarnsNothingTwice) {
  WarnedEntries warned;
  const std::string key = "HKCU\\Run";
  warned.BeginWalk(key);
  EXPECT_TRUE(warned.Note(key, "a"));
  // The warning's message loop runs the watch again on the same key.
  warned.BeginWalk(key);
  EXPECT_FALSE(warned.Note(key, "a"));
  EXPECT_TRUE(warned.Note(key, "b"));
  warned.EndWalk(key);
  EXPECT_FALSE(warned.Note(key, "b"));
  warned.EndWalk(key);

  warned.BeginWalk(key);
  EXPECT_FALSE(warned.Note(key, "a"));
  EXPECT_FALSE(warned.Note(key, "b"));
  warned.EndWalk(key);
}

}  // namespace
}  // namespace karvo::scan
