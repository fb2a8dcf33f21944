/*
 * Gives window tests the means to pump the thread's message queue, read the texts of windows,
 * child controls and list-view cells, and find and wait for windows of another process. It also
 * captures what a window or its place on the screen shows into 32-bit top-down DIB sections.
 * PixelAt and SaveArtifactBmp read those sections' bits directly, so both need bitmaps made by
 * CreateDIBSection. SaveScreenPicture chains a screen capture, a save and DeleteObject.
 */
#include "tests/win32/ui_test_util.h"

#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "ui/text.h"
#include "winapi/wide_text.h"

namespace karvo::test {

// Runs at least one drain-and-sleep pass, even for ms of 0. The unsigned subtraction of tick
// counts stays correct across the GetTickCount wrap.
void PumpMessages(DWORD ms) {
  DWORD start = GetTickCount();
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // Sleeping between passes keeps the loop from spinning, so the total time can exceed ms by up
    // to one pass.
    Sleep(5);
  } while (GetTickCount() - start < ms);
}

std::string WindowText(HWND hwnd) { return ui::GetText(hwnd); }

// SendMessageTimeoutW with SMTO_ABORTIFHUNG keeps a hung child from blocking the caller; a null
// parent, a missing child or a failed send all give "".
std::string ChildText(HWND parent, int id) {
  HWND child = parent ? GetDlgItem(parent, id) : nullptr;
  if (!child) return "";
  wchar_t text[1024] = L"";
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(child, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text),
                           SMTO_ABORTIFHUNG, 2000, &copied))
    return "";
  // copied is the character count without the terminator; a count not below the buffer size is
  // taken as nothing, so the view never reads past text.
  return win::Utf8(std::wstring_view(text, copied < std::size(text) ? copied : 0));
}

std::string ListCellText(HWND list, int item, int sub_item) {
  wchar_t text[1024] = L"";
  LVITEMW lv{};
  lv.iSubItem = sub_item;
  lv.pszText = text;
  lv.cchTextMax = static_cast<int>(std::size(text));
  const LRESULT n = SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(item),
                                 reinterpret_cast<LPARAM>(&lv));
  // LVM_GETITEMTEXTW returns the number of characters it copied, which sizes the view; 0 or less
  // gives "".
  return win::Utf8(std::wstring_view(text, n > 0 ? static_cast<size_t>(n) : 0));
}

