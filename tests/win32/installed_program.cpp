/*
 * Helpers for the installer tests: they run the setup and the uninstaller, read back the registry
 * values those leave, start the installed program and find its processes and windows. A file-scope
 * build choice, set by UseSetupBuild, decides the install folder and the registry view the
 * machine-wide start-up value is read from, so it must be set before those reads. Process lookups
 * take a tool-help snapshot and match by executable-name prefix or by parent process. Window
 * lookups then enumerate the top-level windows of those process IDs. ClickThroughPages builds on
 * both and polls until the driven process is gone.
 */
#include "tests/win32/installed_program.h"

#include <shellapi.h>
#include <tlhelp32.h>

#include <cwctype>

#include "tests/win32/ui_test_util.h"
#include "winapi/wide_text.h"

namespace karvo::test {
namespace {

// Read under HKEY_LOCAL_MACHINE, in the setup's registry view.
constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
// Read and written under HKEY_CURRENT_USER in the default view; registry paths ignore case, so
// this is kRunKey's path in the user's hive.
constexpr wchar_t kOptionsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kAnchorClass[] = "KARVO_AV_Program";
constexpr char kSplashClass[] = "Splash";
constexpr wchar_t kUninstallerCopy[] = L"Un.exe";
// The values PresentOptionValues reports and ClearOptionValues deletes; OptionValue and
// SetOptionValue accept any name, not only these.
const char* const kOptionNames[] = {"warmess", "autoqua", "aqua",    "sndmess",
                                    "tsmg",    "opend",   "detemp",  "detempi",
                                    "optemp",  "protype", "memboo",  "asca"};

// Queried only through the 32-bit view, to get the folder for 32-bit programs.
constexpr wchar_t kWindowsKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

// The build whose setup is under test.
SetupBuild setup_build = SetupBuild::kX64;

// The registry view the setup's machine-wide values are in: on 64-bit
// Windows the i686 setup's land in the 32-bit view (Wow6432Node).
REGSAM SetupView() { return setup_build == SetupBuild::kI686 ? KEY_WOW64_32KEY : 0; }

// Returns "" when the key cannot be opened, or the value is missing, longer than the buffer or not
// REG_SZ.
std::string ReadString(HKEY root, const wchar_t* key, const std::string& name, REGSAM view = 0) {
  wchar_t value[1024] = L"";
  // One wchar_t is held back so a terminator always fits: the 1024-slot buffer takes at most 2046
  // bytes, so the index written below is at most 1023.
  DWORD size = sizeof value - sizeof(wchar_t);
  DWORD type = 0;
  HKEY k = nullptr;
  if (RegOpenKeyExW(root, key, 0, KEY_QUERY_VALUE | view, &k) != ERROR_SUCCESS) return "";
  const LONG rc = RegQueryValueExW(k, win::Wide(name).c_str(), nullptr, &type,
                                   reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(k);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return "";
  // Registry strings need not end in a terminator: "ab" stored as 4 bytes gets value[2] set;
  // stored with its terminator as 6 bytes, value[3] is set after the existing one.
  value[size / sizeof(wchar_t)] = L'\0';
  return win::Utf8(value);
}

// True for a value of any type, including an empty one; the key is opened in the default view.
bool ValuePresent(HKEY root, const wchar_t* key, const std::string& name) {
  HKEY k = nullptr;
  if (RegOpenKeyExW(root, key, 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS) return false;
  const LONG rc = RegQueryValueExW(k, win::Wide(name).c_str(), nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(k);
  return rc == ERROR_SUCCESS;
}

std::wstring Lower(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
  return s;
}

// Processes whose executable file name begins with `prefix`, or (when
// `parent` is not 0) `parent` and those it started: a process just started
// may not have its name in the list yet.
std::vector<DWORD> ProcessesNamed(const std::wstring& prefix, DWORD parent = 0) {
  std::vector<DWORD> found;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return found;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  const std::wstring lower = Lower(prefix);
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    // rfind at position 0 tests for a prefix of the lower-cased names, so "Un.exe" also matches
    // "un.exe"; an empty prefix matches every process. For `parent`, only the process itself and
    // its direct children match, not grandchildren.
    if (Lower(entry.szExeFile).rfind(lower, 0) == 0 ||
        (parent != 0 &&
         (entry.th32ProcessID == parent || entry.th32ParentProcessID == parent)))
      found.push_back(entry.th32ProcessID);
  }
  CloseHandle(snapshot);
  return found;
}

// Starts `program` with `arguments`; its process identifier and handle.
bool Start(const std::string& program, const std::string& arguments, PROCESS_INFORMATION& pi) {
  // The program path is quoted as argv[0] so a path with blanks stays one argument.
  std::wstring command =
      win::Wide("\"" + program + "\"" + (arguments.empty() ? "" : " ") + arguments);
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  // CreateProcessW may write into the command line, hence the mutable copy; the thread handle is
  // closed at once and the caller owns pi.hProcess.
  if (!CreateProcessW(win::Wide(program).c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                      nullptr, nullptr, &si, &pi))
    return false;
  CloseHandle(pi.hThread);
  return true;
}

}  // namespace

// Must come before InstallFolder, StartUpValue and the calls built on them for the choice to
// apply.
void UseSetupBuild(SetupBuild build) { setup_build = build; }

std::string InstallFolder() {
  // If ProgramFilesDir cannot be read, the i686 result is just "\KARVO".
  if (setup_build == SetupBuild::kX64) return "C:\\Program Files\\KARVO";
  // Where the system puts 32-bit programs: "Program Files (x86)" on 64-bit
  // Windows, "Program Files" on 32-bit Windows.
  return ReadString(HKEY_LOCAL_MACHINE, kWindowsKey, "ProgramFilesDir", KEY_WOW64_32KEY) +
         "\\KARVO";
}

const std::vector<std::string>& InstalledFileNames() {
  // Built once on the first call and shared by every caller.
  static const std::vector<std::string> names = {
      "KARVO_AV.exe",       "KARVO_AV.ex_",  "KARVO_AV.exe.exe", "KARVO",
      "KARVO_START.exe",    "KARVO_START.ex_",    "Signature.KVOGuard", "KARVO.dll",
      "README.RTF",         "unins000.exe"};
  return names;
}

std::string StartUpValue() {
  return ReadString(HKEY_LOCAL_MACHINE, kRunKey, "KARVO_AV", SetupView());
}

std::vector<std::string> PresentOptionValues() {
  std::vector<std::string> present;
  for (const char* name : kOptionNames)
    if (ValuePresent(HKEY_CURRENT_USER, kOptionsKey, name)) present.push_back(name);
  return present;
}

std::string OptionValue(const std::string& name) {
  return ReadString(HKEY_CURRENT_USER, kOptionsKey, name);
}

void ClearOptionValues() {
  HKEY k = nullptr;
  // Without the key there is nothing to delete; failures of RegDeleteValueW for values already
  // absent are ignored.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kOptionsKey, 0, KEY_SET_VALUE, &k) != ERROR_SUCCESS) return;
  for (const char* name : kOptionNames) RegDeleteValueW(k, win::Wide(name).c_str());
  RegCloseKey(k);
}

bool SetOptionValue(const std::string& name, const std::string& value) {
  HKEY k = nullptr;
  // Creates the key when it is missing, as on a fresh profile.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kOptionsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k,
                      nullptr) != ERROR_SUCCESS)
    return false;
  const std::wstring text = win::Wide(value);
  // The size counts the terminator: "1" is written as (1 + 1) * 2 = 4 bytes.
  const LONG rc = RegSetValueExW(k, win::Wide(name).c_str(), 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(k);
  return rc == ERROR_SUCCESS;
}

long RunSetup(const std::string& setup, const std::string& arguments, DWORD timeout_ms) {
  PROCESS_INFORMATION pi = {};
  if (!Start(setup, arguments, pi)) return -1;
  // Stays 0xFFFFFFFF unless the process ended; long is 32 bits on Windows, so that value comes
  // back as -1.
  DWORD code = static_cast<DWORD>(-1);
  // On time-out the setup is killed with code 1 so that it does not outlive the call.
  if (WaitForSingleObject(pi.hProcess, timeout_ms) == WAIT_OBJECT_0)
    GetExitCodeProcess(pi.hProcess, &code);
  else
    TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hProcess);
  return static_cast<long>(code);
}

bool RunUninstaller(const std::string& arguments, DWORD timeout_ms) {
  // Taken before the start so that the wait for the copy gets only what is left of the one budget.
  const DWORD start = GetTickCount();
  PROCESS_INFORMATION pi = {};
  if (!Start(InstallFolder() + "\\unins000.exe", arguments, pi)) return false;
  const bool ended = WaitForSingleObject(pi.hProcess, timeout_ms) == WAIT_OBJECT_0;
  CloseHandle(pi.hProcess);
  if (!ended) return false;
  // The uninstaller works from a copy of itself in the temporary folder
  // ("Un.exe"), which it starts before it ends, so that it can remove its
  // own file.
  const DWORD spent = GetTickCount() - start;
  // Waits until no process named Un.exe remains, and neither the first uninstaller's id nor a
  // process it started. The unsigned difference of tick counts stays right across a wrap, and a
  // spent budget gives a zero-length wait.
  return WaitUntil([&] { return ProcessesNamed(kUninstallerCopy, pi.dwProcessId).empty(); },
                   timeout_ms > spent ? timeout_ms - spent : 0, 50);
}

bool StartAsLogOn() {
  const std::string launcher = StartUpValue();
  if (launcher.empty()) return false;
  // "C:\Program Files\KARVO\KARVO_START.exe" gives "C:\Program Files\KARVO" as the working folder;
  // with no backslash, find_last_of returns npos and the whole string is used.
  const std::string folder = launcher.substr(0, launcher.find_last_of('\\'));
  // ShellExecuteW reports success with a value above 32.
  return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", win::Wide(launcher).c_str(),
                                                 nullptr, win::Wide(folder).c_str(),
                                                 SW_SHOWNORMAL)) > 32;
}

