// ModRegistry: the one way the program reads, writes and deletes registry
// values.
//
// No procedure raises or shows anything; the status of the registry call
// that decided the outcome is returned where the caller needs it (0 is
// ERROR_SUCCESS). Each call opens and closes its own key, so there is no
// shared state between calls.
//
// A root is passed as its 32-bit predefined handle value (0x80000000
// HKEY_CLASSES_ROOT ... 0x80000006 HKEY_DYN_DATA), on 64-bit Windows with the
// registry view it names added (core/registry_location.h: every call then
// reads or writes that view); key paths are relative to
// the root, without a leading backslash; a value name of "" is the key's
// default value. Key paths, value names and texts are UTF-8; the layer
// calls the W functions, so a value holds the real characters of any
// script, and a string is stored as REG_SZ in UTF-16, as the system keeps
// it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace karvo::ModRegistry {

using RootCode = uint32_t;

inline constexpr RootCode kClassesRoot = 0x80000000u;
inline constexpr RootCode kCurrentUser = 0x80000001u;
inline constexpr RootCode kLocalMachine = 0x80000002u;
inline constexpr RootCode kUsers = 0x80000003u;
inline constexpr RootCode kPerformanceData = 0x80000004u;
inline constexpr RootCode kCurrentConfig = 0x80000005u;
inline constexpr RootCode kDynData = 0x80000006u;

// Keys opened to write or delete a value: KEY_WRITE.
inline constexpr REGSAM kWriteAccess = 0x20006;
// Keys opened to read a value. Query-value right only: asking for more
// (create-sub-key, as some older code did) makes a limited user's read of a
// machine-wide key fail, and a start-up value would then read as missing.
inline constexpr REGSAM kReadAccess = KEY_QUERY_VALUE;

// The text a string read gives for a value that is missing or cannot be
// read: 255 spaces. Callers trim it and take blank as "not set".
inline constexpr size_t kUnreadLength = 255;
std::string UnreadText();

// Largest value data a read accepts (larger data reads as unreadable), so a
// damaged or hostile value cannot demand an unbounded allocation.
inline constexpr DWORD kMaxValueBytes = 16u * 1024 * 1024;

// "HKEY_CURRENT_USER" for 0x80000001 ... ("HKEY_LOCAL_MACHINE (64-bit)" for
// a root in the 64-bit view); "" for an unknown code.
std::string RootName(RootCode root);

// The predefined key of a root code (its view aside); nullptr for an
// unknown code.
HKEY RootKey(RootCode root);
// The access flag of the root's registry view (KEY_WOW64_64KEY or
// KEY_WOW64_32KEY), added to every key opened under it; 0 for none.
REGSAM ViewAccess(RootCode root);

// Creates the key and the missing keys above it, then sets the value as
// REG_SZ. Returns the status of the first call that failed, else of the set.
LONG WriteRegStringCreate(RootCode root, const std::string& key_path,
                          const std::string& value_name, const std::string& text);

// Sets a REG_SZ value in an existing key (the key is not created). The data
// is the text with its terminating NUL, as REG_SZ requires. A text too long
// for a read to take back (kMaxValueBytes / 2 - 1 bytes or more) is refused
// with ERROR_INVALID_PARAMETER.
LONG WriteRegString(RootCode root, const std::string& key_path, const std::string& value_name,
                    const std::string& text);

// Sets a REG_DWORD value in an existing key.
LONG WriteRegDword(RootCode root, const std::string& key_path, const std::string& value_name,
                   uint32_t number);

// Deletes the value: 0 when deleted, else the status (2 when the key or the
// value is missing).
LONG DeleteRegValue(RootCode root, const std::string& key_path, const std::string& value_name);

// The first 4 bytes of the value's data (little-endian, missing bytes 0),
// whatever its type (a string value by its text in the ANSI code page); 0
// when it cannot be read.
uint32_t ReadRegDword(RootCode root, const std::string& key_path,
                      const std::string& value_name);

// The value's data, whatever its type, cut at its first NUL; any length.
// A string value gives its characters; the bytes of any other type read as
// text in the ANSI code page. UnreadText() (255 spaces) when the key or
// value is missing or unreadable.
std::string ReadRegString(RootCode root, const std::string& key_path,
                          const std::string& value_name);

// The same read, telling the outcome apart from the text: returns the status
// (0 when `out` holds the data). `out` is left empty on failure.
LONG ReadRegStringEx(RootCode root, const std::string& key_path, const std::string& value_name,
                     std::string& out);

// How a registry location shows in the result lists:
// root name \ key path \ value name ("(Default)" for ""), with every doubled
// backslash then made single.
std::string RegLocationText(RootCode root, std::string_view key_path,
                            std::string_view value_name);

}  // namespace karvo::ModRegistry