namespace {

// A picture of `area` of the device context `dc`.
HBITMAP CaptureArea(HDC dc, int x, int y, int width, int height) {
  // The negative height makes the section top-down, so row 0 of its bits is the top row, as
  // PixelAt reads it.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap) {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // The blit copies from (x, y) of dc to the bitmap's origin. The previous object is selected
    // back before DeleteDC so the bitmap is not left selected in the memory DC.
    BitBlt(memory, 0, 0, width, height, dc, x, y, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  // Null only when the section could not be made; a failed BitBlt still returns the bitmap.
  return bitmap;
}

}  // namespace

// Copies from the screen DC at the window's screen rectangle, so whatever lies over the window is
// in the picture.
HBITMAP CaptureScreenOf(HWND hwnd, int& width, int& height) {
  RECT r;
  if (!GetWindowRect(hwnd, &r)) return nullptr;
  // width and height are set before the capture, even when it then fails.
  width = r.right - r.left;
  height = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CaptureArea(screen, r.left, r.top, width, height);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

// The window DC's origin is the window's top-left corner, frame included, hence the blit from (0,
// 0) of the full window rectangle.
HBITMAP CaptureWindow(HWND hwnd, int& width, int& height) {
  RECT r;
  if (!GetWindowRect(hwnd, &r)) return nullptr;
  width = r.right - r.left;
  height = r.bottom - r.top;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC window_dc = GetWindowDC(hwnd);
  HBITMAP bitmap = CreateDIBSection(window_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap) {
    HDC memory = CreateCompatibleDC(window_dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, window_dc, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  ReleaseDC(hwnd, window_dc);
  return bitmap;
}

// Only DIB sections have dsBm.bmBits set, so any other bitmap or a point outside it gives
// CLR_INVALID.
COLORREF PixelAt(HBITMAP bitmap, int x, int y) {
  DIBSECTION dib{};
  if (!GetObjectA(bitmap, sizeof(dib), &dib) || !dib.dsBm.bmBits || x < 0 || y < 0 ||
      x >= dib.dsBm.bmWidth || y >= dib.dsBm.bmHeight) {
    return CLR_INVALID;
  }
  // bmWidthBytes is the byte length of one row; for the top-down captures made here, row y in
  // memory is row y from the top.
  const auto* row = static_cast<const unsigned char*>(dib.dsBm.bmBits) +
                    static_cast<size_t>(y) * static_cast<size_t>(dib.dsBm.bmWidthBytes);
  const unsigned char* p = row + static_cast<size_t>(x) * 4;
  // The pixel bytes lie blue, green, red, unused; for bytes 10, 40, 200 at p the result is
  // RGB(200, 40, 10).
  return RGB(p[2], p[1], p[0]);
}

// Writes nothing and returns "" when the variable is unset or empty, or when the bitmap is not a
// DIB section.
std::string SaveArtifactBmp(HBITMAP bitmap, const std::string& name) {
  const char* folder = std::getenv("KARVO_ARTIFACTS_DIR");
  DIBSECTION dib{};
  if (!folder || !*folder || !GetObjectA(bitmap, sizeof(dib), &dib) || !dib.dsBm.bmBits) {
    return {};
  }
  // The result is ignored: a folder that already exists is fine, and one that cannot be made shows
  // up as CreateFileA failing.
  CreateDirectoryA(folder, nullptr);
  const int w = dib.dsBm.bmWidth, h = dib.dsBm.bmHeight;
  // BMP rows are padded to a multiple of 4 bytes: w = 5 gives 15 bytes, rounded up to 16.
  const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  std::vector<unsigned char> pixels(stride * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    // BMP rows go bottom-up.
    unsigned char* out = pixels.data() + static_cast<size_t>(h - 1 - y) * stride;
    for (int x = 0; x < w; ++x) {
      // Each COLORREF is split again and stored in the BMP's blue, green, red byte order.
      COLORREF c = PixelAt(bitmap, x, y);
      out[x * 3 + 0] = GetBValue(c);
      out[x * 3 + 1] = GetGValue(c);
      out[x * 3 + 2] = GetRValue(c);
    }
  }
  BITMAPINFOHEADER info{};
  info.biSize = sizeof(info);
  info.biWidth = w;
  // A positive height marks the file as bottom-up, matching the flipped row order above.
  info.biHeight = h;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  info.biSizeImage = static_cast<DWORD>(pixels.size());
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;  // "BM"
  // At 24 bits there is no colour table, so the pixels start right after the two headers.
  file.bfOffBits = sizeof(file) + sizeof(info);
  file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
  std::string path = std::string(folder) + "\\" + name;
  HANDLE out = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return {};
  DWORD written = 0;
  // && stops at the first failed write, and the path is returned only when all three writes
  // succeeded.
  bool ok = WriteFile(out, &file, sizeof(file), &written, nullptr) &&
            WriteFile(out, &info, sizeof(info), &written, nullptr) &&
            WriteFile(out, pixels.data(), static_cast<DWORD>(pixels.size()), &written, nullptr);
  CloseHandle(out);
  return ok ? path : std::string();
}

namespace {

// Shared with MatchWindow through EnumWindows' LPARAM; found stays null until a window matches.
struct WindowSearch {
  DWORD pid;
  const char* cls;
  bool visible_only;
  HWND found;
};

// Returning FALSE stops EnumWindows at the first match, so found is the first matching top-level
// window in enumeration order.
BOOL CALLBACK MatchWindow(HWND w, LPARAM p) {
  auto* s = reinterpret_cast<WindowSearch*>(p);
  DWORD owner = 0;
  GetWindowThreadProcessId(w, &owner);
  char name[128] = "";
  GetClassNameA(w, name, sizeof name);
  if (owner == s->pid && std::strcmp(name, s->cls) == 0 &&
      (!s->visible_only || IsWindowVisible(w))) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

// EnumWindows visits top-level windows only, so child windows are never found.
HWND FindProcessWindow(DWORD pid, const char* cls, bool visible_only) {
  WindowSearch search{pid, cls, visible_only, nullptr};
  EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// done is called before each time check, so a condition that becomes true during the last sleep
// still returns true. One that already holds returns at once without sleeping.
bool WaitUntil(const std::function<bool()>& done, DWORD timeout_ms, DWORD poll_ms) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeout_ms) return false;
    Sleep(poll_ms);
  }
  return true;
}

// The capture is deleted here whether or not the save worked; "" means the capture or the save
// failed.
std::string SaveScreenPicture(HWND hwnd, const std::string& name) {
  int width = 0, height = 0;
  HBITMAP picture = CaptureScreenOf(hwnd, width, height);
  if (!picture) return {};
  const std::string path = SaveArtifactBmp(picture, name);
  DeleteObject(picture);
  return path;
}

}  // namespace karvo::test
