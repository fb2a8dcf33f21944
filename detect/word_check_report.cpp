/*
 * Builds the list row and warning fields of a word-check find. It reuses the suspect report's text
 * structs and its "RTP Warning" status text.
 */
#include "detect/word_check_report.h"

#include <string>

#include "detect/name_rules.h"

namespace karvo {

SuspectRowTexts WordCheckRow(WordCheckReport kind, std::string_view path, uint64_t file_length,
                             std::string_view label) {
  SuspectRowTexts texts;
  FileThreatRow& row = texts.row;
  row.path = path;
  row.size_text = FileSizeKbText(file_length);
  row.scanning_type = "Str File";
  row.green = IsRandomName(label);
  // For a label L that IsRandomName accepts, the search gives "Suspected File L" and real-time
  // gives "Suspected File".
  if (!row.green) {
    row.threat_type = label;
  } else if (kind == WordCheckReport::kSearch) {
    row.threat_type = "Suspected File " + std::string(label);
  } else {
    row.threat_type = "Suspected File";
  }
  row.file_name = path;
  if (kind == WordCheckReport::kRealTime) texts.scan_status = std::string(kRtpWarningStatus);
  return texts;
}

SuspectWarningTexts WordCheckWarning(std::string_view path, std::string_view label) {
  SuspectWarningTexts texts;
  texts.headline = "Virus found!";
  // Unlike SuspectWarning, the headline is fixed, detail holds the scanning type, and the label
  // becomes the threat.
  texts.detail = "Str File";
  texts.threat = label;
  texts.location = path;
  return texts;
}

}  // namespace karvo
