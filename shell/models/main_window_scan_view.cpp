/*
 * Adapts the scan driver's window port to MainWindowModel. Counter calls go straight to the
 * window's count labels: Label59 for counted items, LblJmlString for examined files, LblJmlVariant
 * and LblJmlQua. Captions, options, folders and the progress bar are plain fields of the model.
 * Threat records become LVDetect findings through AddThreatListFinding, and the result lists are
 * emptied through the findings store behind ResultViews. Each hook-backed call checks its hook
 * first.
 */
#include "shell/models/main_window_scan_view.h"

#include <utility>

#include "scan/progress_step.h"
#include "shell/models/main_window_reports.h"

namespace karvo {

// Only references are kept, so the views, their window and the icon source must outlive this
// object.
MainWindowScanView::MainWindowScanView(ResultViews& views, IconSource& icons,
                                       MainWindowScanHooks hooks)
    : views_(views), window_(views.window()), icons_(icons), hooks_(std::move(hooks)) {}

void MainWindowScanView::YieldOnce() {
  if (hooks_.yield) hooks_.yield();
}

void MainWindowScanView::ShowCurrentFile(std::string_view path) { window_.txtPosisi = path; }

// The counts are kept nowhere else: they are read back from the window's labels.
int64_t MainWindowScanView::CountedItems() const { return window_.Label59.Value(); }
void MainWindowScanView::AddCountedItems(int64_t items) { window_.Label59.Add(items); }
int64_t MainWindowScanView::ExaminedFiles() const { return window_.LblJmlString.Value(); }
void MainWindowScanView::CountExaminedFile() { window_.LblJmlString.Add(); }
void MainWindowScanView::CountVariantFile() { window_.LblJmlVariant.Add(); }
void MainWindowScanView::CountQuarantined() { window_.LblJmlQua.Add(); }

void MainWindowScanView::ShowProgress() { window_.PBMain.visible = true; }

void MainWindowScanView::StepProgress() {
  // ProgressAfterStep gets the bar's current value and the counted-items total in Label59, and the
  // bar takes whatever it returns.
  window_.PBMain.value = scan::ProgressAfterStep(window_.PBMain.value, window_.Label59.Value());
}

bool MainWindowScanView::SubFolders() const { return window_.CkSubFolder.checked; }

std::string MainWindowScanView::SearchWord() const { return window_.txtKata; }

// True only when a finding was added: AddThreatListFinding returns id 0 for an image path already
// listed, so a duplicate reports false.
bool MainWindowScanView::AddThreatRecord(const scan::ThreatListRecord& record) {
  return AddThreatListFinding(views_, icons_, record.threat_name, record.image_path, record.type,
                              record.information) != 0;
}

void MainWindowScanView::SetStartScanCaption(std::string_view caption) {
  // The start-scan button is looked up by its FormAvButton key, while the search button cmdCari is
  // a named field.
  window_.Button(FormAvButton::kStartScan).caption = caption;
}

void MainWindowScanView::SetSearchCaption(std::string_view caption) {
  window_.cmdCari.caption = caption;
}

void MainWindowScanView::SetSearchWord(std::string_view word) { window_.txtKata = word; }

void MainWindowScanView::SetStatus(std::string_view text) { window_.SetStatus(std::string(text)); }

void MainWindowScanView::ShowFolder(std::string_view folder) { window_.LblFolder = folder; }
std::string MainWindowScanView::Folder() const { return window_.LblFolder; }

void MainWindowScanView::ClearCountedItems() { window_.Label59.Clear(); }
void MainWindowScanView::ClearExaminedFiles() { window_.LblJmlString.Clear(); }
void MainWindowScanView::ClearVariantCount() { window_.LblJmlVariant.Clear(); }

// The value goes back to 0 as well, so the next ShowProgress starts from an empty bar.
void MainWindowScanView::HideProgress() {
  window_.PBMain.visible = false;
  window_.PBMain.value = 0;
}

void MainWindowScanView::ShowParentPath(bool shown) { window_.parent_path_visible = shown; }
void MainWindowScanView::EnableOptions(bool enabled) { window_.options_enabled = enabled; }

void MainWindowScanView::ShowScanAnimations(bool shown) {
  // FlashIdle and FlashMuter are switched together, shown before they play and stopped before they
  // are hidden.
  for (AnimationModel* animation : {&window_.FlashIdle, &window_.FlashMuter}) {
    if (shown) {
      animation->Show();
      animation->Play();
    } else {
      animation->Stop();
      animation->Hide();
    }
  }
}

bool MainWindowScanView::FullScanSelected() const { return window_.OptionScan2; }
bool MainWindowScanView::SystemAreaTicked() const { return window_.CkSystemScan.checked; }
bool MainWindowScanView::RegistryValueTicked() const { return window_.CkRegFix.checked; }

// The drive box gets the first two characters, e.g. "C:" for "C:\Windows"; a shorter path is taken
// whole by substr.
void MainWindowScanView::SelectFolder(std::string_view path) {
  window_.Drive1 = path.substr(0, 2);
  window_.Dir1 = path;
}

std::string MainWindowScanView::SelectedFolder() const { return window_.Dir1; }

// The finding lists are emptied in the store rather than in their views, while LVDBViri is cleared
// on the window model directly.
void MainWindowScanView::ClearResultLists() {
  for (FindingList list : kFindingLists) views_.store().Clear(list);
  window_.LVDBViri.Clear();
  for (CounterLabel* counter : {&window_.LblJmlInf, &window_.LblJmlVirusList,
                                &window_.LblJmlRegInfected, &window_.LblJmlVirusProc}) {
    counter->Clear();
  }
}

void MainWindowScanView::RefreshKnownVirusList() {
  if (hooks_.refresh_known_virus_list) hooks_.refresh_known_virus_list();
}

// With no dialog hook the result is nullopt, the same as a cancelled dialog.
std::optional<std::string> MainWindowScanView::ChooseFolder() {
  if (!hooks_.choose_folder) return std::nullopt;
  return hooks_.choose_folder();
}

void MainWindowScanView::RunSweep() {
  if (hooks_.run_sweep) hooks_.run_sweep();
}

void MainWindowScanView::StartDirectoryMonitor() {
  if (hooks_.start_directory_monitor) hooks_.start_directory_monitor();
}

void MainWindowScanView::ClearRtpHalt() {
  if (hooks_.clear_rtp_halt) hooks_.clear_rtp_halt();
}

}  // namespace karvo
