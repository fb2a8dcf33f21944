/*
 * Appends one timestamped line per call to the program folder's activity log. WriteActivityLog
 * creates the Log folder, opens the file for appending and joins LocalText's date and time, the
 * six-space gaps and the caller's text into a single write.
 */
#include "remedy/activity_log.h"

#include <windows.h>

#include <iterator>

#include "winapi/unique_handle.h"
#include "winapi/wide_text.h"

namespace karvo {
namespace {

constexpr char kColumnGap[] = "      ";  // six spaces

// The local date or time in the user's short format; "" when the system
// gives none.
std::string LocalText(const SYSTEMTIME& now, bool date) {
  wchar_t text[128];
  const int n = date ? GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &now, nullptr, text,
                                      static_cast<int>(std::size(text)))
                     : GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &now, nullptr, text,
                                      static_cast<int>(std::size(text)));
  // Both format calls return the count of characters including the terminating NUL, so n - 1 drops
  // it; a result of 0 means failure and gives an empty column.
  return n > 0 ? win::Utf8(std::wstring_view(text, static_cast<size_t>(n - 1))) : std::string();
}

}  // namespace

std::string ActivityLogPath(const std::string& program_folder) {
  return program_folder + "\\Log\\KARVO_log.txt";
}

bool WriteActivityLog(const std::string& program_folder, const std::string& text) {
  // The result is not checked. The call fails when the folder already exists, and a real failure
  // shows up when CreateFileW fails next.
  CreateDirectoryW(win::WidePath(program_folder + "\\Log").c_str(), nullptr);
  // FILE_APPEND_DATA without write access puts every write at the current end of the file, and
  // OPEN_ALWAYS creates the file on first use.
  win::UniqueHandle file(CreateFileW(win::WidePath(ActivityLogPath(program_folder)).c_str(),
                                     FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  SYSTEMTIME now;
  GetLocalTime(&now);
  const std::string line =
      LocalText(now, true) + kColumnGap + LocalText(now, false) + kColumnGap + text + "\r\n";
  DWORD written = 0;
  return WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
         written == line.size();
}

}  // namespace karvo
