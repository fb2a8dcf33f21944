/*
 * Pure text and list rules for the process toolkit: clean-up of kernel-style image paths, ASCII
 * case folding, matching of names, owners and SIDs, the mapping of the opend option, and the
 * breadth-first gathering of a process tree from a snapshot. Each function works only on its
 * arguments and keeps nothing between calls.
 */
#include "remedy/process_rules.h"

#include <algorithm>
#include <unordered_map>

#include "core/path_text.h"

namespace karvo {
namespace {

// Only A to Z are folded, so the bytes of multi-byte UTF-8 characters pass through unchanged.
std::string ToLowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Scanning resumes after the inserted text, so a `to` that contains `from` is not replaced again;
// every call here passes a non-empty `from`.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

bool StartsWithUpper(std::string_view text, std::string_view upper_prefix) {
  return text.size() >= upper_prefix.size() &&
         EqualsUpper(text.substr(0, upper_prefix.size()), upper_prefix);
}

}  // namespace

std::string NormalizeProcessPath(std::string_view path, std::string_view windows_dir) {
  std::string out(path);
  std::string lower = ToLowerAscii(path);
  // The match is made on a lower-cased copy, and then the whole result becomes lower case:
  // "\SystemRoot\System32\smss.exe" with windows_dir "C:\Windows" gives
  // "C:\Windows\system32\smss.exe".
  if (lower.find("\\systemroot\\") != std::string::npos) {
    out = lower;
    ReplaceAll(out, "\\systemroot", windows_dir);
  }
  ReplaceAll(out, "\\??\\", "");
  return out;
}

bool IsKernelStylePath(std::string_view path) {
  return StartsWithUpper(path, "\\??\\") || StartsWithUpper(path, "\\SYSTEMROOT\\");
}

EndMode EndModeFromOption(std::string_view opend) {
  if (opend == "1") return EndMode::kProcessAlone;
  if (opend == "0") return EndMode::kProcessTree;
  return EndMode::kNone;
}

bool IsCommandShellName(std::string_view exe_name) {
  return UpperEndsWith(exe_name, "CMD.EXE") || UpperEndsWith(exe_name, "CMD.EXE *32");
}

bool SameFileTitle(std::string_view a, std::string_view b) {
  return !a.empty() && !b.empty() && EqualsUpper(a, b);
}

bool CountsAsServiceAccount(std::string_view owner) {
  return owner.empty() || EqualsUpper(owner, "SYSTEM") || EqualsUpper(owner, "LOCAL SERVICE") ||
         EqualsUpper(owner, "NETWORK SERVICE");
}

std::string_view ServiceAccountOfSid(uint64_t authority, std::span<const uint32_t> sub_authorities) {
  constexpr uint64_t kNtAuthority = 5;
  // Only a SID with exactly one sub-authority under authority 5 can name these accounts; the
  // returned views point at string literals, so they outlive the call.
  if (authority != kNtAuthority || sub_authorities.size() != 1) return "";
  switch (sub_authorities[0]) {
    case 18: return "SYSTEM";
    case 19: return "LOCAL SERVICE";
    case 20: return "NETWORK SERVICE";
    default: return "";
  }
}

std::vector<uint32_t> ProcessTree(uint32_t root, std::span<const ProcessNode> nodes) {
  std::unordered_map<uint32_t, const ProcessNode*> by_pid;
  for (const ProcessNode& n : nodes) by_pid.emplace(n.pid, &n);

  std::vector<uint32_t> tree = {root};
  // `tree` doubles as the queue: pids appended while walking are visited later, which gives the
  // breadth-first order.
  for (size_t next = 0; next < tree.size(); ++next) {
    auto parent = by_pid.find(tree[next]);
    // A parent missing from the snapshot, or with an unknown creation time, gets no children,
    // because the reuse check below needs its time.
    if (parent == by_pid.end() || !parent->second->created_known) continue;
    for (const ProcessNode& n : nodes) {
      if (n.parent != tree[next] || n.pid == n.parent || !n.created_known) continue;
      // Example: root 4 created at 100; pid 8 with parent 4 created at 150 joins, while pid 9 with
      // parent 4 created at 50 is skipped.
      if (n.created < parent->second->created) continue;  // parent number reused
      // Each pid is listed once, so a cycle in the parent links cannot make the walk loop.
      if (std::find(tree.begin(), tree.end(), n.pid) != tree.end()) continue;
      tree.push_back(n.pid);
    }
  }
  return tree;
}

std::string InvalidIndexDescription(long index) {
  return "invalid index, index [" + std::to_string(index) + "] not found";
}

}  // namespace karvo
