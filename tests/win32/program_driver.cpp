/*
 * Installs, starts or attaches to the program and drives its windows from this test process. Start
 * and Attach keep a process handle and pid, and AwaitResident then finds the main and shield
 * windows through properties on the anchor window. The control helpers act on children of that
 * main window. List-view reads and row state changes go through a RemoteBlock in the program's
 * memory, because the program reads the item at the address it is given. End clears all of this
 * state, so Start and Attach may be called again, and the destructor ends whatever is left.
 */
#include "tests/win32/program_driver.h"

#include <commctrl.h>
#include <shlobj.h>

#include <cstdint>
#include <cstring>

#include "tests/win32/ui_test_util.h"
#include "tests/win32/win_test_util.h"
#include "winapi/file_api.h"
#include "winapi/wide_text.h"

namespace karvo::test {
namespace {

constexpr char kAnchorClass[] = "KARVO_AV_Program";
constexpr char kSplashClass[] = "Splash";
constexpr char kDialogClass[] = "#32770";

// Memory in another process, freed with the object.
class RemoteBlock {
 public:
  // The address stays null when VirtualAllocEx fails, and Write, Read and the destructor then do
  // nothing.
  RemoteBlock(HANDLE process, size_t size)
      : process_(process),
        address_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE)) {}
  ~RemoteBlock() {
    if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
  }
  // Copying is deleted because each copy would free the same remote allocation.
  RemoteBlock(const RemoteBlock&) = delete;
  RemoteBlock& operator=(const RemoteBlock&) = delete;
  char* address() const { return static_cast<char*>(address_); }
  // Succeeds only when every requested byte was written; a partial write counts as failure.
  bool Write(size_t offset, const void* data, size_t size) const {
    SIZE_T done = 0;
    return address_ && WriteProcessMemory(process_, address() + offset, data, size, &done) &&
           done == size;
  }
  bool Read(size_t offset, void* data, size_t size) const {
    SIZE_T done = 0;
    return address_ && ReadProcessMemory(process_, address() + offset, data, size, &done) &&
           done == size;
  }

 private:
  HANDLE process_;
  void* address_;
};

}  // namespace

ProgramUnderTest::~ProgramUnderTest() { End(); }

bool ProgramUnderTest::Install(const std::string& bin_folder, const std::string& folder) {
  folder_ = folder;
  std::string launcher;
  // An empty but sound database: no records, a date (10-03-2013).
  std::string database(12, '\0');
  const double date = 41343.0;
  std::memcpy(&database[4], &date, sizeof date);
  // The launcher is read once and written under two names, so its backup holds the same bytes.
  return win::CopyFileTo(bin_folder + "\\KARVO_AV.exe", folder + "\\KARVO_AV.exe", true) &&
         ReadBytes(bin_folder + "\\KARVO_START.exe", launcher) &&
         WriteBytes(folder + "\\KARVO_START.exe", launcher) &&
         WriteBytes(folder + "\\KARVO_START.ex_", launcher) &&
         WriteBytes(folder + "\\Signature.KVOGuard", database) &&
         // The decoy source is a copy of the program, as installed: far longer
         // than a dropper's autorun.inf, so the shield's drive repair keeps
         // the blockers made from it.
         win::CopyFileTo(bin_folder + "\\KARVO_AV.exe", folder + "\\KARVO_AV.exe.exe", false);
}

bool ProgramUnderTest::Start(const std::string& arguments, DWORD timeout_ms, bool full_sweep) {
  // Ends any process this object already holds, so a restart never leaves the old one running.
  End();
  HoldProgramSweep(!full_sweep);
  std::wstring command_line = win::Wide("\"" + folder_ + "\\KARVO_AV.exe\" " + arguments);
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  // The working directory is the install folder.
  if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      win::Wide(folder_).c_str(), &si, &pi))
    return false;
  // Only the process handle is kept; Running, End and the remote blocks use it.
  CloseHandle(pi.hThread);
  process_ = pi.hProcess;
  pid_ = pi.dwProcessId;
  return AwaitResident(timeout_ms);
}

bool ProgramUnderTest::AwaitResident(DWORD timeout_ms) {
  HWND anchor = nullptr;
  // Each of the two waits gets the full timeout, so this can take up to twice timeout_ms.
  if (!WaitUntil([&] { return (anchor = FindProcessWindow(pid_, kAnchorClass)) != nullptr; },
                 timeout_ms, 20) ||
      !WaitUntil([&] { return FindProcessWindow(pid_, kSplashClass) == nullptr; }, timeout_ms,
                 20))
    return false;
  main_ = static_cast<HWND>(GetPropA(anchor, "MainWindow"));
  shield_ = static_cast<HWND>(GetPropA(anchor, "ShieldWindow"));
  // Both handles must be live windows, otherwise the program is not treated as resident.
  return IsWindow(main_) && IsWindow(shield_);
}

