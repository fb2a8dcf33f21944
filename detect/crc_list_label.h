// The label of a checksum-list hit, worked out from the file's own
// heuristic sample: it decides whether the hit is shown as a suspect
// ("Suspected File", green) or by the listed name.
#pragma once

#include <string>

#include "detect/file_content.h"
#include "detect/heuristic_label.h"
#include "detect/heuristic_sample.h"

namespace karvo {

// Runs settings.startup_check over kLabelStartupKeys, then reads the file's
// heuristic sample at settings.level: "" when the sample is empty (a
// missing or unreadable file). Otherwise each pass of the standard scheme
// (HeuristicPassCount; `random` places the third pass's chunk) runs the
// embedded-pattern test on its chunk, with the Basic delimiter list at
// kBasic and the Full list above. The label is the last pass's name; when
// that is empty, the file's CRC-32 text; when that is empty too,
// "Suspected" (CrcListLabel).
std::string CrcListLabelOfFile(const std::string& path, const LabelSettings& settings,
                               const UniformSource& random);

// The label without the start-up check, from the bytes the file's one read
// holds (`path` names the file for its number of passes).
std::string CrcListLabelOf(const std::string& path, const FileContent& file,
                           ProtectionLevel level, const UniformSource& random);

}  // namespace karvo
