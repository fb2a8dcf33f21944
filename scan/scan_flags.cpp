/*
 * Hands out the program's single ScanFlags, created on first call.
 */
#include "scan/scan_flags.h"

namespace karvo::scan {

ScanFlags& ProgramScanFlags() {
  static ScanFlags flags;
  return flags;
}

}  // namespace karvo::scan
