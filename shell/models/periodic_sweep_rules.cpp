/*
 * Holds the sweep's decisions that touch no window. StatusBlink counts sweeps, and ExternalDrives
 * keeps a set of handled drive names. The option helpers change each DriveScanOptions flag
 * together with its "1"/"0" copy.
 */
#include "shell/models/periodic_sweep_rules.h"

namespace karvo {

bool StatusBlink::Tick(std::string& label, const std::string& remembered) {
  // The count rises on every call, so only calls 10, 20, 30 and so on act.
  if (++count % 10 != 0) return false;
  if (!label.empty()) {
    label.clear();
    return true;
  }
  // With nothing remembered, an empty label stays empty and no change is reported.
  if (remembered.empty()) return false;
  label = remembered;
  return true;
}

ExternalDriveStep ExternalDrives::Decide(const std::string& drive, uint64_t root_files,
                                         std::string_view asca, bool popup_shown,
                                         bool startup_phase, bool scan_running) {
  // The drive is also cleared from last_ when it was the last one, so its next files count as a
  // new insertion.
  if (root_files < 1) {
    handled_.erase(drive);
    if (last_ == drive) last_.clear();
    return ExternalDriveStep::kNothing;
  }
  if (Handled(drive)) return ExternalDriveStep::kNothing;
  ExternalDriveStep step = ExternalDriveStep::kNothing;
  if (asca == "0" && popup_shown) {
    if (scan_running) return ExternalDriveStep::kNothing;
    step = ExternalDriveStep::kScan;
  } else if (asca == "1" && !startup_phase) {
    step = ExternalDriveStep::kNotice;
  }
  // Only a scan or a notice marks the drive. Asca "1" during start-up marks nothing, so the notice
  // comes on the first sweep after it.
  if (step != ExternalDriveStep::kNothing) {
    handled_.insert(drive);
    last_ = drive;
  }
  return step;
}

bool SetAsideAutoQuarantine(DriveScanOptions& o) {
  const bool was = o.auto_quarantine;
  o.auto_quarantine = false;
  o.autoqua = "0";
  return was;
}

void PutBackAutoQuarantine(DriveScanOptions& o, bool was_ticked) {
  o.auto_quarantine = was_ticked;
  o.autoqua = was_ticked ? "1" : "0";
  o.message_warning = !was_ticked;
  o.warmess = was_ticked ? "0" : "1";
}

}  // namespace karvo