bool StartInstalledProgram(const std::string& arguments) {
  PROCESS_INFORMATION pi = {};
  if (!Start(InstallFolder() + "\\KARVO_AV.exe", arguments, pi)) return false;
  // Only whether it started is reported; the process is not waited for.
  CloseHandle(pi.hProcess);
  return true;
}

DWORD RunningProgramId() {
  // The first window of that class anywhere, whichever process owns it.
  HWND anchor = FindWindowW(win::Wide(kAnchorClass).c_str(), nullptr);
  DWORD pid = 0;
  if (anchor) GetWindowThreadProcessId(anchor, &pid);
  return pid;
}

DWORD WaitUntilProgramResident(DWORD timeout_ms) {
  DWORD pid = 0;
  // Each stage gets the full timeout_ms, so the whole wait can take up to twice that; the splash
  // check uses the pid the first stage found.
  if (!WaitUntil([&] { return (pid = RunningProgramId()) != 0; }, timeout_ms, 50)) return 0;
  if (!WaitUntil([&] { return FindProcessWindow(pid, kSplashClass) == nullptr; }, timeout_ms, 50))
    return 0;
  return pid;
}

bool ProcessEnded(DWORD pid, DWORD timeout_ms) {
  // SYNCHRONIZE is the only right that WaitForSingleObject needs.
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!process) return true;  // gone already
  const bool ended = WaitForSingleObject(process, timeout_ms) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

