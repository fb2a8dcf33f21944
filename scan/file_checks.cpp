#include "scan/file_checks.h"

#include <cstdint>
#include <optional>

#include "core/file_system.h"
#include "detect/byte_patterns.h"
#include "detect/crc_list.h"
#include "detect/crc_list_label.h"
#include "detect/name_rules.h"
#include "detect/own_files.h"
#include "remedy/process_control.h"

namespace karvo::scan {
namespace {

// A file that vanished right after the match keeps its row, with length 0.
uint64_t LengthOf(const std::string& path) { return FileLength(path).value_or(0); }

// A row of a hit: listed, counted, heard; then the process running the file
// ends.
void ReportHit(const FileThreatRow& row, const CheckContext& context, FileThreatReport& report) {
  report.AddFileThreat(row, {});
  report.DetectionBeep();
  EndProcessOfFile(row.path, context.program_folder);
}

}  // namespace

std::string CrcListPath(const std::string& program_folder) {
  return program_folder + "\\KARVO.dll";
}

void CEK_DENGAN_STRING(const std::string& namadir, const std::string& NamaFile,
                       const CheckContext& context, FileThreatReport& report) {
  const std::string path = namadir + NamaFile;
  report.YieldOnce();
  report.ShowCurrentFile(path);
  const BytePatternMatch match = MatchBytePatterns(path);
  if (!match.found() || !IsForeign(path, context.program_folder)) return;
  ReportHit(BytePatternRow(path, LengthOf(path), match), context, report);
}

void CEK_DENGAN_CRC(const std::string& namadir, const std::string& NamaFile,
                    const CheckContext& context, FileThreatReport& report) {
  const std::string path = namadir + NamaFile;
  // "0" is the key of every empty or unreadable file: a list field with it
  // would name them all.
  const std::string key = CrcListKey(path);
  if (key == "0") return;
  const std::string listed = LookupCrcList(CrcListPath(context.program_folder), key);
  if (listed.empty() || !IsForeign(path, context.program_folder)) return;
  const UniformSource random = context.random ? context.random : MakeUniformSource();
  const std::string label = CrcListLabelOfFile(path, context.label, random);
  ReportHit(CrcListRow(path, LengthOf(path), listed, IsRandomName(label)), context, report);
}

}  // namespace karvo::scan
