// The texts of one row of the file threat list, as the detection engines
// decide them. The window layer adds the file's date column and shows the row.
#pragma once

#include <cstdint>
#include <string>

namespace karvo {

struct FileThreatRow {
  std::string path;           // "File Path"
  std::string size_text;      // "File Size"
  std::string scanning_type;  // "Scanning Type"
  std::string threat_type;    // "Threat Type"
  std::string file_name;      // "File Name": the full path again; actions read it
  bool green = false;         // row and all its cells drawn in colour C000
};

// The file length in kilobytes rounded to two decimals (halves to even) and
// written as a number is written in text — no trailing zeros, "." as the
// decimal point — followed by " Kb": 17920 bytes give "17.5 Kb", 1024 give
// "1 Kb", 1000 give "0.98 Kb".
std::string FileSizeKbText(uint64_t length);

}  // namespace karvo
