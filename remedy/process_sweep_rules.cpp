/*
 * Pure decisions behind the process sweep and the temporary-folder sweep. DecideProcessSweep
 * upper-cases the facts of one process, tests them against rules 1 to 18 in order, collects action
 * flags and rule numbers, and finally withdraws the quarantine when MayQuarantineProcessFile
 * refuses the path. The temporary-folder helpers turn the shield options into a file type and a
 * list of folder tails, build each user folder, and test entries and containment; InsideFolder
 * also guards the winlogon exception and the quarantine. Nothing is kept between calls.
 */
#include "remedy/process_sweep_rules.h"

#include <array>
#include <cctype>
#include <utility>

#include "core/path_text.h"
#include "remedy/process_rules.h"

namespace karvo {
namespace {

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

template <size_t N>
bool ContainsAny(std::string_view text, const std::array<std::string_view, N>& parts) {
  for (std::string_view part : parts)
    if (Contains(text, part)) return true;
  return false;
}

// List A matches the program folders with or without a backslash after them, list B only with one,
// so "C:\PROGRAM FILESX\" is in A but not in B.
constexpr std::array<std::string_view, 3> kAreaListA = {"WINDOWS\\", "\\PROGRAM FILES",
                                                        "\\PROGRAM FILES (X86)"};
constexpr std::array<std::string_view, 3> kAreaListB = {"WINDOWS\\", "\\PROGRAM FILES\\",
                                                        "\\PROGRAM FILES (X86)\\"};
// Written in upper case because they are matched against the upper-cased path.
constexpr std::array<std::string_view, 2> kTempAreas = {"\\LOCAL SETTINGS\\TEMP\\",
                                                        "\\LOCAL SETTINGS\\TEMPORARY INTERNET FILES\\"};

bool IsFullDrivePath(std::string_view path) {
  // size > 3 demands something after "X:\", so a bare drive root is refused.
  return path.size() > 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
         path[2] == '\\';
}

bool HasDotComponent(std::string_view path) {
  size_t start = 0;
  // The <= lets the empty part after a trailing backslash be checked; "C:\a\..\b" gives true, an
  // empty path gives false.
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part == "." || part == "..") return true;
    start = end + 1;
  }
  return false;
}

std::string WithoutTrailingBackslash(std::string_view path) {
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return std::string(path);
}

}  // namespace

bool IsOwnSweepExecutable(std::string_view path) {
  const std::string p = ToUpperAscii(path);
  return p.ends_with("KARVO_START.EXE") || p.ends_with("KARVO_AV.EXE") ||
         p.ends_with("KARVO_AV.LNK");
}

bool MarksX86Folder(std::string_view path) { return Contains(ToUpperAscii(path), "(X86)\\"); }

bool MayQuarantineProcessFile(std::string_view path, std::string_view windows_folder) {
  if (!IsFullDrivePath(path) || HasDotComponent(path) || IsOwnSweepExecutable(path)) return false;
  const std::string windows = WithoutTrailingBackslash(windows_folder);
  // An empty windows_folder turns this check off instead of matching every path.
  if (!windows.empty() && InsideFolder(path, windows)) return false;
  return true;
}

