// The shell-link reader against the system's own shell object, in this
// session: links written through IShellLinkW with every field set read back
// by the reader as the shell object itself reads them back. (The native
// tests read fixtures made the same way, tests/fixtures/shell_links.)
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "core/byte_reader.h"
#include "core/path_text.h"
#include "detect/shell_link.h"
#include "tests/win32/shell_link_writer.h"
#include "tests/win32/win_test_util.h"
#include "winapi/file_api.h"
#include "winapi/wide_text.h"

namespace karvo {
namespace {

using test::LinkSpec;

TEST(ShellLinkWindows, TheReaderReadsWhatTheShellObjectWroteAsItReadsItBack) {
  const std::string folder = test::MakeScratchFolder("D:", "shell links");
  ASSERT_FALSE(folder.empty());
  // Targets that exist, so the shell object fills the item list and the
  // link info: a folder, a script and a program with names in several
  // scripts.
  const std::string photos = folder + "\\Photos \xE2\x80\x94 2012";
  const std::string script = folder + "\\\xE6\x97\xA5\xE8\xA8\x98.vbs";
  ASSERT_TRUE(win::CreateFolderAt(photos));
  ASSERT_TRUE(test::WriteBytes(script, "WScript.Echo 1"));

  struct Case {
    const char* name;
    LinkSpec spec;
  };
  Case cases[3];
  cases[0] = {"folder.lnk", {}};
  cases[0].spec.target = photos;
  cases[1] = {"script host.lnk", {}};
  cases[1].spec.target = "C:\\windows\\system32\\wscript.exe";
  cases[1].spec.arguments = "//B \"" + script + "\"";
  cases[1].spec.working_folder = folder;
  cases[1].spec.description = "\xCE\xA6\xCF\x89\xCF\x84\xCE\xBF";
  cases[1].spec.icon_file = "C:\\windows\\system32\\shell32.dll";
  cases[1].spec.icon_index = 4;
  cases[1].spec.show_command = SW_SHOWMINNOACTIVE;
  cases[2] = {"interpreter.lnk", {}};
  cases[2].spec.target = "C:\\windows\\system32\\cmd.exe";
  cases[2].spec.arguments = "/c start \"\" \"" + script + "\" & start explorer \"" + photos + "\"";
  cases[2].spec.show_command = SW_SHOWMAXIMIZED;

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder + "\\" + c.name;
    ASSERT_TRUE(test::WriteShellLink(path, c.spec));
    LinkSpec back;
    ASSERT_TRUE(test::ReadShellLinkBack(path, back));
    FileByteReader input(path);
    ASSERT_TRUE(input.IsOpen());
    const ShellLinkRead read = ReadShellLink(input);
    ASSERT_TRUE(read.readable) << read.problem;
    EXPECT_TRUE(EqualsUpper(ShellLinkTarget(read.link), back.target))
        << ShellLinkTarget(read.link) << " / " << back.target;
    EXPECT_TRUE(EqualsUpper(ShellLinkTarget(read.link), c.spec.target)) << ShellLinkTarget(read.link);
    EXPECT_EQ(read.link.arguments, back.arguments);
    EXPECT_EQ(read.link.arguments, c.spec.arguments);
    EXPECT_EQ(read.link.working_folder, back.working_folder);
    EXPECT_EQ(read.link.name, back.description);
    EXPECT_EQ(read.link.icon_location, back.icon_file);
    EXPECT_EQ(read.link.icon_index, back.icon_index);
    // Wine's shell object writes the show command it was given but reads
    // every link back as "normal": the file is compared with what was set.
    EXPECT_EQ(static_cast<int>(read.link.show_command), c.spec.show_command);
  }
}

}  // namespace
}  // namespace karvo
