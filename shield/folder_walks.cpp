// The shield's real-time folder walks: ScanExplorerFolder, ScanProcessFolder
// and RtpWordScanFolder (file_check.h). What each file goes to, how far a
// walk goes and what its end does are decided in
// models/folder_walk_rules.h; here the listing, the one read of each file
// and the checks.
#include <windows.h>

#include <optional>

#include "detect/content_scanner.h"
#include "detect/own_files.h"
#include "scan/program_heuristic_actions.h"
#include "shield/companion_removal.h"
#include "shield/file_check.h"
#include "shield/models/folder_walk_rules.h"
#include "winapi/file_api.h"
#include "winapi/find_files.h"
#include "winapi/system_folders.h"

namespace karvo {
namespace {

// The files of a folder in listing order; nothing when it is not a folder
// (a file's path: its listing fails and nothing is checked).
std::optional<std::vector<WalkListedFile>> ListedFiles(const std::string& folder) {
  if (!win::IsFolder(folder)) return std::nullopt;
  std::vector<WalkListedFile> files;
  for (const win::FoundFile& found : win::FolderEntries(WithTrailingBackslash(folder))) {
    if (found.IsFolder()) continue;
    files.push_back({found.name, found.size});
  }
  return files;
}

}  // namespace

void RealTimeFileCheck::ScanExplorerFolder(const std::string& folder) {
  WalkFolder(FolderWalkKind::kExplorer, folder);
}

void RealTimeFileCheck::ScanProcessFolder(const std::string& folder) {
  WalkFolder(FolderWalkKind::kProcess, folder);
}

void RealTimeFileCheck::WalkFolder(FolderWalkKind kind, const std::string& folder) {
  if (!shield_.Active() || !WalksFolder(folder)) return;
  const std::optional<std::vector<WalkListedFile>> listing = ListedFiles(folder);
  if (!listing) return;
  const std::string base = WithTrailingBackslash(folder);
  const std::string protype = host_.Settings().protype;
  checks_.BeginFile();
  const FolderWalkEnd end = WalkFolderFiles(
      kind, folder, *listing, protype, shield_,
      [&](const WalkListedFile& file, WalkFileCheck check) {
        if (!host_.ScanRunning() && !shield_.system_area) shield_.position = folder;
        if (shield_.Active()) WalkFile(kind, base + file.name, check);
        host_.YieldOnce();
      });
  if (!end.listing_ended) return;
  const std::string system_file = host_.ProgramFolder() + scan::kProgramFolderSystemFile;
  const DWORD attributes = win::Attributes(system_file);
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    QuarantineCompanion(host_, system_file, scan::kProgramFolderSystemFileThreat);
  }
}

void RealTimeFileCheck::RtpWordScanFolder(const std::string& folder) {
  if (!shield_.Active()) return;
  const std::vector<WalkListedFile> listing =
      ListedFiles(folder).value_or(std::vector<WalkListedFile>());
  const std::string program_folder = host_.ProgramFolder();
  const std::string windows_drive = win::WindowsDirectory().substr(0, 2);
  WalkWordFolder(
      folder, listing, shield_,
      [&](const std::string& path) {
        return !IsForeign(path, program_folder, ExclusionRule::kHeuristicWalk, windows_drive);
      },
      [&](const std::string& path) {
        if (!shield_.Active()) return;
        // A scanner of its own: its bytes stay through the check's yields.
        ContentScanner scanner(ContentScanData{0});
        checks_.ReadForChecks(scanner, path);
        checks_.RtpWordCheckOfWalk(path, scanner.content());
        // As in the file walks, this file's warning does not end the walk;
        // one from elsewhere during the yield does.
        shield_.rtp_halt = false;
        host_.YieldOnce();
      });
}

}  // namespace karvo
