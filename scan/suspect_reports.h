// The ways a heuristic suspect is reported: three into the main window's
// file threat list (ReportSuspect for on-demand finds, ReportSuspectRtp and
// ReportSuspectRtpAlways for real-time ones), and the shield's warning
// window (ReportSuspectWarning).
#pragma once

#include <functional>
#include <string>

#include "scan/check_context.h"
#include "scan/file_threat_report.h"
#include "scan/shield_warnings.h"

namespace karvo::scan {

// The list reports, given the file and the text the heuristic looked at
// (its sample or a chunk):
//  1. nothing for one of the program's own files or a boot file;
//  2. nothing when the list already holds the path: ReportSuspect skips a
//     row that is not a real-time one, ReportSuspectRtp a real-time one
//     ("RTP Warning"); ReportSuspectRtpAlways never skips;
//  3. the file's attributes become normal and the processes with its title
//     end (EndProcessesByTitle);
//  4. nothing more when the text's first byte marks a file the heuristics
//     are known to mistake (SuspectTextAllowsReport), or it is empty;
//  5. the row (SuspectRow) with the file's label (HeuristicLabel, which runs
//     the start-up check first and uses the text up), "RTP Warning" for the
//     real-time kinds; the counter; the detection beep.
// The design's word parameter is not taken: none of these steps reads it.
// The label's bytes part is worked out in the file's one read
// (LabelOfText); the report runs its start-up check. The forms without a
// label read the file once for it.
void ReportSuspectWithLabel(SuspectReportKind kind, const std::string& path, std::string& text,
                            const std::string& label, const CheckContext& context,
                            FileThreatReport& report);
void ReportSuspect(const std::string& path, std::string& text, const CheckContext& context,
                   FileThreatReport& report);
void ReportSuspectRtp(const std::string& path, std::string& text, const CheckContext& context,
                      FileThreatReport& report);
void ReportSuspectRtpAlways(const std::string& path, std::string& text,
                            const CheckContext& context, FileThreatReport& report);

// The warning report of the real-time checks (when warmess is not "0"): the
// label of the current chunk (HeuristicLabelOfChunk, which empties it), the
// warning texts (SuspectWarning, with the chunk as it was), one yield, then
// the shield's file warning (RtpHalt, warning beep, FrmWarning; not waited
// for).
void ReportSuspectWarning(const std::string& path, std::string& current_chunk,
                          const CheckContext& context, const std::function<void()>& yield,
                          ShieldWarnings& shield);

}  // namespace karvo::scan
