/*
 * Holds the pure decisions of start-up. Each takes values the caller has already read from disk,
 * the registry or the command line, and returns what to do, so the system calls live elsewhere.
 */
#include "shell/models/startup_rules.h"

#include <cctype>

#include "core/path_text.h"

namespace karvo {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool IsX86FolderPath(std::string_view program_folder) {
  // rfind serves only as a contains test; upper-casing the copy makes the match ignore case.
  return ToUpperAscii(program_folder).rfind("(X86)") != std::string::npos;
}

bool LauncherNeedsRepair(std::optional<uint64_t> launcher_length, uint64_t delivered_length) {
  return !launcher_length || *launcher_length != delivered_length;
}

std::string CollapseDoubledBackslashes(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    out += path[i];
    // Each pair collapses by skipping its second backslash; three in a row become two, since the
    // third starts no new pair.
    if (path[i] == '\\' && i + 1 < path.size() && path[i + 1] == '\\') ++i;
  }
  return out;
}

bool RegistrationMatches(const std::optional<std::string>& read_back,
                         std::string_view launcher_path) {
  // A value that could not be read never matches.
  return read_back && *read_back == CollapseDoubledBackslashes(launcher_path);
}

std::string_view CommandLineArguments(std::string_view command_line) {
  size_t i = 0;
  while (i < command_line.size() && IsBlank(command_line[i])) ++i;
  // A quoted name ends at its closing quote, an unquoted one at a blank.
  if (i < command_line.size() && command_line[i] == '"') {
    size_t close = command_line.find('"', i + 1);
    // An unclosed quote swallows the rest of the line, leaving no arguments.
    i = close == std::string_view::npos ? command_line.size() : close + 1;
  } else {
    while (i < command_line.size() && !IsBlank(command_line[i])) ++i;
  }
  while (i < command_line.size() && IsBlank(command_line[i])) ++i;
  // E.g. "C:\p.exe"  D:\x with the quotes gives D:\x.
  return command_line.substr(i);
}

ScanTarget CommandLineScanTarget(std::string_view arguments, const PathProbe& probe,
                                 const std::function<std::string(const std::string&)>& resolve) {
  std::string path;
  for (char c : arguments)
    if (c != '"') path += c;
  size_t first = 0;
  while (first < path.size() && IsBlank(path[first])) ++first;
  size_t last = path.size();
  while (last > first && IsBlank(path[last - 1])) --last;
  path = path.substr(first, last - first);

  ScanTarget target;
  // An empty path or a missing probe gives an empty target.
  if (path.empty() || !probe) return target;
  const PathKind kind = probe(path);
  if (kind == PathKind::kMissing) return target;
  std::string stored = resolve ? resolve(path) : path;
  // A resolver that returns empty falls back to the trimmed path.
  if (stored.empty()) stored = path;
  // Anything but a file, kUnknown included, goes to the folder list.
  if (kind == PathKind::kFile)
    target.file_list = stored;
  else
    target.folder_list = stored;
  return target;
}

InstanceDecision DecideInstance(bool another_instance_running) {
  return another_instance_running ? InstanceDecision::kEndSilently : InstanceDecision::kContinue;
}

}  // namespace karvo
