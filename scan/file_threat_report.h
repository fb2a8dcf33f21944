// What the file checks and the suspect reports show in the main window, as
// a port the window side implements: the current file, the rows of the file
// threat list ListView1 with their counter, the duplicate test of the
// suspect reports, the detection beep and a yield to the message loop.
// The routines of scan/ never reach the window's model themselves.
#pragma once

#include <string>

#include "detect/file_threat_row.h"
#include "detect/suspect_report.h"

namespace karvo::scan {

class FileThreatReport {
 public:
  virtual ~FileThreatReport() = default;
  // txtPosisi shows the file being examined.
  virtual void ShowCurrentFile(const std::string& path) = 0;
  // Adds a ListView1 row with the file's date and `scan_status` ("" for an
  // on-demand find, "RTP Warning" for the shield's); then LblJmlInf shows
  // the number of rows.
  virtual void AddFileThreat(const FileThreatRow& row, const std::string& scan_status) = 0;
  // True when a row already keeps a suspect report of this kind for `path`
  // from being added (BlocksSuspectReport over the rows).
  virtual bool SuspectListed(SuspectReportKind kind, const std::string& path) = 0;
  virtual void DetectionBeep() = 0;
  // Lets the message loop run once.
  virtual void YieldOnce() = 0;
};

}  // namespace karvo::scan
