#include "shield/file_check.h"

#include <windows.h>

#include <cctype>

#include "core/file_system.h"
#include "core/path_text.h"
#include "detect/checksum_tables.h"
#include "detect/content_scanner.h"
#include "detect/content_tests.h"
#include "detect/crc_list.h"
#include "detect/heuristic_facts.h"
#include "detect/signature_db.h"
#include "detect/suspect_report.h"
#include "remedy/drive_hygiene.h"
#include "remedy/forced_removal.h"
#include "remedy/guarded_process.h"
#include "remedy/hygiene_rules.h"
#include "remedy/process_control.h"
#include "scan/file_checks.h"
#include "shield/models/file_check_rules.h"
#include "shield/models/warning_model.h"
#include "winapi/file_api.h"

namespace karvo {
namespace {

// The key of a file that has none of the key's bytes: it would name every
// small file.
const std::string& EmptyFileKey() {
  static const std::string key = PositionalKeyOfBytes({});
  return key;
}

const ContentFinding* FindingOf(const FileRead& read, Engine engine) {
  for (const ContentFinding& finding : read.findings) {
    if (finding.engine == engine) return &finding;
  }
  return nullptr;
}

// The acts of a sampled-checksum find (DetectByChecksumAndKill): the file's
// attributes become normal, the message loop runs once, and every process
// whose executable has the file's title ends (the deny list spares the
// critical ones).
void ReleaseNamedFile(const std::string& path, ShieldHost& host) {
  win::SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
  host.YieldOnce();
  EndProcessesByTitle(path);
}

}  // namespace

RealTimeFileCheck::RealTimeFileCheck(ShieldHost& host, ShieldModel& shield,
                                     RealTimeChecks& checks, DriveHousekeeping& housekeeping,
                                     scan::ShieldWarnings& warnings)
    : host_(host),
      shield_(shield),
      checks_(checks),
      housekeeping_(housekeeping),
      warnings_(warnings) {}

FileCheckAdmission RealTimeFileCheck::Admission() {
  FileCheckAdmission admission;
  admission.program_folder = host_.ProgramFolder();
  admission.system_process_only = host_.Settings().system_process == "1";
  admission.profile_root = checks_.profile_root();
  return admission;
}

bool RealTimeFileCheck::WouldCheck(const std::string& path) {
  if (!shield_.Active()) return false;
  return AdmitsRealTimeCheck(path, FileLength(path).value_or(0), Admission());
}

struct RealTimeFileCheck::Reading {
  std::unique_ptr<ContentScanner> scanner;
  FileRead read;
};

RealTimeFileCheck::Reading RealTimeFileCheck::Read(const std::string& path, unsigned engines,
                                                  uint64_t largest, bool heuristics) {
  LoadChecksumTables();
  // The checksum list is looked at again (a stat of "KARVO.dll") once in
  // a while, not for every file of a burst.
  const DWORD now = GetTickCount();
  if (!crc_list_ || now - crc_list_checked_ >= kDataRecheckMs) {
    crc_list_ = &CurrentCrcList(scan::CrcListPath(host_.ProgramFolder()));
    crc_list_checked_ = now;
  }
  ContentScanData data;
  data.crc_list = crc_list_;
  data.database = &host_.Database();
  data.checksum_tables = &LoadedChecksumTables();
  Reading reading;
  reading.scanner = std::make_unique<ContentScanner>(data);
  FileReadOptions options;
  options.engines = engines;
  options.largest = largest;
  HeuristicFactsRequest request;
  if (heuristics) {
    request.level = ProtectionLevelOf(host_.Settings().protype);
    request.word = std::string(kSearchWord);
    options.hold_up_to = kMaxHeuristicFileSize;
    options.rest = [&request](const FileContent& head) {
      return HeuristicFactsNeedWholeFile(head, request) ? RestOfFile::kHold : RestOfFile::kNone;
    };
  }
  reading.read = reading.scanner->ReadFile(path, options);
  return reading;
}

std::string RealTimeFileCheck::DriveTypeOfPath(const std::string& path) {
  // A drive letter's type is asked of the system (about a millisecond under
  // Wine) once in a while, not for every file of a burst.
  if (path.size() < 2 || path[1] != ':') return DriveTypeName(path);
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
  const DWORD now = GetTickCount();
  auto known = drive_types_.find(letter);
  if (known == drive_types_.end() || now - known->second.asked >= kDataRecheckMs) {
    drive_types_[letter] = {DriveTypeName(path), now};
  }
  return drive_types_[letter].type;
}

void RealTimeFileCheck::ReportFinds(std::string& path, const FileRead& read) {
  // The sampled checksums end the file's processes before the find is
  // reported; then the others, one warning (or row) for the file.
  if (const ContentFinding* named = FindingOf(read, kEngineChecksum)) {
    ReleaseNamedFile(path, host_);
    checks_.ReportSignatureFind(path, named->threat);
    if (path.empty()) return;
  }
  for (const Engine engine : {kEnginePosKey, kEnginePatterns, kEngineCrcList, kEngineEicar}) {
    if (const ContentFinding* found = FindingOf(read, engine)) {
      checks_.ReportSignatureFind(path, found->threat);
      if (path.empty()) return;
    }
  }
}

void RealTimeFileCheck::tmrGetAddExplo2Timer(std::string xLokasi, bool xSys) {
  shield_.system_area = xSys;
  if (!shield_.Active()) return;
  if (DriveTypeOfPath(xLokasi) != "Fixed") {
    housekeeping_.FileCheckPass(DriveLetterOf(xLokasi));
    // The pass's own checks are the system area's; this file keeps its flag.
    shield_.system_area = xSys;
  }
  // Blank (spaces only): the Explorer window's folder instead.
  const bool blank = xLokasi.find_first_not_of(' ') == std::string::npos;
  std::string path = blank ? (explorer_start_ ? explorer_start_() : std::string()) : xLokasi;
  if (!shield_.Active()) return;
  // The tests by the path first; the length is the one the read measures
  // (a file over 64 MiB is passed over unread).
  if (!AdmitsRealTimeCheck(path, 0, Admission())) return;

  // One read by every engine of the scanner; its bytes are what the
  // heuristic checks look at (a file within their limits is whole in the
  // read's first piece).
  const Reading reading = Read(path, kSignatureEngines, kShieldEngineMaxBytes);
  if (reading.read.outcome == FileReadOutcome::kSkipped) return;
  const FileContent& file = reading.scanner->content();
  // A file that could not be read counts as empty (a folder, a vanished
  // file): the engines find nothing in it.
  const bool heuristics = AdmitsRealTimeHeuristics(path, file.readable ? file.size : 0);
  checks_.BeginFile();
  shield_.word = "CopyFileA";
  if (heuristics) {
    shield_.rtp_halt = false;
    checks_.RtpShortcutCheck(path, file);
    if (!path.empty()) checks_.RtpPatternCheck(path, file);
    if (!path.empty()) checks_.RtpFileCheck(path, file);
    if (path.empty()) return;
    // A check took the file away (a companion, a special file): nothing is
    // left for the engines to name.
    if (!FileExists(path)) return;
  }
  shield_.rtp_halt = false;
  ReportFinds(path, reading.read);
  if (path.empty() || !heuristics) return;
  shield_.rtp_halt = false;
  checks_.RtpWordCheckFile(path, file);
}

// One file of a real-time folder walk (folder_walks.cpp), on one read.
void RealTimeFileCheck::WalkFile(FolderWalkKind kind, const std::string& walked,
                                 WalkFileCheck check) {
  const bool heuristics = check != WalkFileCheck::kNone;
  const bool signatures =
      kind == FolderWalkKind::kExplorer && AdmitsRealTimeCheck(walked, 0, Admission());
  if (!heuristics && !signatures) return;
  const Reading reading =
      Read(walked, signatures ? kSignatureEngines : 0, kShieldEngineMaxBytes, heuristics);
  if (reading.read.outcome == FileReadOutcome::kSkipped) return;
  const FileContent& file = reading.scanner->content();
  std::string path = walked;
  switch (check) {
    case WalkFileCheck::kNone: break;
    case WalkFileCheck::kShortcutCheck: checks_.RtpShortcutCheck(path, file); break;
    case WalkFileCheck::kShortcutCheckProcess: checks_.RtpShortcutCheckProcess(path, file); break;
    case WalkFileCheck::kFileCheck:
    case WalkFileCheck::kFileCheckBasic:
    case WalkFileCheck::kFileCheckProcess:
    case WalkFileCheck::kFileCheckBasicProcess:
      checks_.FileCheck(path, file, *VariantOf(check));
      break;
  }
  // A check that took the file away (a companion, a special file) leaves
  // nothing for the engines to name.
  if (signatures && !path.empty() && win::Exists(path)) ReportFinds(path, reading.read);
  // This file's warning does not halt the rest of the walk.
  shield_.rtp_halt = false;
}

bool RealTimeFileCheck::CheckRunningFile(const std::string& path, uint32_t& pid) {
  // A warning closed while an earlier check ran stopped that check; this one
  // starts with the shield's go-ahead again (were the flag left off, no
  // running threat would be found until the shield is switched off and on,
  // while it still shows as active).
  shield_.rtp_continue = shield_.Active();
  // One read for the word check, the sampled checksums and the key.
  const Reading reading = Read(path, kEngineChecksum);
  const FileContent& file = reading.scanner->content();
  checks_.RtpWordCheckFile(path, file);
  if (FindingOf(reading.read, kEngineChecksum)) ReleaseNamedFile(path, host_);
  ++shield_.scanned;
  const std::string key =
      PositionalKeyOfBytes(file.bytes.first(std::min(file.bytes.size(), kContentHeadBytes)));
  if (!path.empty() && path[0] == '/') return false;

  const std::vector<SignatureRecord>& records = host_.Database().records;
  std::optional<size_t> match;
  for (size_t i = 0; i < records.size(); ++i) {
    if (!shield_.rtp_continue) return false;
    host_.YieldOnce();
    shield_.path_text = path;
    // The records may have been changed while the message loop ran.
    if (i >= host_.Database().records.size()) break;
    if (key != EmptyFileKey() && host_.Database().records[i].positional_key == key) {
      match = i;
      break;
    }
  }
  if (!match) {
    shield_.last_threat.clear();
    return false;
  }
  const std::string name = host_.Database().records[*match].name;
  ++shield_.found;
  ++shield_.moved;
  shield_.last_threat = "Value\r\n" + name;

  TerminateUnlessCritical(pid);
  win::SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
  host_.YieldOnce();
  EndProcessesByTitle(path);
  const QuarantineOutcome outcome = host_.QuarantineFile(path, name);
  if (!outcome.stored) host_.Message(kVirusSealInvalidMessage);
  DeleteAndReport(path, name);
  pid = 0;
  return true;
}

void RealTimeFileCheck::DeleteAndReport(const std::string& path, const std::string& name) {
  win::SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
  // A signature record named it: it goes, stored or not.
  ForceDeleteFileAnyPath(path);
  SuspectWarningTexts texts;
  texts.location = path;
  texts.threat = "\r\n" + name;
  if (win::Exists(path)) {
    shield_.last_threat = ThreatSurvivedText(name);
    texts.headline = std::string(kVirusFoundHeadline);
  } else {
    ++shield_.deleted_files;
    shield_.last_threat = ThreatDeletedText(name);
    texts.headline = std::string(kCleanAndQuarantineHeadline);
  }
  shield_.rtp_halt = true;
  warnings_.ShowFileWarning(texts);
}

}  // namespace karvo
