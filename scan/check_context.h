// What the file checks and the suspect reports need to know of the program:
// its folder (own files, the checksum list), the folder for the icon picture
// of the checksum test, and how heuristic labels are made.
#pragma once

#include <string>
#include <vector>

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
  // Folders whose small programs are Windows' or installed programs': the
  // Windows folder, "Program Files" (both on 64-bit Windows) and the
  // program's own folder. The small-program rule lists nothing there.
  std::vector<std::string> kept_folders;
};

}  // namespace karvo::scan
