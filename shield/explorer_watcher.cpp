#include "shield/explorer_watcher.h"

#include <array>
#include <string_view>

#include "core/file_system.h"
#include "core/path_text.h"
#include "remedy/drive_hygiene.h"
#include "remedy/hygiene_rules.h"
#include "shield/models/file_check_rules.h"
#include "shield/models/process_watch_rules.h"
#include "winapi/find_files.h"
#include "winapi/wide_text.h"

namespace karvo {

namespace {

// The address text is asked for with room for 200 characters.
constexpr size_t kAddressRoom = 200;

HWND ChildOfClass(HWND parent, const wchar_t* cls) {
  return parent ? FindWindowExW(parent, nullptr, cls, nullptr) : nullptr;
}

HWND Walk(HWND from, std::initializer_list<const wchar_t*> classes) {
  HWND at = from;
  for (const wchar_t* cls : classes) at = ChildOfClass(at, cls);
  return at;
}

std::string TextOf(HWND window) {
  if (!window) return {};
  std::array<wchar_t, kAddressRoom + 1> text = {};
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, kAddressRoom, reinterpret_cast<LPARAM>(text.data()),
                           SMTO_ABORTIFHUNG, 200, &copied))
    return {};
  return win::Utf8(std::wstring_view(text.data(), std::min<size_t>(copied, kAddressRoom)));
}

bool IsExplorerClass(HWND window) {
  wchar_t cls[64] = L"";
  if (!window || !GetClassNameW(window, cls, 64)) return false;
  return std::wstring_view(cls) == L"ExploreWClass" || std::wstring_view(cls) == L"CabinetWClass";
}

}  // namespace

std::string ExplorerWindowAddress(HWND explorer) {
  HWND worker = ChildOfClass(explorer, L"WorkerW");
  HWND rebar = ChildOfClass(worker, L"ReBarWindow32");
  // Windows XP: the address box's edit field.
  if (HWND edit = Walk(rebar, {L"ComboBoxEx32", L"ComboBox", L"Edit"}))
    return ShownPath(TextOf(edit));
  // Windows 7: the bread-crumb bar.
  if (HWND crumbs = Walk(rebar, {L"Address Band Root", L"msctls_progress32", L"Breadcrumb Parent",
                                 L"ToolbarWindow32"}))
    return FolderFromBreadcrumb(TextOf(crumbs));
  return {};
}

std::string ForegroundExplorerAddress() {
  HWND front = GetForegroundWindow();
  return IsExplorerClass(front) ? ExplorerWindowAddress(front) : std::string();
}

ExplorerWatcher::ExplorerWatcher(ShieldHost& host, ShieldModel& shield,
                                 RealTimeFileCheck& file_check, DriveHousekeeping& housekeeping)
    : host_(host), shield_(shield), file_check_(file_check), housekeeping_(housekeeping) {}

std::string ExplorerWatcher::CheckShownFolder() {
  if (in_tick_ || !shield_.Active()) return {};
  in_tick_ = true;
  ExplorerTickInput in;
  in.shield_active = true;
  in.path = ForegroundExplorerAddress();
  in.last_checked = last_checked_;
  if (!in.path.empty()) {
    in.fixed_drive = DriveTypeName(in.path) == "Fixed";
    // A folder has no length of its own: it passes the size test; a folder
    // named by 16 characters or more is not walked.
    in.watched = AdmitsRealTimeCheck(in.path, 0, file_check_.Admission()) &&
                 AdmitsRealTimeHeuristics(in.path, 0);
  }
  const ExplorerTickPlan plan = PlanExplorerTick(in);
  if (plan.read) shield_.position = in.path;
  if (plan.housekeeping) housekeeping_.ExplorerPass(DriveLetterOf(in.path));
  if (plan.check_folder) {
    last_checked_ = in.path;
    CheckFolder(in.path);
  }
  in_tick_ = false;
  return in.path;
}

void ExplorerWatcher::CheckFolder(const std::string& folder) {
  // The folder as a whole has no checksum; the walk's one read of each of
  // its files gives the signature engines theirs.
  shield_.word = "CopyFileA";
  shield_.rtp_halt = false;
  file_check_.ScanExplorerFolder(folder);
  shield_.rtp_halt = false;
  file_check_.RtpWordScanFolder(folder);
  shield_.rtp_halt = true;
}

}  // namespace karvo
