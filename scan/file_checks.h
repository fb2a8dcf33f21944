// The main window's checks of one file: against the byte-pattern table
// (CEK_DENGAN_STRING) and against the checksum list "KARVO.dll" beside the
// program (CEK_DENGAN_CRC). The folder walkers call them per file, with the
// verdicts of the file's one read in the scan (scan/file_verdicts.h); the
// forms without them read the file once for their own verdict.
//
// Both take the folder `namadir` (ending in "\") and the file name
// `NamaFile`; the path is the two joined. A hit on a file that is neither
// one of the program's own files nor a boot file becomes a row of the file
// threat list (with its counter), sounds the detection beep, and ends the
// first process whose executable is this very file (EndProcessOfFile).
#pragma once

#include <string>

#include "scan/check_context.h"
#include "scan/file_threat_report.h"
#include "scan/file_verdicts.h"

namespace karvo::scan {

// Yields and shows the path first, then runs the table walk
// (MatchBytePatterns). The row: scanning type "Variant", threat type
// "Infected File by <name>" when the file is longer than the pattern's
// declared size (an infected host), else "Detected".
void CEK_DENGAN_STRING(const std::string& namadir, const std::string& NamaFile,
                       const FileVerdicts& verdicts, const CheckContext& context,
                       FileThreatReport& report);
void CEK_DENGAN_STRING(const std::string& namadir, const std::string& NamaFile,
                       const CheckContext& context, FileThreatReport& report);

// Looks the file's CRC-32 up in the checksum list. An empty or unreadable
// file (key "0") is never a hit. The row: scanning type "Variant"; threat
// type "Suspected File", drawn green, when the file's label (its start-up
// check first, then the bytes' part kept in the verdicts: CrcListLabelOf)
// is a random name, else "Detected Virus <listed name>".
void CEK_DENGAN_CRC(const std::string& namadir, const std::string& NamaFile,
                    const FileVerdicts& verdicts, const CheckContext& context,
                    FileThreatReport& report);
void CEK_DENGAN_CRC(const std::string& namadir, const std::string& NamaFile,
                    const CheckContext& context, FileThreatReport& report);

// The verdicts of one file read on its own, with the checksum list beside
// the program (the forms above without verdicts).
FileVerdicts ReadFileVerdicts(const std::string& path, const CheckContext& context);

// The checksum list: the program folder's "\KARVO.dll".
std::string CrcListPath(const std::string& program_folder);

}  // namespace karvo::scan
