// The shield's real-time folder walks, as far as they decide: which check
// each file of a shown folder (ScanExplorerFolder) or of a new program's
// folder (ScanProcessFolder) goes to, how far a walk goes, and what its end
// leaves behind; which entries the word walk (RtpWordScanFolder) takes; and
// the variants of the file check (RtpFileCheck and its kin), as one table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "detect/delimiter_lists.h"
#include "detect/heuristic_sample.h"
#include "remedy/hygiene_rules.h"  // WithTrailingBackslash
#include "shield/models/shield_model.h"

namespace karvo {

// ---- the file check's variants ----

enum class RtpDelimiters { kFull, kBasic, kColonOnly };
struct RtpVariant {
  PassRule passes = PassRule::kStandard;
  bool name_rule = false;            // autorun.inf, Watermark.exe, ".LNK" are suspects by name
  RtpDelimiters delimiters = RtpDelimiters::kFull;
  bool exclusion_before_warning = true;  // own and boot files are never warned about
  bool watermark_steps = false;      // RemoveWatermarkDecoy before and in each pass
};

// The per-file check's and the Explorer walk's fullest check (Total and
// Expert protection).
inline constexpr RtpVariant kRtpFileCheck{PassRule::kSvchostOnly, true, RtpDelimiters::kFull,
                                          true, true};
// The per-file check's shortcut tests with the delimiter ":" alone.
inline constexpr RtpVariant kRtpPatternCheck{PassRule::kShortcutRealTime, false,
                                             RtpDelimiters::kColonOnly, false, false};
// The Explorer walk at Basic protection.
inline constexpr RtpVariant kRtpFileCheckBasic{PassRule::kStandard, false, RtpDelimiters::kBasic,
                                               true, false};
// The process walk (Total and Expert, then Basic).
inline constexpr RtpVariant kRtpFileCheckProcess{PassRule::kStandard, false,
                                                 RtpDelimiters::kFull, true, false};
inline constexpr RtpVariant kRtpFileCheckBasicProcess{PassRule::kStandard, false,
                                                      RtpDelimiters::kBasic, true, false};
// The housekeeping's and the sweeps' check of system files.
inline constexpr RtpVariant kRtpFileCheckSilent{PassRule::kStandard, false, RtpDelimiters::kFull,
                                                true, false};

// The slots the embedded-pattern test tries on `chunk` for the variant.
DelimiterList RtpDelimiterList(RtpDelimiters kind, std::string_view chunk);

// ---- the folder walks ----

enum class FolderWalkKind {
  kExplorer,  // ScanExplorerFolder: the folder shown in Explorer
  kProcess,   // ScanProcessFolder: a new program's folder
};

// What a walk hands a file to.
enum class WalkFileCheck {
  kNone,                   // passed over (too large)
  kShortcutCheck,          // RtpShortcutCheck: ".LNK" files of the Explorer walk
  kShortcutCheckProcess,   // RtpShortcutCheckProcess: the process walk's (no "L" test)
  kFileCheck,              // RtpFileCheck
  kFileCheckBasic,         // RtpFileCheckBasic
  kFileCheckProcess,       // RtpFileCheckProcess
  kFileCheckBasicProcess,  // RtpFileCheckBasicProcess
};

// The variant of a file check (the shortcut checks have none).
const RtpVariant* VariantOf(WalkFileCheck check);

// The most files a walk looks at.
size_t FolderWalkFileCap(FolderWalkKind kind);

// A folder is walked unless its last component (the text after its last
// "\") is longer than 15 characters (UTF-16 units, as Windows counts).
bool WalksFolder(std::string_view folder);

// A file is checked by the walks when its length / 1024, rounded to two
// decimals, is at most 2000.
bool WithinFolderWalkSizeLimit(uint64_t length);

// The check of one listed file: ".LNK" files (any case) the shortcut check,
// others within the size limit the file check of the protection level
// (`protype` "0": Basic).
WalkFileCheck FolderWalkCheckOf(FolderWalkKind kind, std::string_view name, uint64_t length,
                                std::string_view protype);

struct WalkListedFile {
  std::string name;
  uint64_t length = 0;
};

struct FolderWalkEnd {
  size_t looked_at = 0;  // files of the listing the walk reached
  // The listing ended (not the cap): RtpHalt was set, and the program
  // folder's "SYSTEM" file is to be taken.
  bool listing_ended = false;
};

// One walk over a folder's listed files (its sub-folders left out), in
// listing order, at most FolderWalkFileCap files. A file met while
// shield.rtp_halt is set is passed over; any other goes to `check` with
// its check (kNone too: the caller shows where the walk is). When the
// listing ends within the cap, shield.rtp_halt is set, so that the next
// walk waits until its watcher clears it. A folder whose name is too long
// (WalksFolder) is not walked at all.
FolderWalkEnd WalkFolderFiles(
    FolderWalkKind kind, std::string_view folder, const std::vector<WalkListedFile>& listing,
    std::string_view protype, ShieldModel& shield,
    const std::function<void(const WalkListedFile& file, WalkFileCheck check)>& check);

// The word walk's entries: every listed file, while shield.rtp_halt is not
// set, unless `excluded` (the program's own files, the boot files of the
// Windows drive's root) names it; `check` gets each. Nothing at all when
// rtp_halt is set at the start or the folder's second character is not
// ":" (a name such as "Desktop" instead of a path). At the end, however it
// ended, rtp_halt is set. Returns the entries checked.
size_t WalkWordFolder(std::string_view folder, const std::vector<WalkListedFile>& listing,
                      ShieldModel& shield, const std::function<bool(const std::string& path)>& excluded,
                      const std::function<void(const std::string& path)>& check);

}  // namespace karvo
