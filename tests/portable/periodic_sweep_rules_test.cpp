// Decisions of the periodic sweep: status blink, external drives and the
// options an external-drive scan sets aside.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The external drives' decisions, sweep after sweep: each sequence is what
// the sweeps see of the drives and what each decides.
constexpr auto kScan = ExternalDriveStep::kScan;
constexpr auto kNotice = ExternalDriveStep::kNotice;
constexpr auto kNothing = ExternalDriveStep::kNothing;

struct DriveStep {
  const char* drive;
  uint64_t files;  // in its root
  const char* asca;
  bool popup_shown;
  bool startup_phase;
  bool scan_running;  // an on-demand scan
  ExternalDriveStep expected;
  const char* last_after = nullptr;  // LastExtDrive afterwards, when checked
  int handled_after = -1;            // whether the drive is remembered, when checked (0/1)
};

struct DriveSequence {
  const char* what;
  std::vector<DriveStep> steps;
};

TEST(ExternalDrives, DecisionsSweepAfterSweep) {
  const DriveSequence sequences[] = {
      {"scanned once until removed and inserted again",
       {// Before the popup nothing happens and nothing is remembered.
        {"E:", 3, "0", false, true, false, kNothing, "", 0},
        {"E:", 3, "0", true, true, false, kScan, "E:", 1},
        {"E:", 3, "0", true, true, false, kNothing},
        {"E:", 3, "0", true, true, false, kNothing},
        {"E:", 3, "0", true, true, false, kNothing, "E:"},
        // Removed (no file in its root), then back.
        {"E:", 0, "0", true, true, false, kNothing, "", 0},
        {"E:", 2, "0", true, true, false, kScan, "E:"}}},
      {"two drives are each handled once, not alternately",
       {{"E:", 1, "0", true, false, false, kScan},
        {"G:", 1, "0", true, false, false, kScan, "G:"},
        {"E:", 1, "0", true, false, false, kNothing},
        {"G:", 1, "0", true, false, false, kNothing},
        {"E:", 1, "0", true, false, false, kNothing},
        {"G:", 1, "0", true, false, false, kNothing, "G:", 1}}},
      {"a drive inserted during the user's own scan waits for its end",
       {{"E:", 4, "0", true, false, true, kNothing},
        {"E:", 4, "0", true, false, true, kNothing},
        {"E:", 4, "0", true, false, true, kNothing, nullptr, 0},
        {"E:", 4, "0", true, false, false, kScan},
        {"E:", 4, "0", true, false, false, kNothing},
        // Scanned before, it stays handled through a later on-demand scan,
        // and is forgotten when pulled out during it.
        {"E:", 4, "0", true, false, true, kNothing, nullptr, 1},
        {"E:", 0, "0", true, false, true, kNothing, nullptr, 0}}},
      {"with automatic scans off the notice comes once, not during start-up",
       {{"E:", 1, "1", true, true, false, kNothing},
        {"E:", 1, "1", true, false, false, kNotice, "E:", 1},
        {"E:", 1, "1", true, false, false, kNothing},
        // An empty drive is neither scanned nor announced.
        {"F:", 0, "1", true, false, false, kNothing, nullptr, 0},
        {"F:", 0, "0", true, false, false, kNothing, nullptr, 0}}},
  };
  for (const DriveSequence& sequence : sequences) {
    ExternalDrives drives;
    int n = 0;
    for (const DriveStep& s : sequence.steps) {
      ++n;
      EXPECT_EQ(drives.Decide(s.drive, s.files, s.asca, s.popup_shown, s.startup_phase,
                              s.scan_running),
                s.expected)
          << sequence.what << ", sweep " << n;
      if (s.last_after) {
        EXPECT_EQ(drives.last(), s.last_after) << sequence.what << ", sweep " << n;
      }
      if (s.handled_after >= 0) {
        EXPECT_EQ(drives.Handled(s.drive), s.handled_after == 1) << sequence.what << ", sweep " << n;
      }
    }
  }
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

}  // namespace
}  // namespace karvo
