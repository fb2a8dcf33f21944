/*
 * Builds and parses the names of quarantine containers. A name is built from the title, ".", the
 * last three code points of the path, the mark and a number. Parsing looks for a mark in any case
 * followed by trailing digits. The free-name helpers keep asking the caller's `taken` predicate,
 * with a growing number or a " (n)" suffix, until a name is unclaimed.
 */
#include "quarantine/container_names.h"

#include <cstddef>

namespace karvo {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Where the final ".kvo" and digits begin; npos when there are none.
size_t ContainerSuffixAt(std::string_view name) {
  // Walks back over the trailing digits. For "a.exe.KVO12" (size 11), digits stops at 9 and mark
  // is 5, where ".KVO" lowercases to the mark.
  size_t digits = name.size();
  while (digits > 0 && IsDigit(name[digits - 1])) --digits;
  // No trailing digits, or too little room before them for the mark, means no suffix.
  if (digits == name.size() || digits < kContainerMark.size()) return std::string_view::npos;
  const size_t mark = digits - kContainerMark.size();
  for (size_t i = 0; i < kContainerMark.size(); ++i) {
    if (LowerAscii(name[mark + i]) != kContainerMark[i]) return std::string_view::npos;
  }
  return mark;
}

// UTF-8 continuation bytes have the form 10xxxxxx.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string ContainerTail(std::string_view path) {
  size_t start = path.size();
  // Each pass steps back over continuation bytes to a lead byte, so three code points are counted,
  // not three bytes. A shorter path yields all of it.
  for (int characters = 0; characters < 3 && start > 0; ++characters) {
    --start;
    while (start > 0 && IsContinuationByte(path[start])) --start;
  }
  return std::string(path.substr(start));
}

std::string ContainerName(std::string_view title, std::string_view path, uint64_t number) {
  std::string name(title);
  name += '.';
  name += ContainerTail(path);
  name += kContainerMark;
  name += std::to_string(number);
  return name;
}

bool IsContainerName(std::string_view name) {
  const size_t at = ContainerSuffixAt(name);
  // Requiring at > 0 keeps a bare ".kvo1" from counting as a container.
  return at != std::string_view::npos && at > 0;
}

std::string RestoredName(std::string_view name) {
  if (!IsContainerName(name)) return std::string();
  return std::string(name.substr(0, ContainerSuffixAt(name)));
}

std::string FreeContainerName(std::string_view title, std::string_view path, uint64_t first_number,
                              const std::function<bool(const std::string& name)>& taken) {
  // A first number of 0 starts at 1. The loop only ends when `taken` declines a name.
  uint64_t number = first_number == 0 ? 1 : first_number;
  std::string name = ContainerName(title, path, number);
  while (taken(name)) name = ContainerName(title, path, ++number);
  return name;
}

std::string FreeRestoreName(std::string_view name,
                            const std::function<bool(const std::string& name)>& taken) {
  std::string candidate(name);
  if (!taken(candidate)) return candidate;
  // The last extension stays last, so the file still opens with its program.
  size_t dot = name.find_last_of('.');
  // For a leading dot (".profile") or no dot at all, the whole name is the stem and " (n)" goes at
  // its end.
  if (dot == 0 || dot == std::string_view::npos) dot = name.size();
  const std::string_view stem = name.substr(0, dot);
  const std::string_view extension = name.substr(dot);
  for (uint64_t n = 2;; ++n) {
    candidate = std::string(stem) + " (" + std::to_string(n) + ")" + std::string(extension);
    if (!taken(candidate)) return candidate;
  }
}

std::string SplitQuarantinePath(std::string_view path, bool last_part, bool keep_whole) {
  const size_t slash = path.find_last_of('\\');
  // Without a backslash there is no folder part, so the result is "".
  if (!last_part) return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
  std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (keep_whole) return std::string(last);
  // Cuts at the first ".kvo", matched case-sensitively. When there is none, find gives npos and
  // substr keeps the whole piece.
  return std::string(last.substr(0, last.find(kContainerMark)));
}

}  // namespace karvo