SweepProcessActions DecideProcessSweep(const SweepProcessFacts& p, const SweepContext& c) {
  SweepProcessActions a;
  const std::string n = ToUpperAscii(p.name);
  const std::string path = ToUpperAscii(p.path);
  const std::string parent = ToUpperAscii(p.parent_path);
  const std::string owner = ToUpperAscii(p.owner);
  const std::string user = ToUpperAscii(c.current_user);
  const bool service = CountsAsServiceAccount(p.owner);
  // An unread owner never counts as the current user, even when the user name is empty too.
  const bool own_user = !owner.empty() && owner == user;
  const bool in_area_a = ContainsAny(path, kAreaListA);
  const bool in_area_b = ContainsAny(path, kAreaListB);
  const bool in_temp = ContainsAny(path, kTempAreas);
  const bool exe = n.ends_with(".EXE");
  const bool pif = n.ends_with(".PIF");

  auto end = [&](int rule) {
    // end_hard is raised only while the x86 flag is clear and then stays raised; the per-option
    // ending and the rule number are recorded in every case.
    a.end_hard = a.end_hard || !c.is_x86_folder;
    a.end_per_option = true;
    a.rules.push_back(rule);
  };
  auto erase = [&] { a.quarantine = true; };

  // 1. Started by an autorun.inf program.
  if (parent.ends_with("AUTORUN.INF")) {
    end(1);
    erase();
  }
  const bool task_rules = c.tsmg == "0" && c.shield_loaded;
  if (task_rules) {
    // 2 to 5: svchost under a user's account.
    const bool svchost_exe = n.ends_with("SVCHOST.EXE");
    const bool svchost_any = Contains(n, "SVCHOST");
    // The four rules overlap: name "SVCHOST.EXE" with owner and user both "ANN" meets 2, 3, 4 and
    // 5, each adding its number while the flags simply stay set. An owner counted as a service
    // account never meets 2 or 3.
    const bool rules_2_to_5[] = {svchost_exe && !service, svchost_any && !service,
                                 svchost_exe && own_user, svchost_any && own_user};
    for (int i = 0; i < 4; ++i) {
      if (!rules_2_to_5[i]) continue;
      end(2 + i);
      // Inside the Windows or program folders the process is ended but not erased.
      if (!in_area_a) erase();
    }
    // 6.
    if (n.ends_with("WATERMARK.EXE")) {
      end(6);
      erase();
    }
    // Rules 7 to 14 apply only while no "(X86)\" path has been seen.
    if (!c.is_x86_folder) {
      // 7, 8: the ending command only.
      for (auto [rule, tail] : {std::pair{7, "SPOOLSV.EXE"}, std::pair{8, "IMAPI.EXE"}}) {
        if (!n.ends_with(tail)) continue;
        a.end_per_option = true;
        a.rules.push_back(rule);
      }
      // 9.
      if (n.ends_with("ALG.EXE")) {
        // Every alg.exe is ended only with opend "1"; the per-option ending is asked for in any
        // case.
        a.end_alg_image = a.end_alg_image || c.opend == "1";
        a.end_per_option = true;
        a.rules.push_back(9);
      }
      // 10 to 13: the ending command, then the silent file check.
      const bool rules_10_to_13[] = {n.ends_with("CTFMON.EXE"), n.ends_with("WUAUCLT.EXE"),
                                     n == "MSDTC.EXE", n.ends_with("DLLHOST.EXE")};
      for (int i = 0; i < 4; ++i) {
        if (!rules_10_to_13[i]) continue;
        a.end_per_option = true;
        a.silent_file_check = true;
        a.rules.push_back(10 + i);
      }
      // 14: names beginning with W. Windows' own winlogon.exe is left out by
      // its place; one that only borrows the name is a W program like any.
      const bool windows_winlogon =
          n.ends_with("WINLOGON.EXE") && !c.windows_folder.empty() &&
          InsideFolder(p.path, c.windows_folder);
      // `n` is upper-cased, so a name starting with w or W qualifies. A user-owned match is ended;
      // any other is only recorded, yet may still be erased when it lies in a temporary folder or
      // outside the area A folders.
      if (!n.empty() && n[0] == 'W' && !windows_winlogon && !n.ends_with("WMIPRVSE.EXE")) {
        if (own_user) {
          end(14);
        } else {
          a.rules.push_back(14);
        }
        if (in_temp || !in_area_a) erase();
      }
    }
    // 15: a small program outside the Windows and program folders.
    if (p.length >= 1 && p.length <= 150000 && exe && !in_area_b && !service) {
      end(15);
      erase();
    }
    // 16, 17: programs in the temporary folders.
    if (in_temp && (exe || pif) && !service) {
      if (p.length >= 1 && p.length <= 150000) {
        end(16);
        erase();
      }
      // Rule 17 widens the size limit to 5000000 while not x86, so a 100000-byte program in Temp
      // meets both 16 and 17.
      if (!c.is_x86_folder && p.length >= 1 && p.length <= 5000000) {
        end(17);
        erase();
      }
    }
    // 18.
    if (pif) {
      end(18);
      erase();
    }
  }
  // Moving needs the file's full path, and spares the system's and the
  // program's own executables.
  if (a.quarantine && !MayQuarantineProcessFile(p.path, c.windows_folder)) a.quarantine = false;
  return a;
}

