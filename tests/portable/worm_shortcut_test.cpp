// The shortcut worm's rule: which shortcuts of a drive's root are the
// worm's, what they start (its pieces) and what they open (the user's
// hidden items), by target, arguments, working folder and drive type; and
// what a foreign autorun.inf names.
#include "detect/worm_shortcut.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/byte_reader.h"
#include "detect/shell_link.h"
#include "shell_link_fixtures.h"

namespace karvo {
namespace {

using Items = std::vector<std::string>;

// One shortcut and the verdict expected for it. started holds what the shortcut runs and opened
// holds what it shows the user, each a full path on the drive judged.
struct Case {
  const char* what;
  const char* target;
  const char* arguments;
  const char* working_folder;
  DriveKind drive;
  bool worm;
  Items started;
  Items opened;
};

constexpr const char* kCmd = "C:\\WINDOWS\\system32\\cmd.exe";

// Every link is judged as lying in "E:\". The same cmd line is a worm only on a removable drive.
// Relative names resolve against the root, or against the working folder when one is set. Items
// that lead off the drive (another drive, above the root, a network path, any variable but %cd%)
// give nothing. A started document counts as opened rather than started.
TEST(WormShortcutRule, TargetsArgumentsAndDrives) {
  const DriveKind usb = DriveKind::kRemovable;
  const Case cases[] = {
      {"cmd starts the script, then Explorer the folder", kCmd,
       "/c start x.vbs & start explorer Photos & exit", "", usb, true, {"E:\\x.vbs"},
       {"E:\\Photos"}},
      {"the same on a fixed drive", kCmd, "/c start x.vbs & start explorer Photos & exit", "",
       DriveKind::kFixed, false, {}, {}},
      {"the same on a network drive", kCmd, "/c start x.vbs & start explorer Photos", "",
       DriveKind::kNetwork, false, {}, {}},
      {"the same on a CD", kCmd, "/c start x.vbs & start explorer Photos", "", DriveKind::kOptical,
       false, {}, {}},
      {"start's options and title, a quoted name, Explorer called directly", kCmd,
       "/q /c start /min \"\" \"RECYCLER\\my x.vbs\"&&explorer.exe \"My Photos\"", "", usb, true,
       {"E:\\RECYCLER\\my x.vbs"}, {"E:\\My Photos"}},
      {"cmd's outer quotes and %cd%", "%COMSPEC%",
       "/c \"start %cd%\\RECYCLER\\x.vbs & start explorer %cd%\\Photos\"", "", usb, true,
       {"E:\\RECYCLER\\x.vbs"}, {"E:\\Photos"}},
      {"call and a direct script, Explorer's /e,", "cmd", "/k call run.bat | x.js & explorer /e,Docs",
       "", usb, true, {"E:\\run.bat", "E:\\x.js"}, {"E:\\Docs"}},
      {"a script host with its options", "C:\\WINDOWS\\system32\\wscript.exe",
       "//B //E:VBScript \"E:\\RECYCLER\\x.vbe\" folder", "", usb, true,
       {"E:\\RECYCLER\\x.vbe"}, {}},
      {"a script host from the working folder", "cscript.exe", "/nologo ..\\x.js",
       "E:\\RECYCLER", usb, true, {"E:\\x.js"}, {}},
      {"rundll32's library, whatever its name", "%windir%\\system32\\rundll32.exe",
       "~$WQF.FAT32,_ldr@16 desktop.ini RET TLB \"%U/0LNZ\"", "", usb, true, {"E:\\~$WQF.FAT32"},
       {}},
      {"mshta with a file of the drive", "mshta.exe", "\"E:\\x.hta\"", "", usb, true,
       {"E:\\x.hta"}, {}},
      {"mshta with an inline script", "mshta.exe", "vbscript:Execute(\"x\")(window.close)", "",
       usb, false, {}, {}},
      {"a program of the drive given a script of the drive", "E:\\RECYCLER\\host.exe",
       "E:\\RECYCLER\\x.vbs", "", usb, true, {"E:\\RECYCLER\\host.exe", "E:\\RECYCLER\\x.vbs"}, {}},
      {"a program of the drive with other arguments", "E:\\PortableApps\\app.exe",
       "-profile E:\\data", "E:\\PortableApps", usb, false, {}, {}},
      {"a harmless shortcut to a folder", "E:\\Photos", "", "", usb, false, {}, {}},
      {"Explorer opening a folder", "C:\\WINDOWS\\explorer.exe", "/e,E:\\Photos", "", usb, false,
       {}, {}},
      {"a shortcut to a program on C:", "C:\\Program Files\\Tool\\tool.exe", "/quiet x.vbs",
       "C:\\Program Files\\Tool", usb, false, {}, {}},
      {"cmd without /c starts nothing", kCmd, "x.vbs", "", usb, false, {}, {}},
      {"a script on another drive", kCmd, "/c start C:\\x.vbs & start explorer Photos", "", usb,
       false, {}, {"E:\\Photos"}},
      {"a working folder elsewhere", kCmd, "/c start x.vbs", "C:\\WINDOWS", usb, false, {}, {}},
      {"a working folder that is the root", kCmd, "/c start x.vbs", "E:\\", usb, true,
       {"E:\\x.vbs"}, {}},
      {"above the root", kCmd, "/c start ..\\..\\x.vbs", "", usb, false, {}, {}},
      {"a network path", kCmd, "/c start \\\\server\\share\\x.vbs", "", usb, false, {}, {}},
      {"another variable", kCmd, "/c start %temp%\\x.vbs", "", usb, false, {}, {}},
      {"only cmd's own commands", kCmd, "/c echo x.vbs & cd Photos & exit", "", usb, false, {},
       {}},
      {"a document started is opened, not taken", kCmd, "/c start x.jpg & start y.vbs", "", usb,
       true, {"E:\\y.vbs"}, {"E:\\x.jpg"}},
      {"from the drive's root, \\x", kCmd, "/c start \\RECYCLER\\x.bat", "", usb, true,
       {"E:\\RECYCLER\\x.bat"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The target goes in as the link-info path; the environment target stays empty.
    ShellLink link;
    link.link_info_path = c.target;
    link.arguments = c.arguments;
    link.working_folder = c.working_folder;
    // The root "E:\" is given for both path arguments.
    const WormShortcutVerdict verdict = JudgeShortcut(link, "E:\\", "E:\\", c.drive);
    EXPECT_EQ(verdict.worm, c.worm);
    // A case that expects no worm and no items leaves the item lists unchecked. The "script on
    // another drive" case still checks them, since it expects E:\Photos to be opened without a
    // worm verdict.
    if (c.worm || !c.started.empty() || !c.opened.empty()) {
      EXPECT_EQ(verdict.items.started, c.started);
      EXPECT_EQ(verdict.items.opened, c.opened);
    }
  }
}

// The environment block's target stands when the link has no other.
TEST(WormShortcutRule, EnvironmentTargetAndTheShellObjectsLink) {
  // No link-info path is set, so the environment block's target has to be read and its %windir%
  // understood for cmd to be recognised.
  ShellLink link;
  link.environment_target = "%windir%\\system32\\cmd.exe";
  link.arguments = "/c start x.vbs";
  EXPECT_TRUE(JudgeShortcut(link, "E:\\", "E:\\", DriveKind::kRemovable).worm);

  // The link the shell object wrote (cmd.exe, /c start "" "x.vbs" & start
  // explorer "Photos"), lying in a removable drive's root.
  for (const fixture::EmbeddedFile& f : fixture::kShellLinkFixtures) {
    // Only the fixture named cmd_worm.lnk is judged. The return after it means the failure below
    // is reached only when that fixture is absent.
    if (f.name != "cmd_worm.lnk") continue;
    const MemoryByteReader input(f.bytes);
    const ShellLinkRead read = ReadShellLink(input);
    // A link that cannot be parsed ends the test at this point, before any verdict is taken.
    ASSERT_TRUE(read.readable);
    // Judged in root F:, so both items are expected to carry F:.
    const WormShortcutVerdict verdict =
        JudgeShortcut(read.link, "F:\\", "F:\\", DriveKind::kRemovable);
    EXPECT_TRUE(verdict.worm);
    EXPECT_EQ(verdict.items.started, Items{"F:\\x.vbs"});
    EXPECT_EQ(verdict.items.opened, Items{"F:\\Photos"});
    return;
  }
  ADD_FAILURE() << "no cmd_worm.lnk fixture";
}

// The rule keeps the drive's own form of paths: a root with "/" (as the
// native tests' folders have) gets its items with "/".
TEST(WormShortcutRule, ItemsTakeTheRootsSeparator) {
  // The argument is written with "\", yet the item comes back joined with the root's "/", so
  // "RECYCLER\x.vbs" becomes "/media/usb/RECYCLER/x.vbs".
  ShellLink link;
  link.link_info_path = "wscript.exe";
  link.arguments = "RECYCLER\\x.vbs";
  const WormShortcutVerdict verdict =
      JudgeShortcut(link, "/media/usb/", "/media/usb/", DriveKind::kRemovable);
  EXPECT_TRUE(verdict.worm);
  EXPECT_EQ(verdict.items.started, Items{"/media/usb/RECYCLER/x.vbs"});
}

// Names are read only under the [autorun] section, whose header matches in any case. The keys read
// are open, shellexecute and shell\<verb>\command, with the latter taken through script hosts and
// Explorer as in shortcuts. When open and shellexecute name the same file, it is listed once.
// Lines beginning with ";", names on another drive, and keys such as icon, action and label add
// nothing.
TEST(WormShortcutRule, WhatAnAutorunInfNames) {
  struct AutorunCase {
    const char* what;
    const char* text;
    Items started;
    Items opened;
  };
  const AutorunCase cases[] = {
      {"open and shellexecute", "[autorun]\r\nopen=worm.exe\r\nshellexecute=worm.exe\r\n",
       {"E:\\worm.exe"}, {}},
      {"shell verbs through a script host and Explorer",
       "[AutoRun]\nshell\\open\\command=wscript.exe //B RECYCLER\\x.vbs\n"
       "shell\\explore\\command=explorer.exe Photos\nicon=x.ico\naction=Open folder\n",
       {"E:\\RECYCLER\\x.vbs"}, {"E:\\Photos"}},
      {"a folder deep in the drive", "[autorun]\nopen=RECYCLER\\S-1-5-21\\x.exe\nlabel=USB",
       {"E:\\RECYCLER\\S-1-5-21\\x.exe"}, {}},
      {"a document is opened", "[autorun]\nshellexecute=readme.txt", {}, {"E:\\readme.txt"}},
      {"another section", "[other]\nopen=x.exe\n", {}, {}},
      {"a comment", "[autorun]\n;open=x.exe\n", {}, {}},
      {"another drive", "[autorun]\nopen=C:\\WINDOWS\\x.exe\n", {}, {}},
  };
  for (const AutorunCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Relative names resolve against the root given here, "E:\".
    const CommandItems items = AutorunNames(c.text, "E:\\");
    EXPECT_EQ(items.started, c.started);
    EXPECT_EQ(items.opened, c.opened);
  }
}

}  // namespace
}  // namespace karvo
