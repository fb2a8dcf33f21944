// The shell-link reader: links the system's shell object wrote (every field
// as it was set), links made here for the forms that shell does not write
// (ANSI strings, the link info's Unicode and network forms, the
// environment block, versioned item extensions, other shell folders), and
// damaged links, which read as "unreadable" without a read outside them.
#include "detect/shell_link.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/byte_reader.h"
#include "shell_link_fixtures.h"
#include "tests/portable/shell_link_builder.h"

namespace karvo {
namespace {

using namespace link_fixture;

// Looks up an embedded fixture by its exact name and copies its bytes. An unknown name records a
// non-fatal failure and returns empty bytes, so the caller's read then reports an unreadable link
// instead of the loop stopping.
Bytes Fixture(std::string_view name) {
  for (const fixture::EmbeddedFile& f : fixture::kShellLinkFixtures) {
    if (f.name == name) return Bytes(f.bytes.begin(), f.bytes.end());
  }
  ADD_FAILURE() << "no fixture " << name;
  return {};
}

// Reads with the reader's default decoding of ANSI strings; the test that passes its own decoder
// calls ReadShellLink directly.
ShellLinkRead Read(const Bytes& bytes) {
  MemoryByteReader input(bytes);
  return ReadShellLink(input);
}

// ---- the shell object's links ----

TEST(ShellLinkReader, ReadsEveryFieldTheShellObjectWrote) {
  // One expected value for each field the shell object set when it wrote the fixture; an empty
  // string is expected where the shell left that field unset.
  struct Case {
    const char* fixture;
    const char* item_list_path;
    const char* link_info_path;
    const char* arguments;
    const char* working_folder;
    const char* name;
    const char* icon_location;
    int32_t icon_index;
    uint32_t show;
  };
  const Case cases[] = {
      {"folder.lnk", "C:\\karvo links\\Photos", "C:\\karvo links\\Photos", "", "", "", "", 0,
       kShowNormal},
      {"cmd_worm.lnk", "C:\\windows\\system32\\cmd.exe", "C:\\windows\\system32\\cmd.exe",
       "/c start \"\" \"x.vbs\" & start explorer \"Photos\" & exit", "", "",
       "C:\\windows\\system32\\shell32.dll", 3, kShowMinNoActive},
      {"program.lnk", "C:\\karvo links\\tool.exe", "C:\\karvo links\\tool.exe", "/quiet",
       "C:\\karvo links", "A tool", "", 0, kShowMaximized},
      // The shell wrote the link info's path in ANSI, where the name has
      // no characters; the item list keeps the name whole.
      {"unicode.lnk", "C:\\karvo links\\\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE \xE2\x98\x83.txt",
       "C:\\karvo links\\???? ?.txt", "", "", "\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE", "", 0,
       kShowNormal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const ShellLinkRead read = Read(Fixture(c.fixture));
    // The field checks mean nothing for an unreadable link, so this case stops here and prints the
    // reader's problem text.
    ASSERT_TRUE(read.readable) << read.problem;
    const ShellLink& link = read.link;
    EXPECT_EQ(link.item_list_path, c.item_list_path);
    EXPECT_EQ(link.link_info_path, c.link_info_path);
    // Holds even for unicode.lnk, whose link info path differs: when the item list gives a path,
    // the target is taken from it.
    EXPECT_EQ(ShellLinkTarget(link), c.item_list_path);
    EXPECT_EQ(link.arguments, c.arguments);
    EXPECT_EQ(link.working_folder, c.working_folder);
    EXPECT_EQ(link.name, c.name);
    EXPECT_EQ(link.icon_location, c.icon_location);
    EXPECT_EQ(link.icon_index, c.icon_index);
    EXPECT_EQ(link.show_command, c.show);
  }
}

// Every prefix of a link that cuts a part its flags announce is
// unreadable, and reads as nothing; a prefix that cuts only the extra data
// (here its terminal block) reads as the whole link.
TEST(ShellLinkReader, EveryCutThroughAnAnnouncedPartIsUnreadable) {
  for (const char* name : {"cmd_worm.lnk", "program.lnk", "unicode.lnk", "folder.lnk"}) {
    SCOPED_TRACE(name);
    const Bytes whole = Fixture(name);
    const ShellLinkRead full = Read(whole);
    ASSERT_TRUE(full.readable);
    // The terminal block is the last four bytes. For a 500-byte link, strings_end is 496: cuts of
    // 0 to 495 bytes must fail, and cuts of 496 to 499 bytes must read as the whole link.
    const size_t strings_end = whole.size() - 4;  // before the terminal block
    for (size_t n = 0; n < whole.size(); ++n) {
      // The cast turns the unsigned length into the iterator's difference type for the arithmetic.
      const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
      const ShellLinkRead read = Read(cut);
      if (n < strings_end) {
        EXPECT_FALSE(read.readable) << "cut at " << n;
        EXPECT_FALSE(read.problem.empty()) << "cut at " << n;
        // A failed read must leave the link's fields empty, not filled up to the point of the cut.
        EXPECT_TRUE(read.link.arguments.empty() && read.link.item_list_path.empty());
      } else {
        // A cut inside the terminal block is tolerated, and the compared fields show that nothing
        // before it was lost.
        ASSERT_TRUE(read.readable) << "cut at " << n << ": " << read.problem;
        EXPECT_EQ(read.link.arguments, full.link.arguments);
        EXPECT_EQ(read.link.icon_location, full.link.icon_location);
      }
    }
  }
}

// ---- forms the shell object here does not write ----

TEST(ShellLinkReader, AnsiStringsAreTakenInTheWesternCodePage) {
  // Without the Unicode flag, the strings are read as ANSI. They follow the header in the order
  // name, working folder, arguments, which is the order the flags announce them in.
  Bytes link = Header(kLinkHasName | kLinkHasArguments | kLinkHasWorkingFolder);
  Append(link, AnsiString("Caf\xE9 \x80"));
  Append(link, AnsiString("E:\\"));
  Append(link, AnsiString("/c start x.vbs"));
  Append(link, Terminal());
  const ShellLinkRead read = Read(link);
  ASSERT_TRUE(read.readable) << read.problem;
  // Each high byte of the name becomes a multi-byte UTF-8 sequence, while the all-ASCII strings
  // pass through unchanged.
  EXPECT_EQ(read.link.name, "Caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(read.link.working_folder, "E:\\");
  EXPECT_EQ(read.link.arguments, "/c start x.vbs");
  // A caller's own decoder is used instead.
  MemoryByteReader input(link);
  // The decoder gets the raw bytes of each ANSI string, and this one wraps them in angle brackets.
  // The bracketed arguments show that the caller's decoder replaced the default one.
  const ShellLinkRead own =
      ReadShellLink(input, [](std::string_view bytes) { return "<" + std::string(bytes) + ">"; });
  EXPECT_EQ(own.link.arguments, "</c start x.vbs>");
}

TEST(ShellLinkReader, LinkInfoFormsAndTheEnvironmentBlock) {
  struct Case {
    const char* what;
    Bytes info;
    const char* path;
  };
  const Case cases[] = {
      {"ANSI local path and suffix", LocalLinkInfo("C:\\WINDOWS\\", "system32\\cmd.exe"),
       "C:\\WINDOWS\\system32\\cmd.exe"},
      {"UTF-16 local path over the ANSI one", LocalLinkInfo("E:\\?.vbs", "", u"E:\\\u00e9t\u00e9.vbs"),
       "E:\\\xC3\xA9t\xC3\xA9.vbs"},
      {"network share and suffix", NetworkLinkInfo("\\\\server\\share", "dir\\run.bat"),
       "\\\\server\\share\\dir\\run.bat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The arguments come after the link info, and the environment block goes into the extra data
    // before the terminal block.
    Bytes link = Header(kLinkHasLinkInfo | kLinkIsUnicode | kLinkHasArguments);
    Append(link, c.info);
    Append(link, Utf16String(u"//B x.vbs"));
    Append(link, EnvironmentBlock("%windir%\\system32\\wscript.exe", u""));
    Append(link, Terminal());
    const ShellLinkRead read = Read(link);
    ASSERT_TRUE(read.readable) << read.problem;
    EXPECT_EQ(read.link.link_info_path, c.path);
    // With no item list, the target falls back to the link info's path: the base path joined to
    // the suffix, or the UTF-16 path when there is one.
    EXPECT_EQ(ShellLinkTarget(read.link), c.path);
    EXPECT_EQ(read.link.arguments, "//B x.vbs");
    // The environment block's path is kept as written, with its variable not expanded.
    EXPECT_EQ(read.link.environment_target, "%windir%\\system32\\wscript.exe");
  }
  // The environment block alone gives the target, its UTF-16 form first.
  Bytes link = Header(kLinkIsUnicode);
  // There is no item list, no link info, no strings and no terminal block, yet the link reads. The
  // UTF-16 path wins over the ANSI one as the target.
  Append(link, EnvironmentBlock("%windir%\\x.exe", u"%windir%\\system32\\cmd.exe"));
  const ShellLinkRead read = Read(link);
  ASSERT_TRUE(read.readable) << read.problem;
  EXPECT_EQ(ShellLinkTarget(read.link), "%windir%\\system32\\cmd.exe");
}

TEST(ShellLinkReader, ItemListPathsByItemVersionAndFolder) {
  struct Case {
    const char* what;
    std::vector<Bytes> items;
    const char* path;
  };
  // The long name of a file entry is used when it has one, and the short name when it does not. A
  // root other than the computer's, a file entry with no drive before it, or an unknown item
  // leaves the path empty.
  const Case cases[] = {
      {"Windows XP items (version 3)",
       {MyComputer(), Drive("C:\\"), FileEntry("WINDOWS", u"WINDOWS", 3, true),
        FileEntry("SYSTEM32", u"system32", 3, true), FileEntry("CMD.EXE", u"cmd.exe", 3)},
       "C:\\WINDOWS\\system32\\cmd.exe"},
      {"Windows 7 items (version 8)",
       {MyComputer(), Drive("E:\\"), FileEntry("MYPHOT~1", u"My Photos 2012", 8, true)},
       "E:\\My Photos 2012"},
      {"Windows 8 items (version 9)",
       {MyComputer(), Drive("E:\\"), FileEntry("X~1.VBS", u"x y.vbs", 9)}, "E:\\x y.vbs"},
      {"short names only", {MyComputer(), Drive("C:\\"), FileEntry("PROGRA~1", u"", 0, true)},
       "C:\\PROGRA~1"},
      {"another shell folder", {ControlPanel(), FileEntry("X", u"x", 3)}, ""},
      {"a file item without a drive", {MyComputer(), FileEntry("X", u"x", 3)}, ""},
      {"an unknown item after the path", {MyComputer(), Drive("C:\\"), Item(0x61, Bytes(8, 1))}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes link = Header(kLinkHasItemList);
    Append(link, ItemList(c.items));
    const ShellLinkRead read = Read(link);
    // An item list that yields no path is not damage, so the link still reads.
    ASSERT_TRUE(read.readable) << read.problem;
    EXPECT_EQ(read.link.item_list_path, c.path);
  }
}

// ---- damaged links ----

TEST(ShellLinkReader, DamagedPartsAreUnreadable) {
  // A link with every part: item list, link info, strings, environment.
  Bytes good = Header(kLinkHasItemList | kLinkHasLinkInfo | kLinkHasArguments | kLinkIsUnicode);
  // Each part's start is recorded before the part is appended, so the damage cases can patch
  // fields relative to that start.
  const size_t list_at = good.size();
  Append(good, ItemList({MyComputer(), Drive("C:\\"), FileEntry("CMD.EXE", u"cmd.exe", 3)}));
  const size_t info_at = good.size();
  Append(good, LocalLinkInfo("C:\\cmd.exe", ""));
  const size_t args_at = good.size();
  Append(good, Utf16String(u"/c x.bat"));
  const size_t extra_at = good.size();
  Append(good, EnvironmentBlock("%windir%\\cmd.exe", u""));
  Append(good, Terminal());
  // The undamaged link must read, so each case's failure comes from its own damage alone.
  ASSERT_TRUE(Read(good).readable) << Read(good).problem;

  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
  };
  // The offsets follow the shell-link layout. The item list's two-byte size is at list_at and its
  // first item's size at list_at + 2. The link info has its size at +0, its header size at +4, the
  // local path offset at +16 and the suffix offset at +24. Byte 19 is the last byte of the
  // header's class identifier.
  const Case cases[] = {
      {"header size", [](Bytes& b) { b[0] = 0x4D; }},
      {"link class", [](Bytes& b) { b[19] ^= 0xFF; }},
      {"item list size past the end", [&](Bytes& b) { b[list_at] = 0xFF; b[list_at + 1] = 0xFF; }},
      {"an item of one byte", [&](Bytes& b) { b[list_at + 2] = 1; b[list_at + 3] = 0; }},
      {"an item past its list", [&](Bytes& b) { b[list_at + 2] = 0xF0; }},
      {"link info size past the end", [&](Bytes& b) { Set32(b, info_at, 0x7FFFFFFF); }},
      {"link info size below its header", [&](Bytes& b) { Set32(b, info_at, 8); }},
      {"link info header past its size", [&](Bytes& b) { Set32(b, info_at + 4, 0x400); }},
      {"local path offset past the info", [&](Bytes& b) { Set32(b, info_at + 16, 0x10000); }},
      {"local path without its NUL",
       [&](Bytes& b) {
         // Only the low byte of the info size is read, which holds the whole size while the info
         // is under 256 bytes, as here.
         const uint32_t size = b[info_at];
         // Points the local path at the info's last byte.
         Set32(b, info_at + 16, size - 1);
         // Overwrites the NUL there, so the path runs to the end of the info with no terminator.
         b[info_at + size - 1] = 'x';
       }},
      {"suffix offset past the info", [&](Bytes& b) { Set32(b, info_at + 24, 0xFFFFFFF0); }},
      {"string count past the end", [&](Bytes& b) { b[args_at] = 0xFF; b[args_at + 1] = 0x7F; }},
      {"extra block past the end", [&](Bytes& b) { Set32(b, extra_at, 0x10000); }},
      {"extra block of five bytes", [&](Bytes& b) { Set32(b, extra_at, 5); }},
      {"environment block too short", [&](Bytes& b) { Set32(b, extra_at, 0x20); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case damages a fresh copy, so no damage carries over into the next case.
    Bytes damaged = good;
    c.damage(damaged);
    const ShellLinkRead read = Read(damaged);
    EXPECT_FALSE(read.readable);
    EXPECT_FALSE(read.problem.empty());
    // A damaged link must also give no target, not one taken from a part read before the damage.
    EXPECT_EQ(ShellLinkTarget(read.link), "");
  }
}

TEST(ShellLinkReader, NothingIsNoLink) {
  // Neither empty input nor 100 bytes of text starts with a shell-link header.
  EXPECT_FALSE(Read({}).readable);
  const Bytes text(100, 'a');
  EXPECT_FALSE(Read(text).readable);
}

}  // namespace
}  // namespace karvo
