// Windows path text rules for long names, kept portable so they are tested
// natively: a path of MAX_PATH characters or more reaches the W functions
// only in its "\\?\" form, which turns off the system's own parsing
// (no "/" for "\", no "." or ".." segments), so it is made from a full path.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace karvo {

// From this length on a path takes the "\\?\" form. Folders are refused by
// CreateDirectoryW past MAX_PATH - 12 characters, so the limit is theirs.
inline constexpr size_t kLongPathFrom = 248;

bool HasLongPathPrefix(std::u16string_view path);

// `full` (a full path: "X:\..." or "\\server\share\...") in the "\\?\" form:
// "\\?\X:\..." or "\\?\UNC\server\share\...", with "/" turned into "\".
// A path that already has the prefix, a device path ("\\.\...") or a path
// that is not full is returned as it is.
std::u16string WithLongPathPrefix(std::u16string_view full);

}  // namespace karvo
