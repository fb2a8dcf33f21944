// The plain rules of the on-demand walkers: which files each test gets,
// which small files the signature and drive-root walkers take for dropped
// worm copies, and the threat list row of a checksum-variant find.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "detect/file_threat_row.h"
#include "scan/scan_window.h"

namespace karvo::scan {

// Files below this size are never given to the sampled-checksum test.
inline constexpr uint64_t kChecksumMinSize = 5121;
// The drive-root walker stops after this many files in one listing.
inline constexpr int64_t kDriveRootFileCap = 100000;
// The sweep's heuristic drive walk checks drive-root files up to this size.
inline constexpr uint64_t kSweepMaxFileSize = 200000;
// Small programs and shortcuts the small-file rule takes, in bytes.
inline constexpr uint64_t kSmallProgramMaxSize = 150000;

// The text of the LVDetect row's "Information" cell for a ".Variant" find:
// where to send the file.
inline constexpr char kVariantNotice[] =
    "Virus Variant,  Please send this file to my e-mail : virus.sample@karvo.example";
inline constexpr char kExecutableFileType[] = "Executable File";

// The folder with a trailing separator ("\" on Windows; one is added when
// the folder ends in none).
std::string WithTrailingSeparator(std::string_view folder);

// A drive root such as "E:\": exactly three characters.
bool IsDriveRootFolder(std::string_view folder);

enum class SmallFileRule {
  kSignatureWalk,  // MENGANALISA: ".EXE", ".PIF" and "AUTORUN.INF"
  kDriveRoot,      // MENGANALISA_AUTO on a drive root: ".LNK" as well
};

// The rule for small programs: "AUTORUN.INF" longer than 0 bytes, or a name
// ending in ".EXE" or ".PIF" (and ".LNK" for the drive root) of 1 to 150000
// bytes; never "KARVO_START.EXE". Names compare upper-cased. A length that
// could not be read matches nothing.
bool MatchesSmallFileRule(std::string_view name, std::optional<uint64_t> length,
                          SmallFileRule rule);

// A small program inside one of `kept_folders` (Windows' folder, "Program
// Files" and "Program Files (x86)", the program's own folder) is Windows'
// or an installed program's and never a suspect: true when `path` lies in
// none of them (compared without regard to case, at a folder's boundary).
bool MaySuspectSmallProgram(std::string_view path, const std::vector<std::string>& kept_folders);

// The suspect row of a small program that no test named: "exploit File",
// "Suspected file", drawn green, as the heuristic reports list suspects.
FileThreatRow SmallFileSuspectRow(const std::string& path, uint64_t length);

// The byte-pattern test looks at programs and screen savers only.
bool NeedsBytePatternTest(std::string_view name);
// The checksum-list test looks at files below 750 KB.
bool NeedsCrcListTest(uint64_t length);
// The heuristic file checks pass over files whose length in KB, rounded to
// a whole number (halves to even), is above 750.
bool TooLargeForFileCheck(uint64_t length);

// The LVDetect row of a checksum-variant find: the name, the path,
// "Executable File", and for a name ending in ".Variant" the variant notice.
ThreatListRecord VariantCheckRecord(std::string_view threat_name, std::string_view path);

}  // namespace karvo::scan
