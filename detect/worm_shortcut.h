// The shortcut worm of removable drives, as a pure decision: it hides each
// folder and file of a drive's root and puts beside it a shortcut of the
// same name that starts the worm's script or program from the drive through
// a command interpreter or script host, and then opens the hidden item, so
// the user notices nothing. Its autorun.inf names the same pieces.
//
// API:
//   JudgeShortcut(link, link_folder, root, drive)  a worm shortcut or not,
//                                                  what it starts and opens
//   AutorunNames(text, root)                       what an autorun.inf starts
//                                                  and opens
//
// A worm shortcut lies on a removable drive, its target is a command
// interpreter or script host (cmd.exe, wscript.exe, cscript.exe,
// rundll32.exe, mshta.exe) or a program on the same drive, and its
// arguments start a script or program on that drive. What it starts on the
// drive are the worm's pieces ("started"); what it opens there (a folder
// given to Explorer or to "start", a document) is the user's item it stands
// for ("opened").
//
// Commands are read as the interpreter reads them: cmd's "/c" or "/k" line
// split at "&", "&&", "|" and "||"; "start" with its options and its title
// (its first quoted argument); "call"; a script host's options before the
// script; rundll32's library before the comma; Explorer's folder after its
// "/e," and "/root," options. Names are taken on the drive when they are
// absolute there, relative to the drive's root ("\x"), or relative to the
// working folder (the link's own folder when there is none); "%cd%" is that
// folder; "." and ".." are followed, never above the root. Another
// variable, another drive or a network path is off the drive.
//
// A started item is a script or program by its extension (.vbs .vbe .js
// .jse .wsf .wsh .bat .cmd .exe .scr .pif .com .hta), or whatever a script
// host, mshta or rundll32 is given to run; anything else started ("start
// Photos", "start x.jpg") is opened.
//
// Paths are texts in the drive's own form: `root` is the drive's root with
// its separator ("E:\"), and the items come back as `root` followed by
// their path on the drive, with the root's separator.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "detect/shell_link.h"

namespace karvo {

enum class DriveKind { kRemovable, kFixed, kNetwork, kOptical, kRamDisk, kUnknown };

// Threat names of the worm's pieces (the quarantine's log and the rows).
inline constexpr char kWormShortcutThreat[] = "Worm Shortcut";
inline constexpr char kWormStartedThreat[] = "Started by Worm Shortcut";
inline constexpr char kWormAutorunThreat[] = "Worm autorun.inf";
inline constexpr char kAutorunNamedThreat[] = "Named by worm autorun.inf";

struct CommandItems {
  std::vector<std::string> started;  // scripts and programs on the drive
  std::vector<std::string> opened;   // folders and documents on the drive
};

struct WormShortcutVerdict {
  bool worm = false;
  CommandItems items;  // what the link starts and opens on its drive
};

// `link_folder` is the folder the link lies in (with its separator), on
// the drive of `root`.
WormShortcutVerdict JudgeShortcut(const ShellLink& link, std::string_view link_folder,
                                  std::string_view root, DriveKind drive);

// What the [autorun] section's "open=", "shellexecute=" and
// "shell\<verb>\command=" lines start and open on the drive, each command
// read as a shortcut's target and arguments are (relative to the root).
CommandItems AutorunNames(std::string_view text, std::string_view root);

// A name the rule takes for a script or program (by its extension).
bool IsScriptOrProgramName(std::string_view name);

}  // namespace karvo