// ---- Temporary-folder sweep ------------------------------------------------

TempFileType DecideTempFileType(bool all_ticked, bool exe_ticked, std::string_view optemp) {
  TempFileType type = TempFileType::kNothing;
  // Each test overrides the one before. Example: both boxes ticked with optemp "1" gives kExe;
  // optemp "1" with neither box ticked gives kNothing; an empty optemp always gives kNothing.
  if (all_ticked || optemp == "1") type = TempFileType::kAll;
  if (exe_ticked || optemp == "0") type = TempFileType::kExe;
  if ((!all_ticked && !exe_ticked) || optemp.empty()) type = TempFileType::kNothing;
  return type;
}

bool TempCleaningOn(std::string_view detemp, std::string_view detempi) {
  return detemp == "0" || detempi == "0";
}

std::vector<std::string> TempFolderTails(std::string_view detemp, std::string_view detempi) {
  std::vector<std::string> tails;
  if (!TempCleaningOn(detemp, detempi)) return tails;
  if (detemp == "0") tails.push_back("\\Local Settings\\Temp\\");
  if (detempi == "0") tails.push_back("\\Local Settings\\Temporary Internet Files\\");
  // Recent and Cookies are added whenever either cleaning is on.
  tails.push_back("\\Recent\\");
  tails.push_back("\\Cookies\\");
  return tails;
}

std::string UserTempFolder(std::string_view windows_drive, std::string_view user,
                           std::string_view tail) {
  // The user name must be a single plain folder name, so it cannot climb out of Documents and
  // Settings.
  if (user.empty() || user == "." || user == ".." ||
      user.find_first_of("\\/:") != std::string_view::npos)
    return "";
  // windows_drive must be two characters ending in a colon, such as "C:".
  if (windows_drive.size() != 2 || windows_drive[1] != ':') return "";
  std::string folder(windows_drive);
  folder += "\\Documents and Settings\\";
  folder += user;
  folder += tail;
  return folder;
}

bool InsideFolder(std::string_view folder, std::string_view profile) {
  if (folder.empty() || profile.empty() || HasDotComponent(folder) || HasDotComponent(profile))
    return false;
  // Both sides end in exactly one backslash before comparing, so "C:\WINDOWS2" is not inside
  // "C:\WINDOWS", while "C:\WINDOWS" itself is.
  const std::string f = ToUpperAscii(folder) + "\\";
  const std::string base = ToUpperAscii(WithoutTrailingBackslash(profile)) + "\\";
  return f.size() >= base.size() && f.compare(0, base.size(), base) == 0;
}

bool TempEntryDeleted(std::string_view name, bool is_folder, TempFileType type) {
  if (is_folder || name.empty()) return false;
  switch (type) {
    case TempFileType::kAll: return true;
    // The suffix has no dot: "SETUP.EXE" matches, and so does a name such as "NOTEXE".
    case TempFileType::kExe: return ToUpperAscii(name).ends_with("EXE");
    case TempFileType::kNothing: return false;
  }
  return false;
}

// True for any non-empty name.
bool EndsImageAfterDelete(std::string_view name) { return !name.empty(); }

}  // namespace karvo
