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
  EXPECT_EQ(drives.Decide("E:", 3, "0", false, true, false), ExternalDriveStep::kNothing);
  EXPECT_EQ(drives.Decide("E:", 3, "0", true, true, false), ExternalDriveStep::kScan);
  EXPECT_EQ(drives.last(), "E:");
  for (int tick = 0; tick < 3; ++tick)
    EXPECT_EQ(drives.Decide("E:", 3, "0", true, true, false), ExternalDriveStep::kNothing);
  // Removed (no file in its root), then back.
  EXPECT_EQ(drives.Decide("E:", 0, "0", true, true, false), ExternalDriveStep::kNothing);
  EXPECT_EQ(drives.last(), "");
  EXPECT_EQ(drives.Decide("E:", 2, "0", true, true, false), ExternalDriveStep::kScan);
}

TEST(ExternalDrives, TwoDrivesAreEachHandledOnce) {
  ExternalDrives drives;
  int scans = 0;
  for (int tick = 0; tick < 4; ++tick) {
    for (const char* drive : {"E:", "G:"})
      scans += drives.Decide(drive, 1, "0", true, false, false) == ExternalDriveStep::kScan;
  }
  EXPECT_EQ(scans, 2);
}

// A drive inserted while the user's own scan runs is not swept in the
// middle of it: its scan comes on the first sweep after, once.
TEST(ExternalDrives, ADriveWaitsForTheOnDemandScan) {
  ExternalDrives drives;
  for (int tick = 0; tick < 3; ++tick)
    EXPECT_EQ(drives.Decide("E:", 4, "0", true, false, true), ExternalDriveStep::kNothing);
  EXPECT_FALSE(drives.Handled("E:"));
  EXPECT_EQ(drives.Decide("E:", 4, "0", true, false, false), ExternalDriveStep::kScan);
  EXPECT_EQ(drives.Decide("E:", 4, "0", true, false, false), ExternalDriveStep::kNothing);
  // A drive scanned before stays handled through a later on-demand scan,
  // and is forgotten when pulled out during it.
  EXPECT_EQ(drives.Decide("E:", 4, "0", true, false, true), ExternalDriveStep::kNothing);
  EXPECT_TRUE(drives.Handled("E:"));
  EXPECT_EQ(drives.Decide("E:", 0, "0", true, false, true), ExternalDriveStep::kNothing);
  EXPECT_FALSE(drives.Handled("E:"));
}

TEST(ExternalDrives, NoticeOnceWhenAutoScanIsOff) {
  ExternalDrives drives;
  // Not during start-up.
  EXPECT_EQ(drives.Decide("E:", 1, "1", true, true, false), ExternalDriveStep::kNothing);
  EXPECT_EQ(drives.Decide("E:", 1, "1", true, false, false), ExternalDriveStep::kNotice);
  EXPECT_EQ(drives.Decide("E:", 1, "1", true, false, false), ExternalDriveStep::kNothing);
  // An empty drive is neither scanned nor announced.
  EXPECT_EQ(drives.Decide("F:", 0, "1", true, false, false), ExternalDriveStep::kNothing);
  EXPECT_EQ(drives.Decide("F:", 0, "0", true, false, false), ExternalDriveStep::kNothing);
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
