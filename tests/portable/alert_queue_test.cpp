// The shield's alerts: one window at a time, the rest in the order the
// findings came, each finding once.
#include <gtest/gtest.h>

#include <string>

#include "shield/models/alert_queue.h"

namespace karvo {
namespace {

ShieldAlert File(const std::string& location, const std::string& threat = "Trojan") {
  ShieldAlert a;
  a.kind = ShieldAlert::Kind::kFile;
  a.headline = "Virus found!";
  a.threat = threat;
  a.location = location;
  return a;
}

ShieldAlert Registry(const std::string& value_name) {
  ShieldAlert a;
  a.kind = ShieldAlert::Kind::kRegistry;
  a.headline = "Registry Virus found!";
  a.root = 0x80000001u;
  a.key_path = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  a.value_name = value_name;
  a.threat = value_name;
  a.location = a.key_path;
  return a;
}

TEST(AlertQueue, TheFirstShowsAtOnceTheOthersWaitTheirTurnInOrder) {
  AlertQueue q;
  EXPECT_EQ(q.Add(File("C:\\a.exe")), File("C:\\a.exe"));
  // While it is open, later findings of either kind wait: the checks that
  // raised them have gone on.
  EXPECT_FALSE(q.Add(Registry("tsmgr")).has_value());
  EXPECT_FALSE(q.Add(File("C:\\b.exe")).has_value());
  EXPECT_TRUE(q.open());
  EXPECT_EQ(q.waiting(), 2u);
  EXPECT_EQ(q.Next(), Registry("tsmgr"));
  EXPECT_EQ(q.Next(), File("C:\\b.exe"));
  EXPECT_FALSE(q.Next().has_value());
  EXPECT_FALSE(q.open());
  // Nothing open: the next finding shows at once again.
  EXPECT_EQ(q.Add(File("C:\\c.exe")), File("C:\\c.exe"));
}

TEST(AlertQueue, AFindingOpenOrWaitingIsNotAlertedTwice) {
  AlertQueue q;
  ASSERT_TRUE(q.Add(File("C:\\a.exe")).has_value());
  EXPECT_FALSE(q.Add(File("C:\\a.exe")).has_value());  // the one open
  EXPECT_FALSE(q.Add(File("C:\\b.exe")).has_value());
  EXPECT_FALSE(q.Add(File("C:\\b.exe")).has_value());  // one waiting
  // Another threat in the same file is another finding.
  EXPECT_FALSE(q.Add(File("C:\\b.exe", "Worm")).has_value());
  EXPECT_EQ(q.waiting(), 2u);
  EXPECT_EQ(q.Next(), File("C:\\b.exe"));
  EXPECT_EQ(q.Next(), File("C:\\b.exe", "Worm"));
  // Once closed, the same finding may be raised again by whoever judges it
  // new (the warning windows remember the files they warned about).
  EXPECT_FALSE(q.Next().has_value());
  EXPECT_TRUE(q.Add(File("C:\\a.exe")).has_value());
}

}  // namespace
}  // namespace karvo