bool ProgramUnderTest::Attach(DWORD pid, DWORD timeout_ms) {
  End();
  // Full access covers the remote allocation, reads and writes used for list views and the folder
  // dialog, and TerminateProcess in End.
  process_ = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid);
  if (!process_) return false;
  pid_ = pid;
  return AwaitResident(timeout_ms);
}

bool ProgramUnderTest::Running() const {
  // A zero wait that times out means the process handle is not yet signalled, so the program is
  // still running.
  return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

bool ProgramUnderTest::ShowMainWindow(DWORD timeout_ms) {
  // The shield icon's double click, as the tray reports it to its owner.
  PostMessageW(shield_, WM_MOUSEMOVE, 0, WM_LBUTTONDBLCLK);
  return WaitUntil([&] { return IsWindowVisible(main_) != FALSE; }, timeout_ms, 20);
}

std::string ProgramUnderTest::Text(int id) const {
  HWND child = main_ ? GetDlgItem(main_, id) : nullptr;
  if (!child) return "";
  wchar_t text[2048] = L"";
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(child, WM_GETTEXT, static_cast<WPARAM>(std::size(text)),
                           reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &copied))
    return "";
  // copied is a character count without the terminator; an out-of-range value yields "" instead of
  // reading past the buffer.
  return win::Utf8(std::wstring_view(text, copied < std::size(text) ? copied : 0));
}

void ProgramUnderTest::Click(int id) const {
  if (HWND child = main_ ? GetDlgItem(main_, id) : nullptr) PostMessageW(child, BM_CLICK, 0, 0);
}

bool ProgramUnderTest::Enabled(int id) const {
  HWND child = main_ ? GetDlgItem(main_, id) : nullptr;
  return child && IsWindowEnabled(child);
}

bool ProgramUnderTest::Visible(int id) const {
  HWND child = main_ ? GetDlgItem(main_, id) : nullptr;
  // Reads the control's own WS_VISIBLE style, so a control that sets it under a hidden main window
  // still counts as visible.
  return child && (GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) != 0;
}

bool ProgramUnderTest::FolderDialogOpen() const {
  return FindProcessWindow(pid_, kDialogClass, true) != nullptr;
}

bool ProgramUnderTest::CancelFolderDialog(DWORD timeout_ms) const {
  HWND dialog = FindProcessWindow(pid_, kDialogClass, true);
  if (!dialog) return false;
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  return WaitUntil([&] { return !IsWindow(dialog); }, timeout_ms, 10);
}

bool ProgramUnderTest::AnswerFolderDialog(const std::string& folder, DWORD timeout_ms) const {
  HWND dialog = nullptr;
  if (!WaitUntil([&] { return (dialog = FindProcessWindow(pid_, kDialogClass, true)) != nullptr; },
                 timeout_ms, 10))
    return false;
  const std::wstring path = win::Wide(folder);
  // The size includes the terminator: a 4-character path takes (4 + 1) * 2 = 10 bytes.
  const size_t bytes = (path.size() + 1) * sizeof(wchar_t);
  RemoteBlock block(process_, bytes);
  if (!block.Write(0, path.c_str(), bytes)) return false;
  DWORD_PTR ignored = 0;
  // With wParam TRUE the dialog reads lParam as a path pointer in its own process, so the string
  // must live in the block. The block is only freed after this call returns.
  if (!SendMessageTimeoutW(dialog, BFFM_SETSELECTIONW, TRUE,
                           reinterpret_cast<LPARAM>(block.address()), SMTO_ABORTIFHUNG, 5000,
                           &ignored))
    return false;
  // The OK click is posted, and closing is confirmed by polling whether the dialog window still
  // exists.
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  return WaitUntil([&] { return !IsWindow(dialog); }, timeout_ms, 10);
}

std::vector<std::vector<std::string>> ProgramUnderTest::Rows(int list_id, int columns) const {
  return ListRows(main_ ? GetDlgItem(main_, list_id) : nullptr, columns);
}

