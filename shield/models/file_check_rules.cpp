/*
 * Predicates on a path and a length that decide whether the shield's per-file check and its
 * heuristic checks look at a file. AdmitsRealTimeCheck chains the location, size, own-file and
 * work-folder tests, and the first that fails decides.
 */
#include "shield/models/file_check_rules.h"

#include "core/path_text.h"
#include "core/utf8.h"
#include "detect/name_rules.h"
#include "detect/own_files.h"
#include "detect/round_half_even.h"

namespace karvo {

bool WithinRealTimeSizeLimit(uint64_t length) {
  const double kb = static_cast<double>(length) / 1024.0;
  // Rounding twice lets a length just over 50 KB through: 51,717 bytes is 50.5048 KB, which is
  // 50.50 at two decimals and 50 after the half-to-even rounding.
  const double two_decimals = RoundHalfEven(kb * 100.0) / 100.0;
  return RoundHalfEven(two_decimals) <= 50.0;
}

bool WithinRealTimeNameLimit(std::string_view path) {
  return Utf8ToUtf16(FileNameOf(path)).size() < 16;
}

bool InProgramWorkFolders(std::string_view path, std::string_view program_folder) {
  if (program_folder.empty()) return false;
  while (!program_folder.empty() && program_folder.back() == '\\') program_folder.remove_suffix(1);
  const std::string upper = ToUpperAscii(path);
  const std::string base = ToUpperAscii(program_folder);
  for (const char* folder : {"\\QUARANTINE\\", "\\LOG\\"}) {
    const std::string prefix = base + folder;
    if (upper.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

bool AdmitsRealTimeCheck(std::string_view path, uint64_t length,
                         const FileCheckAdmission& admission) {
  if (path.empty()) return false;
  if (!InWatchedLocation(path, admission.system_process_only, admission.profile_root)) {
    return false;
  }
  if (length > kShieldEngineMaxBytes) return false;
  if (!IsForeign(path, admission.program_folder, ExclusionRule::kShield)) return false;
  return !InProgramWorkFolders(path, admission.program_folder);
}

bool AdmitsRealTimeHeuristics(std::string_view path, uint64_t length) {
  return WithinRealTimeSizeLimit(length) && WithinRealTimeNameLimit(path);
}

}  // namespace karvo
