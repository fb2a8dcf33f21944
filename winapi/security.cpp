/*
 * Enables privileges in this process's token and turns a process's user into an account name.
 * ProcessUserSid copies the SID out of the token buffer so it outlives it, and those bytes can be
 * handed to AccountOfSid as a PSID.
 */
#include "winapi/security.h"

#include "winapi/unique_handle.h"
#include "winapi/wide_text.h"

namespace karvo::win {

bool EnablePrivilege(std::string_view name) {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &raw))
    return false;
  UniqueHandle token(raw);
  TOKEN_PRIVILEGES privileges = {};
  // One entry, which TOKEN_PRIVILEGES holds by itself, so sizeof privileges is the exact size
  // passed.
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  if (!LookupPrivilegeValueW(nullptr, Wide(name).c_str(), &privileges.Privileges[0].Luid))
    return false;
  return AdjustTokenPrivileges(token.Get(), FALSE, &privileges, sizeof privileges, nullptr,
                               nullptr) != 0;
}

std::vector<BYTE> ProcessUserSid(HANDLE process) {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &raw)) return {};
  UniqueHandle token(raw);
  DWORD size = 0;
  // This call only learns the needed size; its failure is expected.
  GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
  // 4096 bytes caps the buffer against an unexpected size.
  if (size == 0 || size > 4096) return {};
  std::vector<BYTE> buffer(size);
  if (!GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size)) return {};
  // The SID lies inside the buffer, after the TOKEN_USER record.
  const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  if (!IsValidSid(sid)) return {};
  const BYTE* begin = static_cast<const BYTE*>(sid);
  // GetLengthSid gives the SID's exact length, so the copy holds the SID alone, not the TOKEN_USER
  // record around it.
  return std::vector<BYTE>(begin, begin + GetLengthSid(sid));
}

std::optional<AccountName> AccountOfSid(PSID sid) {
  if (sid == nullptr || !IsValidSid(sid)) return std::nullopt;
  DWORD name_size = 0, domain_size = 0;
  SID_NAME_USE use;
  // A size query: the sizes it writes back count the terminating NUL.
  LookupAccountSidW(nullptr, sid, nullptr, &name_size, nullptr, &domain_size, &use);
  if (name_size == 0 || name_size > 32768 || domain_size > 32768) return std::nullopt;
  // The domain gets one extra slot; the c_str conversions below stop at the first NUL, dropping
  // any padding.
  std::wstring name(name_size, L'\0'), domain(domain_size + 1, L'\0');
  if (!LookupAccountSidW(nullptr, sid, name.data(), &name_size, domain.data(), &domain_size, &use))
    return std::nullopt;
  return AccountName{Utf8(name.c_str()), Utf8(domain.c_str())};
}

}  // namespace karvo::win
