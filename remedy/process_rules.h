// Decisions of the process toolkit that need no Windows call: path
// normalisation, name and title matching, the end mode chosen by the "opend"
// option, and which processes form a process tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace karvo {

// Kernel-style image paths made usable: when the lower-cased path contains
// "\systemroot\", the result is the lower-cased path with every "\systemroot"
// replaced by `windows_dir`; then every "\??\" is removed. Any other path
// comes back unchanged.
std::string NormalizeProcessPath(std::string_view path, std::string_view windows_dir);

// True for the kernel-style paths the process table leaves empty: those
// beginning with "\??\" or "\SystemRoot\".
bool IsKernelStylePath(std::string_view path);

// How an offending process is ended, chosen by the "opend" option: "1" the
// process alone, "0" the process with its child processes, anything else
// not at all.
enum class EndMode { kNone, kProcessAlone, kProcessTree };
EndMode EndModeFromOption(std::string_view opend);

// True when the upper-cased executable name ends in "CMD.EXE" or
// "CMD.EXE *32" (the command interpreters that the shell cleanup ends).
bool IsCommandShellName(std::string_view exe_name);

// Two file titles name the same program: both non-empty and equal once
// upper-cased. An empty title (one the system could not make) matches
// nothing, so it never selects every process whose title also failed.
bool SameFileTitle(std::string_view a, std::string_view b);

// One process as a process snapshot shows it. `created` is its creation
// time in any monotonic unit; `created_known` is false when it could not be
// read.
struct ProcessNode {
  uint32_t pid = 0;
  uint32_t parent = 0;
  uint64_t created = 0;
  bool created_known = false;
};

// The process tree rooted at `root`: the root first, then its descendants
// breadth-first. A process counts as a child only when it was created no
// earlier than its parent: a parent identifier may belong to a process that
// ended long ago and whose number was given to an unrelated one. A process
// whose creation time is unknown is left out for the same reason. The root
// is listed even when it is not in `nodes`.
std::vector<uint32_t> ProcessTree(uint32_t root, std::span<const ProcessNode> nodes);

// The thread list keeps at most this many entries, in snapshot order.
inline constexpr size_t kMaxListedThreads = 1002;

// The owner rules of the process sweeps spare service accounts: "SYSTEM",
// "LOCAL SERVICE" and "NETWORK SERVICE" (any case). An owner that could not
// be read ("") counts as one too, so a process that hides its owner is
// never taken for the user's.
bool CountsAsServiceAccount(std::string_view owner);

// The service account a security identifier names, by its well-known value
// (S-1-5-18 "SYSTEM", S-1-5-19 "LOCAL SERVICE", S-1-5-20 "NETWORK SERVICE"),
// whatever the system's language calls it; "" for any other identifier.
// `authority` is the identifier authority (5 for S-1-5), `sub_authorities`
// the numbers after it.
std::string_view ServiceAccountOfSid(uint64_t authority, std::span<const uint32_t> sub_authorities);

// Error description of the process list class for an index outside the list.
std::string InvalidIndexDescription(long index);

}  // namespace karvo
