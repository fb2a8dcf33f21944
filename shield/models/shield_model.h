// What the shield window shows, kept apart from the window: routines of
// other modules write here and the window displays it on its next refresh.
#pragma once

#include <string>

namespace karvo {

struct ShieldModel {
  // "Size [ Byte ]" counter (lblDeleteVir): found files that were deleted.
  long deleted_files = 0;
  // Hidden last-threat text (TxVirus): the threat the shield last reported.
  std::string last_threat;
  // Second path line (lblPathText2): the process the process routines of
  // the remediation toolkit are looking at.
  std::string process_path;
};

}  // namespace karvo
