/*
 * Decides, with no disk access, which hidden items on a removable drive get their hidden and
 * system attributes cleared once worm pieces were taken, and words the log line for each outcome.
 * ItemsToGiveBack filters the input items in order and computes each kept item's new attributes;
 * GiveBackLogLine then reports whether that change was made.
 */
#include "remedy/hidden_items.h"

#include <array>

#include "core/path_text.h"
#include "detect/own_files.h"

namespace karvo {
namespace {

constexpr uint32_t kAttributeHidden = 0x02;
constexpr uint32_t kAttributeSystem = 0x04;
constexpr uint32_t kAttributeDirectory = 0x10;
constexpr uint32_t kAttributeNormal = 0x80;

constexpr std::array<std::string_view, 7> kKeptHidden = {
    "System Volume Information", "RECYCLER", "RECYCLED", "$RECYCLE.BIN",
    "desktop.ini",               "Thumbs.db", "autorun.inf"};

// What SetFileAttributes takes: read-only, hidden, system, archive,
// normal, temporary, offline, not content indexed.
constexpr uint32_t kSettableAttributes = 0x01 | 0x02 | 0x04 | 0x20 | 0x80 | 0x100 | 0x1000 | 0x2000;

// Trailing separators are dropped first so a folder path still yields its name: "E:\Thumbs.db\"
// becomes "E:\Thumbs.db", then "Thumbs.db".
std::string_view NameOf(std::string_view path) {
  while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.remove_suffix(1);
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

bool Listed(const std::vector<std::string>& paths, std::string_view path) {
  for (const std::string& p : paths) {
    if (EqualsUpper(p, path)) return true;
  }
  return false;
}

}  // namespace

bool KeptHiddenOnPurpose(std::string_view name) {
  for (std::string_view kept : kKeptHidden) {
    if (EqualsUpper(name, kept)) return true;
  }
  return false;
}

std::vector<GiveBack> ItemsToGiveBack(const GiveBackInput& input) {
  std::vector<GiveBack> out;
  // Both conditions must hold; otherwise the result is empty whatever the items are.
  if (input.drive != DriveKind::kRemovable || !input.worm_pieces_taken) return out;
  std::vector<std::string> seen;
  for (const HiddenItem& item : input.items) {
    // A root item needs both bits (hidden_system equal to 0x06); an opened item needs either.
    // Example: a root folder with 0x12 (hidden, directory) gives 0x02, so it is wanted only when
    // it was opened.
    const uint32_t hidden_system = item.attributes & (kAttributeHidden | kAttributeSystem);
    const bool wanted = (item.in_root && hidden_system == (kAttributeHidden | kAttributeSystem)) ||
                        (item.opened && hidden_system != 0);
    // The seen list makes a repeated path count once, the first occurrence winning.
    if (!wanted || KeptHiddenOnPurpose(NameOf(item.path)) || Listed(input.pieces, item.path) ||
        Listed(seen, item.path) || !IsForeign(item.path, input.program_folder))
      continue;
    seen.push_back(item.path);
    GiveBack back;
    back.path = item.path;
    back.attributes_before = item.attributes;
    // Example: 0x27 (read-only, hidden, system, archive) becomes 0x21; a folder with 0x16 masks to
    // 0, since the directory bit is not settable, and the next line turns that into 0x80.
    back.attributes_after = item.attributes & kSettableAttributes & ~(kAttributeHidden | kAttributeSystem);
    if (back.attributes_after == 0) back.attributes_after = kAttributeNormal;
    // The folder flag comes from the original attributes, because the directory bit never survives
    // the mask above.
    back.folder = (item.attributes & kAttributeDirectory) != 0;
    out.push_back(std::move(back));
  }
  return out;
}

std::string GiveBackLogLine(const GiveBack& item, bool done) {
  const std::string kind = item.folder ? "folder " : "file ";
  if (done) {
    return std::string(kHiddenByWormThreat) + ", " + kRestoredText + ": the " + kind + item.path +
           " is shown again (hidden and system attributes cleared)";
  }
  return std::string(kHiddenByWormThreat) + ", " + kRestoreFailedText + ": the " + kind + item.path +
         " keeps its hidden and system attributes (they could not be cleared)";
}

}  // namespace karvo
