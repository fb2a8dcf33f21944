// Names in the quarantine folder.
//
// A container is named after the file it holds: the file's title (as
// Explorer shows it), ".", the last three characters of the file's path,
// ".kvo" and a running number, e.g. "virus.exe.exe.kvo1" for C:\x\virus.exe.
// The container itself carries no name, so the name is all there is to
// restore the file under. Only a name that ends in ".kvo" and digits is a
// container; every other file of the folder (a restored file, say) is not.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace karvo {

inline constexpr std::string_view kContainerMark = ".kvo";

// The last three characters of a path (code points; the whole path when it
// is shorter), normally the extension without its dot.
std::string ContainerTail(std::string_view path);

// title & "." & tail & ".kvo" & number.
std::string ContainerName(std::string_view title, std::string_view path, uint64_t number);

// True when `name` ends in ".kvo" (any case) followed by one or more ASCII
// digits, and something comes before it.
bool IsContainerName(std::string_view name);

// The name a container restores to: the container name without its final
// ".kvo" and number. "" when `name` is not a container name.
std::string RestoredName(std::string_view name);

// The first container name for `title` and `path` from `first_number` on
// that `taken` does not claim (numbers grow by one; `taken` sees each
// candidate name).
std::string FreeContainerName(std::string_view title, std::string_view path, uint64_t first_number,
                              const std::function<bool(const std::string& name)>& taken);

// `name`, or when `taken` claims it, the same name with " (2)", " (3)", ...
// before its last extension ("report.doc.doc" -> "report.doc (2).doc"), so a
// restore never writes over a file restored before.
std::string FreeRestoreName(std::string_view name,
                            const std::function<bool(const std::string& name)>& taken);

// Splits `path` at every "\". With `last_part`: the last piece, or, unless
// `keep_whole`, only the text of the last piece before its first ".kvo".
// Without `last_part`: every piece but the last, each followed by "\" (the
// folder part with its trailing backslash).
std::string SplitQuarantinePath(std::string_view path, bool last_part, bool keep_whole);

}  // namespace karvo
