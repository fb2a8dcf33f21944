/*
 * Reports heuristic suspects either as rows in the file threat list or as shield warnings. The
 * four list-report entry points all pass into one `Report` helper, which differ only in the report
 * kind and whether a label is supplied. `Report` drops the program's own files and already-listed
 * paths, normalizes attributes, ends the file's processes and lets the text veto the report. It
 * then builds the label, checks the list again and finally adds the row and beeps. The warning
 * path labels the current chunk, yields once and then shows the shield's file warning.
 */
#include "scan/suspect_reports.h"

#include <windows.h>

#include "core/file_system.h"
#include "detect/own_files.h"
#include "detect/suspect_report.h"
#include "remedy/process_control.h"
#include "winapi/wide_text.h"

namespace karvo::scan {
namespace {

// `label`: the label's bytes part, or null to read the file for it.
void Report(SuspectReportKind kind, const std::string& path, std::string& text,
            const std::string* label, const CheckContext& context, FileThreatReport& report) {
  if (!IsForeign(path, context.program_folder)) return;
  // This first duplicate check comes before the attribute change and process ending, so a listed
  // file is not acted on a second time.
  if (report.SuspectListed(kind, path)) return;
  // The attributes are reset and processes ended even when the text check below then stops the
  // report.
  SetFileAttributesW(win::WidePath(path).c_str(), FILE_ATTRIBUTE_NORMAL);
  EndProcessesByTitle(path);
  if (!SuspectTextAllowsReport(path, text)) return;
  std::string made;
  if (label) {
    RunLabelStartupCheck(context.label);
    // A supplied label is kept only for a non-empty text. The text is then cleared, so it reads as
    // used up to the caller.
    made = text.empty() ? std::string() : *label;
    text.clear();
  } else {
    made = HeuristicLabel(path, text, context.label);
  }
  // The label's start-up check yields to the message loop, where a report of
  // the same file may have been made meanwhile.
  if (report.SuspectListed(kind, path)) return;
  // An unreadable length is shown as 0.
  const SuspectRowTexts row = SuspectRow(kind, path, FileLength(path).value_or(0), made);
  report.AddFileThreat(row.row, row.scan_status.value_or(std::string()));
  report.DetectionBeep();
}

}  // namespace

void ReportSuspectWithLabel(SuspectReportKind kind, const std::string& path, std::string& text,
                            const std::string& label, const CheckContext& context,
                            FileThreatReport& report) {
  Report(kind, path, text, &label, context, report);
}

void ReportSuspect(const std::string& path, std::string& text, const CheckContext& context,
                   FileThreatReport& report) {
  Report(SuspectReportKind::kList, path, text, nullptr, context, report);
}

void ReportSuspectRtp(const std::string& path, std::string& text, const CheckContext& context,
                      FileThreatReport& report) {
  Report(SuspectReportKind::kRtp, path, text, nullptr, context, report);
}

void ReportSuspectRtpAlways(const std::string& path, std::string& text,
                            const CheckContext& context, FileThreatReport& report) {
  Report(SuspectReportKind::kRtpAlways, path, text, nullptr, context, report);
}

void ReportSuspectWarning(const std::string& path, std::string& current_chunk,
                          const CheckContext& context, const std::function<void()>& yield,
                          ShieldWarnings& shield) {
  // The copy is taken first because `HeuristicLabelOfChunk` takes the chunk by reference and may
  // change it, while `SuspectWarning` needs the chunk as it was.
  const std::string chunk = current_chunk;
  const std::string label = HeuristicLabelOfChunk(path, current_chunk, context.label);
  const SuspectWarningTexts texts = SuspectWarning(path, label, chunk);
  // An empty `yield` is skipped.
  if (yield) yield();
  shield.ShowFileWarning(texts);
}

}  // namespace karvo::scan
