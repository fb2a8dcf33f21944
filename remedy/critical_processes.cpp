/*
 * Decides whether a process may be ended or suspended. Plain normalises a path, PlaceOf splits it
 * into folder and name, and JudgeProcess compares these case-insensitively: session names must lie
 * in a system folder, and program names in the program folder.
 */
#include "remedy/critical_processes.h"

#include <algorithm>

#include "core/path_text.h"

namespace karvo {
namespace {

// The path with "/" made "\", a "\\?\" or "\??\" prefix taken off and no
// trailing separator.
std::string Plain(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '/', '\\');
  // At most one prefix is taken off, the first that matches.
  for (std::string_view prefix : {"\\\\?\\", "\\??\\"}) {
    if (out.compare(0, prefix.size(), prefix) == 0) {
      out.erase(0, prefix.size());
      break;
    }
  }
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

struct Place {
  std::string folder;
  std::string name;
};

// "" folder for a bare name.
Place PlaceOf(std::string_view path) {
  const std::string plain = Plain(path);
  const size_t slash = plain.find_last_of('\\');
  // With no backslash the whole text is the name; the empty folder then makes JudgeProcess answer
  // kImageUnknown.
  if (slash == std::string::npos) return {"", plain};
  return {plain.substr(0, slash), plain.substr(slash + 1)};
}

template <size_t N>
bool NamedIn(std::string_view name, const std::array<std::string_view, N>& names) {
  return std::any_of(names.begin(), names.end(),
                     [name](std::string_view n) { return EqualsUpper(name, n); });
}

}  // namespace

bool SameFolder(std::string_view a, std::string_view b) {
  const std::string pa = Plain(a), pb = Plain(b);
  // An empty first path never matches, so an empty program or system folder spares nothing.
  return !pa.empty() && EqualsUpper(pa, pb);
}

ProcessVerdict JudgeProcess(const ProcessFacts& facts) {
  if (facts.pid == kIdleProcessId || facts.pid == kSystemProcessId || facts.pid == facts.self_pid)
    return ProcessVerdict::kCritical;
  if (facts.marked_critical.value_or(false)) return ProcessVerdict::kCritical;

  std::string image = facts.image;
  // The checked file stands in only when its name part equals the snapshot name. For example,
  // checked "C:\x\lsass.exe" with name "lsass.exe" qualifies, while a reused PID under another
  // name keeps the image empty.
  if (image.empty() && !facts.checked_file.empty() &&
      EqualsUpper(PlaceOf(facts.checked_file).name, facts.name)) {
    image = facts.checked_file;
  }
  const Place place = PlaceOf(image);
  if (place.folder.empty() || place.name.empty()) return ProcessVerdict::kImageUnknown;

  if (NamedIn(place.name, kSessionProcessNames) &&
      std::any_of(facts.system_folders.begin(), facts.system_folders.end(),
                  [&](const std::string& f) { return SameFolder(place.folder, f); })) {
    return ProcessVerdict::kCritical;
  }
  if (NamedIn(place.name, kProgramImageNames) && SameFolder(place.folder, facts.program_folder))
    return ProcessVerdict::kCritical;
  return ProcessVerdict::kMayTouch;
}

}  // namespace karvo
