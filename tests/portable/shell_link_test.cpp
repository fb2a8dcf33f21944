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

namespace karvo {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Fixture(std::string_view name) {
  for (const fixture::EmbeddedFile& f : fixture::kShellLinkFixtures) {
    if (f.name == name) return Bytes(f.bytes.begin(), f.bytes.end());
  }
  ADD_FAILURE() << "no fixture " << name;
  return {};
}

ShellLinkRead Read(const Bytes& bytes) {
  MemoryByteReader input(bytes);
  return ReadShellLink(input);
}

// ---- links made here ----

void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void Set32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutAnsiZ(Bytes& b, std::string_view text) {
  b.insert(b.end(), text.begin(), text.end());
  b.push_back(0);
}
void PutUtf16Z(Bytes& b, std::u16string_view text) {
  for (char16_t c : text) Put16(b, c);
  Put16(b, 0);
}
void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

Bytes Header(uint32_t flags, uint32_t show = kShowNormal, int32_t icon_index = 0) {
  Bytes h;
  Put32(h, 0x4C);
  for (uint8_t c : {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00,
                    0x00, 0x00, 0x46})
    h.push_back(c);
  Put32(h, flags);
  Put32(h, 0x20);  // the target's attributes: archive
  h.resize(56, 0);
  Put32(h, static_cast<uint32_t>(icon_index));
  Put32(h, show);
  h.resize(0x4C, 0);
  return h;
}

Bytes Item(uint8_t type, const Bytes& data) {
  Bytes item;
  Put16(item, static_cast<uint32_t>(3 + data.size()));
  item.push_back(type);
  Append(item, data);
  return item;
}
Bytes MyComputer() {
  Bytes d = {0x50, 0xE0, 0x4F, 0xD0, 0x20, 0xEA, 0x3A, 0x69, 0x10,
             0xA2, 0xD8, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D};
  return Item(0x1F, d);
}
Bytes ControlPanel() {
  Bytes d = {0x50, 0x20, 0x20, 0xEC, 0x21, 0xEA, 0x3A, 0x69, 0x10,
             0xA2, 0xDD, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D};
  return Item(0x1F, d);
}
Bytes Drive(std::string_view root) {
  Bytes d;
  PutAnsiZ(d, root);
  d.resize(22, 0);
  return Item(0x2F, d);
}
// A file-system item: the short name, and a 0xBEEF0004 extension of
// `version` with the long name (none when `version` is 0).
Bytes FileEntry(std::string_view short_name, std::u16string_view long_name, uint16_t version,
                bool folder = false) {
  Bytes d;
  d.push_back(0);
  Put32(d, 1234);        // size
  Put32(d, 0x86305D8E);  // date and time
  Put16(d, folder ? 0x10 : 0x20);
  PutAnsiZ(d, short_name);
  if ((3 + d.size()) & 1) d.push_back(0);
  if (version != 0) {
    const size_t block_at = 3 + d.size();
    Bytes block;
    Put16(block, 0);  // its size, set below
    Put16(block, version);
    Put32(block, 0xBEEF0004);
    Put32(block, 0x86305D8E);
    Put32(block, 0x86305D8E);
    Put16(block, 0x14);
    if (version >= 7) block.resize(block.size() + 2 + 8 + 8, 0);
    Put16(block, 0);  // no localized name
    if (version >= 9) Put32(block, 0);
    if (version >= 8) Put32(block, 0);
    PutUtf16Z(block, long_name);
    Put16(block, static_cast<uint32_t>(block_at));
    block[0] = static_cast<uint8_t>(block.size());
    block[1] = static_cast<uint8_t>(block.size() >> 8);
    Append(d, block);
  }
  return Item(folder ? 0x31 : 0x32, d);
}
Bytes ItemList(const std::vector<Bytes>& items) {
  Bytes list;
  for (const Bytes& item : items) Append(list, item);
  Put16(list, 0);
  Bytes out;
  Put16(out, static_cast<uint32_t>(list.size()));
  Append(out, list);
  return out;
}

// Link info with a local path (ANSI, and UTF-16 when `wide_base` is given).
Bytes LocalLinkInfo(std::string_view base, std::string_view suffix,
                    std::u16string_view wide_base = {}) {
  const bool unicode = !wide_base.empty();
  const uint32_t header = unicode ? 0x24 : 0x1C;
  Bytes volume;
  Put32(volume, 0x11);
  Put32(volume, 3);
  Put32(volume, 0x1234);
  Put32(volume, 0x10);
  volume.push_back(0);
  Bytes body = volume;
  const uint32_t base_at = header + static_cast<uint32_t>(body.size());
  PutAnsiZ(body, base);
  const uint32_t suffix_at = header + static_cast<uint32_t>(body.size());
  PutAnsiZ(body, suffix);
  uint32_t wide_base_at = 0, wide_suffix_at = 0;
  if (unicode) {
    if (body.size() & 1) body.push_back(0);
    wide_base_at = header + static_cast<uint32_t>(body.size());
    PutUtf16Z(body, wide_base);
    wide_suffix_at = header + static_cast<uint32_t>(body.size());
    PutUtf16Z(body, u"");
  }
  Bytes info;
  Put32(info, header + static_cast<uint32_t>(body.size()));
  Put32(info, header);
  Put32(info, 1);  // volume and local base path
  Put32(info, header);
  Put32(info, base_at);
  Put32(info, 0);
  Put32(info, suffix_at);
  if (unicode) {
    Put32(info, wide_base_at);
    Put32(info, wide_suffix_at);
  }
  Append(info, body);
  return info;
}

Bytes NetworkLinkInfo(std::string_view share, std::string_view suffix) {
  Bytes net;
  Put32(net, 0);  // its size, set below
  Put32(net, 0);
  Put32(net, 0x14);  // the share's name
  Put32(net, 0);
  Put32(net, 0);
  PutAnsiZ(net, share);
  Set32(net, 0, static_cast<uint32_t>(net.size()));
  Bytes info;
  const uint32_t net_at = 0x1C;
  const uint32_t suffix_at = net_at + static_cast<uint32_t>(net.size());
  Put32(info, suffix_at + static_cast<uint32_t>(suffix.size()) + 1);
  Put32(info, 0x1C);
  Put32(info, 2);  // common network relative link
  Put32(info, 0);
  Put32(info, 0);
  Put32(info, net_at);
  Put32(info, suffix_at);
  Append(info, net);
  PutAnsiZ(info, suffix);
  return info;
}

Bytes Utf16String(std::u16string_view text) {
  Bytes b;
  Put16(b, static_cast<uint32_t>(text.size()));
  for (char16_t c : text) Put16(b, c);
  return b;
}
Bytes AnsiString(std::string_view text) {
  Bytes b;
  Put16(b, static_cast<uint32_t>(text.size()));
  b.insert(b.end(), text.begin(), text.end());
  return b;
}
Bytes EnvironmentBlock(std::string_view ansi, std::u16string_view wide) {
  Bytes b;
  Put32(b, 0x314);
  Put32(b, 0xA0000001);
  Bytes a(260, 0);
  std::copy(ansi.begin(), ansi.end(), a.begin());
  Append(b, a);
  Bytes w;
  PutUtf16Z(w, wide);
  w.resize(520, 0);
  Append(b, w);
  return b;
}
Bytes Terminal() { return Bytes(4, 0); }

// ---- the shell object's links ----

TEST(ShellLinkReader, ReadsEveryFieldTheShellObjectWrote) {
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
    ASSERT_TRUE(read.readable) << read.problem;
    const ShellLink& link = read.link;
    EXPECT_EQ(link.item_list_path, c.item_list_path);
    EXPECT_EQ(link.link_info_path, c.link_info_path);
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
    const size_t strings_end = whole.size() - 4;  // before the terminal block
    for (size_t n = 0; n < whole.size(); ++n) {
      const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
      const ShellLinkRead read = Read(cut);
      if (n < strings_end) {
        EXPECT_FALSE(read.readable) << "cut at " << n;
        EXPECT_FALSE(read.problem.empty()) << "cut at " << n;
        EXPECT_TRUE(read.link.arguments.empty() && read.link.item_list_path.empty());
      } else {
        ASSERT_TRUE(read.readable) << "cut at " << n << ": " << read.problem;
        EXPECT_EQ(read.link.arguments, full.link.arguments);
        EXPECT_EQ(read.link.icon_location, full.link.icon_location);
      }
    }
  }
}

