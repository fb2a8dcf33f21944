/*
 * Turns what the file, registry and process routines report into findings in the store behind
 * ResultViews. It also keeps the main window's counter labels in step with the lists' row counts.
 * The two report classes hold the views, the window model and optional hooks; a hook left empty
 * makes its call do nothing. Registry and threat-list routines address rows by the ids their Add
 * calls returned, and their "Information" words set a finding state as well as the note.
 */
#include "shell/models/main_window_reports.h"

#include <utility>

#include "core/path_text.h"
#include "remedy/hidden_items.h"
#include "scan/worm_cleanup.h"
#include "shell/models/result_actions.h"

namespace karvo {
namespace {

// The state the "Information" words of a registry routine tell.
FindingState StateOfInformation(std::string_view text) {
  // The tests run in this order, so a text matching an earlier group wins. Unrecognized words,
  // including an empty text, leave the finding listed.
  if (text == kInfoDeleted || text == kInfoValueGone) return FindingState::kDeleted;
  if (text == kInfoCleaned || text == kInfoFixed) return FindingState::kRepaired;
  if (text == kInfoNotDeleted || text == kInfoNotFixed || text == scan::kPieceNotQuarantinedText ||
      text == kRestoreFailedText)
    return FindingState::kFailed;
  if (text == scan::kPieceQuarantinedText) return FindingState::kQuarantined;
  if (text == kRestoredText) return FindingState::kRepaired;
  return FindingState::kListed;
}

std::string FileNameOf(const std::string& path) {
  // Only backslashes separate; a path without one is its own file name.
  const size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

FindingId AddFileThreat(ResultViews& views, const FileThreatRow& row, std::string file_date,
                        std::string scan_status) {
  Finding finding;
  finding.list = FindingList::kFileThreats;
  finding.path = row.path;
  finding.size_text = row.size_text;
  finding.date_text = std::move(file_date);
  finding.kind = row.scanning_type;
  finding.threat = row.threat_type;
  finding.origin = std::move(scan_status);
  // The row's green flag marks the finding as a suspect.
  finding.suspect = row.green;
  const FindingId id = views.store().Add(std::move(finding));
  // The counter is set from the list's row count after the add, so it stays right even when the
  // gate refused the finding; in that case the id returned is 0.
  views.window().LblJmlInf.Set(static_cast<int64_t>(views.List(FindingList::kFileThreats).size()));
  return id;
}

namespace {

// A finding of the threat list; LblJmlVirusList shows the list's rows.
FindingId AddToThreatList(ResultViews& views, IconSource& icons, const scan::ThreatRecord& record,
                          const std::string& information) {
  Finding finding;
  finding.list = FindingList::kThreatList;
  finding.threat = record.threat_name;
  finding.path = record.image_path;
  finding.kind = record.type;
  finding.note = information;
  finding.users_item = record.users_item;
  // No icon is asked for when there is no image path.
  finding.icon = record.image_path.empty() ? 0 : icons.IconOf(record.image_path);
  const FindingId id = views.store().Add(std::move(finding));
  views.window().LblJmlVirusList.Set(
      static_cast<int64_t>(views.List(FindingList::kThreatList).size()));
  return id;
}

}  // namespace

FindingId AddThreatListFinding(ResultViews& views, IconSource& icons, const std::string& threat,
                               const std::string& path, const std::string& type,
                               const std::string& information) {
  // A path already on the threat list, as Find compares, adds nothing; the counter is still
  // refreshed and 0 is returned.
  if (views.store().Find(FindingList::kThreatList, path) != 0) {
    views.window().LblJmlVirusList.Set(
        static_cast<int64_t>(views.List(FindingList::kThreatList).size()));
    return 0;
  }
  return AddToThreatList(views, icons, {threat, path, type}, information);
}

FindingId AddProcessRow(ResultViews& views, IconSource& icons, const std::string& threat,
                        const std::string& path, uint32_t pid) {
  const std::string file_name = FileNameOf(path);
  FindingsStore& store = views.store();
  for (FindingId id : store.Ids(FindingList::kProcesses)) {
    // A process already listed under the same file name, as EqualsUpper compares, returns its
    // existing id and keeps its old pid. No counter is set here; ShowProcessCounters does that.
    if (EqualsUpper(store.Get(id)->name, file_name)) return id;
  }
  Finding finding;
  finding.list = FindingList::kProcesses;
  finding.threat = threat;
  finding.path = path;
  finding.name = file_name;
  finding.pid = pid;
  finding.icon = icons.IconOf(path);
  return store.Add(std::move(finding));
}

MainWindowFileReports::MainWindowFileReports(ResultViews& views, MainWindowReportHooks hooks)
    : views_(views), window_(views.window()), hooks_(std::move(hooks)) {}

void MainWindowFileReports::ShowCurrentFile(const std::string& path) { window_.txtPosisi = path; }

void MainWindowFileReports::AddFileThreat(const FileThreatRow& row,
                                          const std::string& scan_status) {
  // Without a file_date hook the row's "File Date" stays empty.
  karvo::AddFileThreat(views_, row,
                       hooks_.file_date ? hooks_.file_date(row.path) : std::string(), scan_status);
}

bool MainWindowFileReports::SuspectListed(SuspectReportKind kind, const std::string& path) {
  const FindingsStore& store = views_.store();
  for (FindingId id : store.Ids(FindingList::kFileThreats)) {
    const Finding& finding = *store.Get(id);
    // True as soon as any file-threat finding blocks the report, as BlocksSuspectReport judges
    // from that finding's path and origin.
    if (BlocksSuspectReport(kind, path, finding.path, finding.origin)) return true;
  }
  return false;
}

void MainWindowFileReports::DetectionBeep() {
  if (hooks_.detection_beep) hooks_.detection_beep();
}

void MainWindowFileReports::YieldOnce() {
  if (hooks_.yield) hooks_.yield();
}

MainWindowRegistryReports::MainWindowRegistryReports(ResultViews& views, IconSource& icons,
                                                     std::string regedit_icon,
                                                     MainWindowReportHooks hooks)
    : views_(views),
      window_(views.window()),
      icons_(icons),
      regedit_icon_(std::move(regedit_icon)),
      hooks_(std::move(hooks)) {}

size_t MainWindowRegistryReports::AddRegistryRecord(const scan::RegistryRecord& record) {
  FindingsStore& store = views_.store();
  // A location already listed adds nothing and returns 0, the same result as a refusal by the
  // gate.
  if (store.Find(FindingList::kRegistry, record.location) != 0) return 0;
  Finding finding;
  finding.list = FindingList::kRegistry;
  finding.name = record.value_name;
  finding.path = record.location;
  finding.kind = record.type;
  finding.repair_tag = record.tag;
  // When a regedit icon is named, every registry row gets that icon.
  finding.icon = regedit_icon_.empty() ? 0 : icons_.IconOf(regedit_icon_);
  return store.Add(std::move(finding));
}

size_t MainWindowRegistryReports::AddThreatRecord(const scan::ThreatRecord& record) {
  return AddToThreatList(views_, icons_, record, {});
}

void MainWindowRegistryReports::SetRegistryInformation(size_t row, std::string_view text) {
  // `row` is used as the finding id that AddRegistryRecord returned; for an id that is gone,
  // SetState returns false and nothing changes.
  views_.store().SetState(row, StateOfInformation(text), std::string(text));
}

void MainWindowRegistryReports::SetThreatInformation(size_t row, std::string_view text) {
  // The same for threat-list rows, by the id that AddThreatRecord returned.
  views_.store().SetState(row, StateOfInformation(text), std::string(text));
}

void MainWindowRegistryReports::CountThreatCleaned() { window_.LblJmlThreatClean.Add(); }

void MainWindowRegistryReports::CountThreatDeleted() { window_.LblJmlThreatDel.Add(); }

void MainWindowRegistryReports::ShowRegistryCount() {
  window_.LblJmlRegInfected.Set(static_cast<int64_t>(views_.List(FindingList::kRegistry).size()));
}

void MainWindowRegistryReports::DetectionBeep() {
  if (hooks_.detection_beep) hooks_.detection_beep();
}

void MainWindowRegistryReports::YieldOnce() {
  if (hooks_.yield) hooks_.yield();
}

void ShowProcessCounters(MainWindowModel& window) {
  // Both counters are set from the window's list sizes, not from the store's counts.
  window.LblJmlVirusList.Set(static_cast<int64_t>(window.LVDetect.size()));
  window.LblJmlVirusProc.Set(static_cast<int64_t>(window.LVProcDet.size()));
}

}  // namespace karvo
