/*
 * Turns a heuristic suspect into report decisions and display texts. BlocksSuspectReport is tested
 * against an existing row, and SuspectTextAllowsReport filters on the first byte of the text.
 * SuspectRow and SuspectWarning fill plain structs and share no state.
 */
#include "detect/suspect_report.h"

#include <algorithm>
#include <initializer_list>

#include "detect/name_rules.h"
#include "core/path_text.h"

namespace karvo {

bool BlocksSuspectReport(SuspectReportKind kind, std::string_view path,
                         std::string_view row_file_name, std::string_view row_scan_status) {
  // kRtpAlways is never blocked, and a row for another file never blocks. For the same file, kRtp
  // is blocked only by an "RTP Warning" row and kList only by a row without one, so an on-demand
  // and a real-time row can coexist for one path.
  if (kind == SuspectReportKind::kRtpAlways || !EqualsUpper(row_file_name, path)) return false;
  bool rtp_row = row_scan_status == kRtpWarningStatus;
  return kind == SuspectReportKind::kRtp ? rtp_row : !rtp_row;
}

bool SuspectTextAllowsReport(std::string_view path, std::string_view text) {
  if (text.empty()) return false;
  // The byte is read unsigned, so values above 127, such as 184, compare as written rather than as
  // negative chars.
  const int c = static_cast<uint8_t>(text[0]);
  auto among = [c](std::initializer_list<int> values) {
    return std::find(values.begin(), values.end(), c) != values.end();
  };
  if (among({0, 2, 3, 21, 63, 184})) return false;
  if (UpperEndsWith(path, "LSASS.EXE") && among({88, 101})) return false;
  if (UpperEndsWith(path, "SVCHOST.EXE") && among({68, 187, 252})) return false;
  return true;
}

SuspectRowTexts SuspectRow(SuspectReportKind kind, std::string_view path, uint64_t file_length,
                           std::string_view label) {
  SuspectRowTexts texts;
  FileThreatRow& row = texts.row;
  row.path = path;
  row.size_text = FileSizeKbText(file_length);
  row.scanning_type = "exploit File";
  row.green = IsRandomName(label);
  // The green flag is computed once and also chooses the threat type.
  row.threat_type = row.green ? std::string("Suspected file") : std::string(label);
  row.file_name = path;
  // kRtp and kRtpAlways both set the status; kList leaves it empty, which BlocksSuspectReport
  // reads as a non-RTP row.
  if (kind != SuspectReportKind::kList) texts.scan_status = std::string(kRtpWarningStatus);
  return texts;
}

SuspectWarningTexts SuspectWarning(std::string_view path, std::string_view label,
                                   std::string_view chunk) {
  SuspectWarningTexts texts;
  texts.headline = IsRandomName(label) ? "Suspected File ! " : "Virus found!";
  texts.detail = label;
  texts.threat = chunk;
  texts.location = path;
  return texts;
}

}  // namespace karvo
