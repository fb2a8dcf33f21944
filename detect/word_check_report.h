// The texts of a word-check find (the sample holds the word the search
// looks for, "CopyFileA"): its row in the file threat list, and the fields
// of the shield's warning window.
#pragma once

#include <cstdint>
#include <string_view>

#include "detect/suspect_report.h"

namespace karvo {

enum class WordCheckReport {
  kSearch,    // WordCheck of the on-demand search
  kRealTime,  // WordCheckSweep of the sweep, WordCheckRtp of the shield
};

// Scanning type "Str File". A random-name label (IsRandomName) gives the
// threat type "Suspected File " followed by the label for the search and
// "Suspected File" for the real-time kind, and the row is drawn green; any
// other label is the threat type itself. The real-time kind adds the scan
// status "RTP Warning".
SuspectRowTexts WordCheckRow(WordCheckReport kind, std::string_view path, uint64_t file_length,
                             std::string_view label);

// WordCheckWarn's warning window: headline "Virus found!", the detail
// "Str File", the label as the threat and the path.
SuspectWarningTexts WordCheckWarning(std::string_view path, std::string_view label);

}  // namespace karvo