// ---- forms the shell object here does not write ----

TEST(ShellLinkReader, AnsiStringsAreTakenInTheWesternCodePage) {
  Bytes link = Header(kLinkHasName | kLinkHasArguments | kLinkHasWorkingFolder);
  Append(link, AnsiString("Caf\xE9 \x80"));
  Append(link, AnsiString("E:\\"));
  Append(link, AnsiString("/c start x.vbs"));
  Append(link, Terminal());
  const ShellLinkRead read = Read(link);
  ASSERT_TRUE(read.readable) << read.problem;
  EXPECT_EQ(read.link.name, "Caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(read.link.working_folder, "E:\\");
  EXPECT_EQ(read.link.arguments, "/c start x.vbs");
  // A caller's own decoder is used instead.
  MemoryByteReader input(link);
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
    Bytes link = Header(kLinkHasLinkInfo | kLinkIsUnicode | kLinkHasArguments);
    Append(link, c.info);
    Append(link, Utf16String(u"//B x.vbs"));
    Append(link, EnvironmentBlock("%windir%\\system32\\wscript.exe", u""));
    Append(link, Terminal());
    const ShellLinkRead read = Read(link);
    ASSERT_TRUE(read.readable) << read.problem;
    EXPECT_EQ(read.link.link_info_path, c.path);
    EXPECT_EQ(ShellLinkTarget(read.link), c.path);
    EXPECT_EQ(read.link.arguments, "//B x.vbs");
    EXPECT_EQ(read.link.environment_target, "%windir%\\system32\\wscript.exe");
  }
  // The environment block alone gives the target, its UTF-16 form first.
  Bytes link = Header(kLinkIsUnicode);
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
    ASSERT_TRUE(read.readable) << read.problem;
    EXPECT_EQ(read.link.item_list_path, c.path);
  }
}