namespace {
// Passed to MatchVisible through the LPARAM: the process IDs to match and the first visible window
// found.
struct VisibleSearch {
  std::vector<DWORD> pids;
  HWND found = nullptr;
};
BOOL CALLBACK MatchVisible(HWND w, LPARAM p) {
  auto* s = reinterpret_cast<VisibleSearch*>(p);
  DWORD owner = 0;
  GetWindowThreadProcessId(w, &owner);
  for (DWORD pid : s->pids) {
    if (owner == pid && IsWindowVisible(w)) {
      s->found = w;
      // Returning FALSE stops EnumWindows at the first match.
      return FALSE;
    }
  }
  return TRUE;
}
}  // namespace

HWND VisibleWindowOfProcess(const std::string& name_prefix, DWORD family) {
  VisibleSearch search;
  search.pids = ProcessesNamed(win::Wide(name_prefix), family);
  // With no matching process, no enumeration is done.
  if (search.pids.empty()) return nullptr;
  EnumWindows(MatchVisible, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace karvo::test

namespace karvo::test {

namespace {
BOOL CALLBACK UntickBox(HWND w, LPARAM) {
  wchar_t cls[32] = L"";
  GetClassNameW(w, cls, 32);
  // BS_TYPEMASK keeps just the button type, so push buttons and radio buttons are left alone.
  const LONG style = GetWindowLongW(w, GWL_STYLE) & BS_TYPEMASK;
  if (lstrcmpiW(cls, L"Button") == 0 && (style == BS_AUTOCHECKBOX || style == BS_CHECKBOX))
    SendMessageW(w, BM_SETCHECK, BST_UNCHECKED, 0);
  return TRUE;
}
}  // namespace

bool ClickThroughPages(const std::string& process_prefix, const std::string& picture_stem,
                       std::vector<std::string>& captions, DWORD timeout_ms,
                       bool start_program, DWORD family) {
  const std::wstring prefix = win::Wide(process_prefix);
  HWND last_page = nullptr;
  std::string last_caption;
  return WaitUntil(
      [&] {
        // Returning true ends the wait: the driven process and all it started have gone.
        if (ProcessesNamed(prefix, family).empty()) return true;
        HWND window = VisibleWindowOfProcess(process_prefix, family);
        HWND button = window ? GetDlgItem(window, IDOK) : nullptr;
        // A page whose default button is disabled or hidden is still loading, so the poll goes on.
        if (!button || !IsWindowEnabled(button) || !IsWindowVisible(button)) return false;
        // The page is the inner dialog the setup makes for each page.
        HWND page = FindWindowExW(window, nullptr, L"#32770", nullptr);
        // The same page with the same caption means the last press has not taken effect yet; a
        // caption change on the same page counts as a new page.
        if (page == last_page && WindowText(button) == last_caption) return false;
        Sleep(300);  // let the page finish drawing (and naming its button)
        const std::string caption = WindowText(button);
        // Only the finish page's check boxes are unticked, and only when the program is not to
        // start.
        if (!start_program && caption == "&Finish" && page) EnumChildWindows(page, UntickBox, 0);
        int w = 0, h = 0;
        if (HBITMAP picture = CaptureWindow(window, w, h)) {
          // Pictures are numbered from 1 in page order: the first page is saved as picture_stem +
          // "1.bmp".
          SaveArtifactBmp(picture, picture_stem + std::to_string(captions.size() + 1) + ".bmp");
          DeleteObject(picture);
        }
        captions.push_back(caption);
        last_page = page;
        last_caption = caption;
        // Posted, not sent, so the poll does not block while the dialog handles the press;
        // returning false keeps polling for the next page.
        PostMessageW(button, BM_CLICK, 0, 0);
        return false;
      },
      timeout_ms, 100);
}

}  // namespace karvo::test
