// The decisions and texts of putting a heuristic suspect into the main
// window's detection list or the shield's warning window. The list itself,
// the file's attributes and its processes belong to the Windows side, which
// runs: exclusion (IsForeign) -> duplicate test -> attributes and processes ->
// SuspectTextAllowsReport -> HeuristicLabel -> SuspectRow.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "detect/file_threat_row.h"

namespace karvo {

enum class SuspectReportKind {
  kList,       // ReportSuspect: on-demand finds
  kRtp,        // ReportSuspectRtp: real-time finds, once per path
  kRtpAlways,  // ReportSuspectRtpAlways: real-time finds, no duplicate test
};

inline constexpr char kRtpWarningStatus[] = "RTP Warning";

// True when an existing row (its "File Name" column 5 and "Scan Status"
// column 6) keeps a report of this kind for `path` from being added. Paths
// are compared upper-cased.
bool BlocksSuspectReport(SuspectReportKind kind, std::string_view path,
                         std::string_view row_file_name, std::string_view row_scan_status);

// Whether the text the caller passed (sample or chunk) lets the report go on:
// not when it is empty or its first byte marks a file the heuristics have
// been seen to mistake (0, 2, 3, 21, 63, 184; for "...LSASS.EXE" also 88 and
// 101; for "...SVCHOST.EXE" also 68, 187 and 252).
bool SuspectTextAllowsReport(std::string_view path, std::string_view text);

// The row of the file threat list: scanning type "exploit File", threat
// type "Suspected file" (row drawn green) when the label is a random name,
// else the label; the real-time kinds add the scan status "RTP Warning".
// The window layer adds the file's date and shows it.
struct SuspectRowTexts {
  FileThreatRow row;
  std::optional<std::string> scan_status;
};
SuspectRowTexts SuspectRow(SuspectReportKind kind, std::string_view path, uint64_t file_length,
                           std::string_view label);

// The fields of the warning window for a real-time suspect.
struct SuspectWarningTexts {
  std::string headline;  // Label37
  std::string detail;    // lblProcRun: the label
  std::string threat;    // TxVirus: the chunk of the pass that found the file
  std::string location;  // lblPathText: the path
};
SuspectWarningTexts SuspectWarning(std::string_view path, std::string_view label,
                                   std::string_view chunk);

}  // namespace karvo
