#include "scan/file_checks.h"

#include <cstdint>
#include <optional>

#include "core/file_system.h"
#include "core/path_text.h"
#include "detect/byte_patterns.h"
#include "detect/checksum_tables.h"
#include "detect/crc_list.h"
#include "detect/heuristic_label.h"
#include "detect/name_rules.h"
#include "detect/own_files.h"
#include "remedy/process_control.h"
#include "winapi/process_snapshot.h"

namespace karvo::scan {
namespace {

// A file that vanished right after the match keeps its row, with length 0.
uint64_t LengthOf(const std::string& path) { return FileLength(path).value_or(0); }

// Whether a running program has the file's name (as its executable's):
// one look at the process list, where the table of every process's path
// that ending a file's process needs takes a look into each process.
bool RunsUnderItsName(const std::string& path) {
  const std::string_view name = FileNameOf(path);
  const std::vector<win::ProcessRecord> processes = win::SnapshotProcesses();
  if (processes.empty()) return true;  // no list to go by: look into each process
  for (const win::ProcessRecord& process : processes) {
    if (EqualsUpper(FileNameOf(process.exe_name), name)) return true;
  }
  return false;
}

// A row of a hit: listed, counted, heard; then the process running the file
// ends (none can, unless a program runs under the file's name).
void ReportHit(const FileThreatRow& row, const CheckContext& context, FileThreatReport& report) {
  report.AddFileThreat(row, {});
  report.DetectionBeep();
  if (RunsUnderItsName(row.path)) EndProcessOfFile(row.path, context.program_folder);
}

}  // namespace

std::string CrcListPath(const std::string& program_folder) {
  return program_folder + "\\KARVO.dll";
}

void CEK_DENGAN_STRING(const std::string& namadir, const std::string& NamaFile,
                       const FileVerdicts& verdicts, const CheckContext& context,
                       FileThreatReport& report) {
  const std::string path = namadir + NamaFile;
  report.YieldOnce();
  report.ShowCurrentFile(path);
  if (!verdicts.pattern.found() || !IsForeign(path, context.program_folder)) return;
  ReportHit(BytePatternRow(path, LengthOf(path), verdicts.pattern), context, report);
}

void CEK_DENGAN_CRC(const std::string& namadir, const std::string& NamaFile,
                    const FileVerdicts& verdicts, const CheckContext& context,
                    FileThreatReport& report) {
  const std::string path = namadir + NamaFile;
  // An empty or unreadable file is never looked up: the key "0" of every
  // one of them in the list would name them all.
  const std::string& listed = verdicts.crc_listed;
  if (listed.empty() || !IsForeign(path, context.program_folder)) return;
  RunLabelStartupCheck(context.label);
  const std::string& label = verdicts.crc_label;
  ReportHit(CrcListRow(path, LengthOf(path), listed, IsRandomName(label)), context, report);
}

FileVerdicts ReadFileVerdicts(const std::string& path, const CheckContext& context) {
  LoadChecksumTables();
  const CrcList& list = CurrentCrcList(CrcListPath(context.program_folder));
  FileVerdictCache cache([&] {
    VerdictSource source;
    source.data.crc_list = &list;
    source.data.checksum_tables = &LoadedChecksumTables();
    source.facts.level = context.label.level;
    source.facts.random = context.random ? context.random : MakeUniformSource();
    return source;
  });
  VerdictNeeds needs;
  needs.engines = kEnginePatterns | kEngineCrcList;
  const std::shared_ptr<const FileVerdicts> verdicts = cache.Get(path, ReadControl{}, needs);
  return verdicts ? *verdicts : FileVerdicts{};
}

void CEK_DENGAN_STRING(const std::string& namadir, const std::string& NamaFile,
                       const CheckContext& context, FileThreatReport& report) {
  const FileVerdicts verdicts = ReadFileVerdicts(namadir + NamaFile, context);
  CEK_DENGAN_STRING(namadir, NamaFile, verdicts, context, report);
}

void CEK_DENGAN_CRC(const std::string& namadir, const std::string& NamaFile,
                    const CheckContext& context, FileThreatReport& report) {
  const FileVerdicts verdicts = ReadFileVerdicts(namadir + NamaFile, context);
  CEK_DENGAN_CRC(namadir, NamaFile, verdicts, context, report);
}

}  // namespace karvo::scan
