// Replacing a file by a copy of another without ever leaving it absent.
#pragma once

#include <string>

namespace karvo::win {

// Puts a copy of `source` in place of `target`. The copy is written under
// StagedCopyName(target) first and then moved over the
// target, so a copy that fails halfway leaves the target as it was and no
// temporary file behind. Nothing changes when `source` cannot be read or is
// empty (a copy of nothing restores nothing). A read-only target is
// replaced too; a target that is in use (a running program) is not. True
// when the target now holds the copy.
bool ReplaceWithCopy(const std::string& source, const std::string& target);

// The copy's name while it is written: the target's name and ".part".
std::string StagedCopyName(const std::string& target);
// Removes a copy a stopped replace left for `target`; true when one went.
bool RemoveStagedCopy(const std::string& target);

}  // namespace karvo::win
