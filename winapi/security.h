// Privileges and accounts through the W functions.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace karvo::win {

// Enables one privilege ("SeDebugPrivilege", ...) in the process token.
// True when the adjustment call succeeded (which does not mean the token
// holds the privilege: GetLastError then says ERROR_NOT_ALL_ASSIGNED).
bool EnablePrivilege(std::string_view name);

// The security identifier of the user a process runs as (TokenUser of its
// token; the process opened for query information); empty when unknown.
std::vector<BYTE> ProcessUserSid(HANDLE process);

// LookupAccountSid on the local system: the account's name and domain.
struct AccountName {
  std::string name;
  std::string domain;
};
std::optional<AccountName> AccountOfSid(PSID sid);

}  // namespace karvo::win