// ---- damaged links ----

TEST(ShellLinkReader, DamagedPartsAreUnreadable) {
  // A link with every part: item list, link info, strings, environment.
  Bytes good = Header(kLinkHasItemList | kLinkHasLinkInfo | kLinkHasArguments | kLinkIsUnicode);
  const size_t list_at = good.size();
  Append(good, ItemList({MyComputer(), Drive("C:\\"), FileEntry("CMD.EXE", u"cmd.exe", 3)}));
  const size_t info_at = good.size();
  Append(good, LocalLinkInfo("C:\\cmd.exe", ""));
  const size_t args_at = good.size();
  Append(good, Utf16String(u"/c x.bat"));
  const size_t extra_at = good.size();
  Append(good, EnvironmentBlock("%windir%\\cmd.exe", u""));
  Append(good, Terminal());
  ASSERT_TRUE(Read(good).readable) << Read(good).problem;

  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
  };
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
         const uint32_t size = b[info_at];
         Set32(b, info_at + 16, size - 1);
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
    Bytes damaged = good;
    c.damage(damaged);
    const ShellLinkRead read = Read(damaged);
    EXPECT_FALSE(read.readable);
    EXPECT_FALSE(read.problem.empty());
    EXPECT_EQ(ShellLinkTarget(read.link), "");
  }
}

TEST(ShellLinkReader, NothingIsNoLink) {
  EXPECT_FALSE(Read({}).readable);
  const Bytes text(100, 'a');
  EXPECT_FALSE(Read(text).readable);
}

}  // namespace
}  // namespace karvo
