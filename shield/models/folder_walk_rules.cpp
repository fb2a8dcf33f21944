/*
 * Decides, for the shield's folder walks, which check each listed file gets and when a walk stops,
 * and maps each file check to its variant. WalkFolderFiles and WalkWordFolder hand files to caller
 * callbacks and share the ShieldModel's rtp_halt flag, which a finished walk sets.
 */
#include "shield/models/folder_walk_rules.h"

#include "core/path_text.h"
#include "core/utf8.h"
#include "detect/round_half_even.h"

namespace karvo {

DelimiterList RtpDelimiterList(RtpDelimiters kind, std::string_view chunk) {
  switch (kind) {
    case RtpDelimiters::kBasic: return BasicDelimiterList(chunk);
    case RtpDelimiters::kColonOnly: return {":"};
    case RtpDelimiters::kFull: break;
  }
  return FullDelimiterList(chunk);
}

const RtpVariant* VariantOf(WalkFileCheck check) {
  switch (check) {
    case WalkFileCheck::kFileCheck: return &kRtpFileCheck;
    case WalkFileCheck::kFileCheckBasic: return &kRtpFileCheckBasic;
    case WalkFileCheck::kFileCheckProcess: return &kRtpFileCheckProcess;
    case WalkFileCheck::kFileCheckBasicProcess: return &kRtpFileCheckBasicProcess;
    case WalkFileCheck::kNone:
    case WalkFileCheck::kShortcutCheck:
    case WalkFileCheck::kShortcutCheckProcess: break;
  }
  // The shortcut checks and kNone have no variant, so a caller must test the result for null.
  return nullptr;
}

size_t FolderWalkFileCap(FolderWalkKind kind) {
  return kind == FolderWalkKind::kExplorer ? 1000 : 200;
}

bool WalksFolder(std::string_view folder) {
  const size_t slash = folder.find_last_of('\\');
  const std::string_view last = slash == std::string_view::npos ? folder : folder.substr(slash + 1);
  // A folder with a trailing "\" has an empty last component and is always walked: "C:\Users\"
  // gives 0 units.
  return Utf8ToUtf16(last).size() <= 15;
}

bool WithinFolderWalkSizeLimit(uint64_t length) {
  // Example: 2,048,005 bytes is 2000.0049 KB, which rounds to 2000.00 and passes; 2,048,006 bytes
  // is 2000.0059 KB, which rounds to 2000.01 and is refused.
  const double kb = RoundHalfEven(static_cast<double>(length) / 1024.0 * 100.0) / 100.0;
  return kb <= 2000.0;
}

WalkFileCheck FolderWalkCheckOf(FolderWalkKind kind, std::string_view name, uint64_t length,
                                std::string_view protype) {
  const bool process = kind == FolderWalkKind::kProcess;
  // The shortcut test comes before the size test, so a ".LNK" file of any length goes to a
  // shortcut check.
  if (UpperEndsWith(name, ".LNK")) {
    return process ? WalkFileCheck::kShortcutCheckProcess : WalkFileCheck::kShortcutCheck;
  }
  if (!WithinFolderWalkSizeLimit(length)) return WalkFileCheck::kNone;
  const bool basic = protype == "0";
  if (process) {
    return basic ? WalkFileCheck::kFileCheckBasicProcess : WalkFileCheck::kFileCheckProcess;
  }
  return basic ? WalkFileCheck::kFileCheckBasic : WalkFileCheck::kFileCheck;
}

FolderWalkEnd WalkFolderFiles(
    FolderWalkKind kind, std::string_view folder, const std::vector<WalkListedFile>& listing,
    std::string_view protype, ShieldModel& shield,
    const std::function<void(const WalkListedFile& file, WalkFileCheck check)>& check) {
  FolderWalkEnd end;
  if (!WalksFolder(folder)) return end;
  const size_t cap = FolderWalkFileCap(kind);
  for (const WalkListedFile& file : listing) {
    // The cap is tested before the count grows. With a cap of 200, a listing of exactly 200 files
    // ends normally and sets rtp_halt, while a 201st file returns here with looked_at 200 and
    // rtp_halt untouched.
    if (end.looked_at == cap) return end;  // the cap stops it: no end of listing
    ++end.looked_at;
    if (shield.rtp_halt) continue;
    check(file, FolderWalkCheckOf(kind, file.name, file.length, protype));
  }
  shield.rtp_halt = true;
  end.listing_ended = true;
  return end;
}

size_t WalkWordFolder(std::string_view folder, const std::vector<WalkListedFile>& listing,
                      ShieldModel& shield,
                      const std::function<bool(const std::string& path)>& excluded,
                      const std::function<void(const std::string& path)>& check) {
  if (shield.rtp_halt || folder.size() < 2 || folder[1] != ':') return 0;
  const std::string base = WithTrailingBackslash(folder);
  size_t checked = 0;
  for (const WalkListedFile& file : listing) {
    // The flag is tested before every file, so rtp_halt set during the walk stops it; excluded
    // entries are not counted.
    if (shield.rtp_halt) break;
    const std::string path = base + file.name;
    if (excluded(path)) continue;
    check(path);
    ++checked;
  }
  shield.rtp_halt = true;
  return checked;
}

}  // namespace karvo
