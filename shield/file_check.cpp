#include "shield/file_check.h"

#include <windows.h>

#include "core/file_system.h"
#include "core/path_text.h"
#include "detect/signature_db.h"
#include "detect/suspect_report.h"
#include "remedy/drive_hygiene.h"
#include "remedy/forced_removal.h"
#include "remedy/guarded_process.h"
#include "remedy/hygiene_rules.h"
#include "remedy/process_control.h"
#include "scan/checksum_kill.h"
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

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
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

bool RealTimeFileCheck::WouldCheck(const std::string& path) {
  if (!shield_.Active()) return false;
  FileCheckAdmission admission;
  admission.program_folder = host_.ProgramFolder();
  admission.system_process_only = host_.Settings().system_process == "1";
  return AdmitsRealTimeCheck(path, FileLength(path).value_or(0), admission);
}

void RealTimeFileCheck::tmrGetAddExplo2Timer(std::string xLokasi, bool xSys) {
  shield_.system_area = xSys;
  if (!shield_.Active()) return;
  if (DriveTypeName(xLokasi) != "Fixed") {
    housekeeping_.FileCheckPass(DriveLetterOf(xLokasi));
    // The pass's own checks are the system area's; this file keeps its flag.
    shield_.system_area = xSys;
  }
  std::string path = Trimmed(xLokasi).empty() ? host_.StartExplorerWatch() : xLokasi;
  if (!WouldCheck(path)) return;

  checks_.BeginFile();
  shield_.word = "CopyFileA";
  shield_.rtp_halt = false;
  checks_.RtpShortcutCheck(path);
  if (!path.empty()) checks_.RtpPatternCheck(path);
  if (!path.empty()) checks_.RtpFileCheck(path);
  if (path.empty()) return;

  shield_.rtp_halt = false;
  const std::string name =
      scan::DetectByChecksumAndKill(path, host_.CheckContext().work_folder, [this] { host_.YieldOnce(); });
  checks_.ReportSignatureFind(path, name);
  if (path.empty()) return;
  PositionalKeyCheck(path);
  if (path.empty()) return;

  shield_.rtp_halt = false;
  checks_.RtpWordCheckFile(path);
}

void RealTimeFileCheck::PositionalKeyCheck(std::string& path) {
  const std::string key = PositionalKey(path);
  if (key == EmptyFileKey()) return;
  const std::optional<size_t> record = FindSignatureRecord(host_.Database(), key);
  if (record) checks_.ReportSignatureFind(path, host_.Database().records[*record].name);
}

bool RealTimeFileCheck::CheckRunningFile(const std::string& path, uint32_t& pid) {
  checks_.RtpWordCheckFile(path);
  scan::DetectByChecksumAndKill(path, host_.CheckContext().work_folder, [this] { host_.YieldOnce(); });
  ++shield_.scanned;
  const std::string key = PositionalKey(path);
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
