// Decisions of the periodic sweep: status blink, external drives, impostor
// start-up names, and the options an external-drive scan sets aside.
#include <gtest/gtest.h>

#include <string>

#include "shell/models/periodic_sweep_rules.h"

namespace karvo {
namespace {

TEST(StatusBlink, EveryTenthSweepEmptiesOrRefills) {
  StatusBlink blink;
  std::string label = "Ready";
  for (int i = 1; i < 10; ++i) EXPECT_FALSE(blink.Tick(label, "Ready"));
  EXPECT_TRUE(blink.Tick(label, "Ready"));
  EXPECT_EQ(label, "");
  for (int i = 1; i < 10; ++i) blink.Tick(label, "Ready");
  EXPECT_TRUE(blink.Tick(label, "Ready"));
  EXPECT_EQ(label, "Ready");
}

TEST(ExternalDrives, ScannedOnceUntilRemovedAndInsertedAgain) {
  ExternalDrives drives;
  // Before the popup nothing happens and nothing is remembered.
  EXPECT_EQ(drives.Decide("E:", 3, "0", false, true), ExternalDriveStep::kNothing);
  EXPECT_EQ(drives.Decide("E:", 3, "0", true, true), ExternalDriveStep::kScan);
  EXPECT_EQ(drives.last(), "E:");
  for (int tick = 0; tick < 3; ++tick)
    EXPECT_EQ(drives.Decide("E:", 3, "0", true, true), ExternalDriveStep::kNothing);
  // Removed (no file in its root), then back.
  EXPECT_EQ(drives.Decide("E:", 0, "0", true, true), ExternalDriveStep::kNothing);
  EXPECT_EQ(drives.last(), "");
  EXPECT_EQ(drives.Decide("E:", 2, "0", true, true), ExternalDriveStep::kScan);
}

TEST(ExternalDrives, TwoDrivesAreEachHandledOnce) {
  ExternalDrives drives;
  int scans = 0;
  for (int tick = 0; tick < 4; ++tick) {
    for (const char* drive : {"E:", "G:"})
      scans += drives.Decide(drive, 1, "0", true, false) == ExternalDriveStep::kScan;
  }
  EXPECT_EQ(scans, 2);
}

TEST(ExternalDrives, NoticeOnceWhenAutoScanIsOff) {
  ExternalDrives drives;
  // Not during start-up.
  EXPECT_EQ(drives.Decide("E:", 1, "1", true, true), ExternalDriveStep::kNothing);
  EXPECT_EQ(drives.Decide("E:", 1, "1", true, false), ExternalDriveStep::kNotice);
  EXPECT_EQ(drives.Decide("E:", 1, "1", true, false), ExternalDriveStep::kNothing);
  // An empty drive is neither scanned nor announced.
  EXPECT_EQ(drives.Decide("F:", 0, "1", true, false), ExternalDriveStep::kNothing);
  EXPECT_EQ(drives.Decide("F:", 0, "0", true, false), ExternalDriveStep::kNothing);
}

TEST(DriveScanOptions, AutoQuarantineComesBackAndWarningsFollow) {
  for (bool ticked : {true, false}) {
    DriveScanOptions o{ticked, true, ticked ? "1" : "0", "1"};
    const bool was = SetAsideAutoQuarantine(o);
    EXPECT_FALSE(o.auto_quarantine);
    EXPECT_EQ(o.autoqua, "0");
    PutBackAutoQuarantine(o, was);
    EXPECT_EQ(o.auto_quarantine, ticked);
    EXPECT_EQ(o.autoqua, ticked ? "1" : "0");
    EXPECT_EQ(o.message_warning, !ticked);
    EXPECT_EQ(o.warmess, ticked ? "0" : "1");
  }
}

TEST(ImpostorNames, AnyDataEndsTheImageAsOpendSays) {
  EXPECT_EQ(ImpostorEnding("C:\\x\\ctfmon.exe", "", "1"), EndMode::kProcessAlone);
  EXPECT_EQ(ImpostorEnding("", "anything", "0"), EndMode::kProcessTree);
  EXPECT_EQ(ImpostorEnding("x", "", ""), EndMode::kNone);
  EXPECT_EQ(ImpostorEnding("", "", "1"), EndMode::kNone);
  EXPECT_EQ(ImpostorImage("ctfmon"), "ctfmon.exe");
  // Three names under the user's Run key, nine under the machine's keys.
  int user = 0;
  for (const ImpostorEntry& e : kImpostorEntries) user += e.root == kRootCurrentUser;
  EXPECT_EQ(user, 3);
}

}  // namespace
}  // namespace karvo
