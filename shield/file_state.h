// A file's size and times, as the shield remembers what it has checked and
// warned about (FileState, shield/models/change_queue.h).
#pragma once

#include <optional>
#include <string>

#include "shield/models/change_queue.h"

namespace karvo {

// Nothing for a path that is missing or a folder.
std::optional<FileState> FileStateOf(const std::string& path);

// The file is open for writing by someone (it cannot be opened with
// writers shut out): it is still being written.
bool StillBeingWritten(const std::string& path);

// Now, in the file system's time units (100 ns since 1601).
int64_t FileTimeNow();

}  // namespace karvo
