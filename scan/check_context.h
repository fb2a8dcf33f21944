// What the file checks and the suspect reports need to know of the program:
// its folder (own files, the checksum list), the folder for the icon picture
// of the checksum test, and how heuristic labels are made.
#pragma once

#include <string>

#include "detect/heuristic_label.h"
#include "detect/heuristic_sample.h"

namespace karvo::scan {

struct CheckContext {
  std::string program_folder;  // no trailing "\"
  std::string work_folder;     // where the checksum test draws the icon picture
  // The protection level (protype) and the start-up check each label runs
  // first (StartupEntryWatch::LabelCheck on Windows).
  LabelSettings label;
  // Places the third pass's chunk at the Expert level; when empty, a
  // generator seeded from the clock.
  UniformSource random;
};

}  // namespace karvo::scan
