// Reads arbitrary bytes as a shell link: damaged input must read as
// "unreadable" (with a reason and no fields), never a bad access or an
// allocation beyond the input's size. A readable link goes on to the
// shortcut worm's rule, and the bytes as text to the autorun.inf reader:
// every item either names comes back on the drive it was judged for.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/byte_reader.h"
#include "detect/shell_link.h"
#include "detect/worm_shortcut.h"

namespace {

void CheckOnDrive(const karvo::CommandItems& items, std::string_view root) {
  for (const auto* list : {&items.started, &items.opened}) {
    for (const std::string& item : *list) {
      if (item.size() <= root.size() || item.compare(0, root.size(), root) != 0) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const karvo::MemoryByteReader input(std::span<const uint8_t>(data, size));
  const karvo::ShellLinkRead read = karvo::ReadShellLink(input);
  if (read.readable == !read.problem.empty()) std::abort();
  const karvo::ShellLink& link = read.link;
  if (!read.readable && !(karvo::ShellLinkTarget(link).empty() && link.arguments.empty() &&
                          link.working_folder.empty() && link.icon_location.empty()))
    std::abort();
  // No field is longer than the input could spell (UTF-16 to UTF-8 at most
  // doubles a unit's two bytes to three; Windows-1252 bytes to three).
  for (const std::string* field : {&link.item_list_path, &link.link_info_path,
                                   &link.environment_target, &link.name, &link.relative_path,
                                   &link.working_folder, &link.arguments, &link.icon_location}) {
    if (field->size() > 3 * size) std::abort();
  }
  if (read.readable) {
    const karvo::WormShortcutVerdict verdict =
        karvo::JudgeShortcut(link, "E:\\", "E:\\", karvo::DriveKind::kRemovable);
    if (verdict.worm && verdict.items.started.empty()) std::abort();
    CheckOnDrive(verdict.items, "E:\\");
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckOnDrive(karvo::AutorunNames(text, "E:\\"), "E:\\");
  return 0;
}