namespace {

// LVITEMW as a 32-bit process lays it out: its list view reads the item
// at the address it is given with its own layout, whatever the sender's.
struct LvItem32 {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  std::uint32_t pszText;
  int cchTextMax;
  int iImage;
  std::uint32_t lParam;
  int iIndent;
  int iGroupId;
  UINT cColumns;
  std::uint32_t puColumns;
};
// Where the text buffer follows the item in the program's memory.
constexpr size_t kTextOffset = sizeof(LVITEMW) > sizeof(LvItem32) ? sizeof(LVITEMW)
                                                                  : sizeof(LvItem32);

// True when `process` is a 32-bit program and this one is not.
bool NarrowerThanThis(HANDLE process) {
#ifdef _WIN64
  BOOL wow64 = FALSE;
  return IsWow64Process(process, &wow64) && wow64;
#else
  (void)process;
  return false;
#endif
}

// Writes an item (sub-item, state and its mask, text buffer of `text_max`
// characters at kTextOffset) into `block`, in the program's layout.
bool WriteItem(HANDLE process, const RemoteBlock& block, int sub_item, UINT state,
               UINT state_mask, int text_max) {
  // The text buffer sits after the larger of the two layouts, so it never overlaps the item
  // whichever layout is written.
  char* const text = block.address() + kTextOffset;
  if (NarrowerThanThis(process)) {
    // Zero-initialised, so mask and every field not set below stay zero.
    LvItem32 lv{};
    lv.iSubItem = sub_item;
    lv.state = state;
    lv.stateMask = state_mask;
    // The address is stored in the 32-bit pointer field, as the 32-bit layout holds it.
    lv.pszText = static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(text));
    lv.cchTextMax = text_max;
    return block.Write(0, &lv, sizeof lv);
  }
  LVITEMW lv{};
  lv.iSubItem = sub_item;
  lv.state = state;
  lv.stateMask = state_mask;
  lv.pszText = reinterpret_cast<LPWSTR>(text);
  lv.cchTextMax = text_max;
  return block.Write(0, &lv, sizeof lv);
}

}  // namespace

std::vector<std::vector<std::string>> ProgramUnderTest::ListRows(HWND list, int columns) const {
  std::vector<std::vector<std::string>> rows;
  if (!list) return rows;
  DWORD_PTR count = 0;
  if (!SendMessageTimeoutW(list, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &count))
    return rows;
  constexpr size_t kChars = 2048;
  // One block serves every cell: the item is rewritten before each request, and the text is read
  // back from kTextOffset.
  RemoteBlock block(process_, kTextOffset + kChars * sizeof(wchar_t));
  for (DWORD_PTR item = 0; item < count; ++item) {
    std::vector<std::string> cells;
    for (int column = 0; column < columns; ++column) {
      wchar_t text[kChars] = L"";
      DWORD_PTR length = 0;
      // If any step fails, the cell becomes an empty string, so each row still has `columns`
      // cells.
      if (!WriteItem(process_, block, column, 0, 0, static_cast<int>(kChars)) ||
          !SendMessageTimeoutW(list, LVM_GETITEMTEXTW, item,
                               reinterpret_cast<LPARAM>(block.address()), SMTO_ABORTIFHUNG,
                               5000, &length) ||
          !block.Read(kTextOffset, text, sizeof text)) {
        cells.emplace_back();
        continue;
      }
      // The length from LVM_GETITEMTEXTW is a character count, guarded like the one in Text.
      cells.push_back(win::Utf8(std::wstring_view(text, length < kChars ? length : 0)));
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

bool ProgramUnderTest::SetRowState(HWND list, int row, UINT state, UINT mask) const {
  if (!list) return false;
  // The block has no room for text, and text_max is 0, because a state change needs no buffer.
  RemoteBlock block(process_, kTextOffset);
  DWORD_PTR done = 0;
  // LVM_SETITEMSTATE returns nonzero on success, so a list that refuses the change gives false.
  return WriteItem(process_, block, 0, state, mask, 0) &&
         SendMessageTimeoutW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                             reinterpret_cast<LPARAM>(block.address()), SMTO_ABORTIFHUNG, 5000,
                             &done) &&
         done != 0;
}

bool ProgramUnderTest::TickAllRows(int list_id) const {
  // Row -1 applies the state to every item. State image 2 is the checked box of a check-box list
  // view.
  return SetRowState(main_ ? GetDlgItem(main_, list_id) : nullptr, -1,
                     INDEXTOSTATEIMAGEMASK(2), LVIS_STATEIMAGEMASK);
}

double ProgramUnderTest::AnswerTimeMs(DWORD timeout_ms) const {
  LARGE_INTEGER frequency, before, after;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&before);
  DWORD_PTR ignored = 0;
  const bool answered =
      SendMessageTimeoutW(main_, WM_NULL, 0, 0, SMTO_NORMAL, timeout_ms, &ignored) != 0;
  QueryPerformanceCounter(&after);
  if (!answered) return 1e9;
  // Counter ticks to milliseconds: 30000 ticks at a 10 MHz frequency gives 3 ms.
  return 1000.0 * static_cast<double>(after.QuadPart - before.QuadPart) /
         static_cast<double>(frequency.QuadPart);
}

std::string ProgramUnderTest::SaveMainWindowPicture(const std::string& name) const {
  return main_ ? SaveScreenPicture(main_, name) : std::string();
}

void ProgramUnderTest::End() {
  if (process_) {
    // Only a process that is still running is terminated. The wait of up to 5 s lets it exit
    // before the handle is closed.
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_, 99);
      WaitForSingleObject(process_, 5000);
    }
    CloseHandle(process_);
  }
  // The fields are reset, so a second End call or the destructor does nothing.
  process_ = nullptr;
  pid_ = 0;
  main_ = shield_ = nullptr;
}

}  // namespace karvo::test
