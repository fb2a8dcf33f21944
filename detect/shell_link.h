// Shell links (".LNK" files), read from their bytes: where a shortcut
// leads and with what it starts it.
//
// API:
//   ReadShellLink(input)       the link's fields, or "unreadable" and why
//   ShellLinkTarget(link)      the one target path a caller acts on
//
// A link is a 76-byte header (its size, the link class, flags, the target's
// attributes, icon index and show command), then, as the flags say, the
// item list (the shell's path to the target, item by item), the link info
// (the target's local path or network share), the strings (description,
// relative path, working folder, arguments, icon location; UTF-16 or ANSI
// as the header's flag says) and the extra-data blocks, of which the
// environment-variable block ("%windir%\system32\cmd.exe") is read.
//
// Every size and offset read from the input is checked against the bytes
// that remain before anything is read at it: a part the flags announce that
// does not fit, a string that runs out of its part, an offset outside its
// part, an item list or block whose sizes do not add up give the result
// "unreadable", never a read outside the input. Nothing is allocated from a
// size in the file beyond the input's own size. Items the reader does not
// know (other shell folders, network places, URIs) leave the item list's
// path empty; they do not make a link unreadable.
//
// Text is UTF-8. ANSI text (ANSI strings, the link info's local path, the
// item list's short names) is taken in the Windows code page 1252 (Western)
// unless the caller gives its own decoder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/byte_reader.h"

namespace karvo {

// The header's show command (ShowWindow values); any other value is read
// as kShowNormal, as the shell does.
inline constexpr uint32_t kShowNormal = 1;
inline constexpr uint32_t kShowMaximized = 3;
inline constexpr uint32_t kShowMinNoActive = 7;

// Link flags the reader tells apart.
inline constexpr uint32_t kLinkHasItemList = 0x1;
inline constexpr uint32_t kLinkHasLinkInfo = 0x2;
inline constexpr uint32_t kLinkHasName = 0x4;
inline constexpr uint32_t kLinkHasRelativePath = 0x8;
inline constexpr uint32_t kLinkHasWorkingFolder = 0x10;
inline constexpr uint32_t kLinkHasArguments = 0x20;
inline constexpr uint32_t kLinkHasIconLocation = 0x40;
inline constexpr uint32_t kLinkIsUnicode = 0x80;
inline constexpr uint32_t kLinkForceNoLinkInfo = 0x100;

// Links are small; the readers of files on drives read at most this much.
inline constexpr uint64_t kMaxShellLinkSize = 1 << 20;

struct ShellLink {
  uint32_t flags = 0;
  uint32_t target_attributes = 0;  // the header's copy of the target's
  int32_t icon_index = 0;
  uint32_t show_command = kShowNormal;

  // The item list's path ("C:\dir\file.exe"): a drive under "My Computer"
  // and the file-system items below it, each by its long name where the
  // item carries one; "" when the list is absent or leads elsewhere.
  std::string item_list_path;
  // The link info's path: the local base path followed by the common path
  // suffix, or the network share, "\" and the suffix; "" when absent.
  std::string link_info_path;
  // The environment-variable block's target, unexpanded; "" when absent.
  std::string environment_target;

  std::string name;  // the description
  std::string relative_path;
  std::string working_folder;
  std::string arguments;
  std::string icon_location;
};

struct ShellLinkRead {
  bool readable = false;
  ShellLink link;
  // Why a link is unreadable ("" when it is readable).
  std::string problem;
};

// ANSI bytes to UTF-8 text.
using AnsiDecoder = std::function<std::string(std::string_view bytes)>;
// Windows-1252: ASCII as it is, the rest to its character.
std::string DecodeWindows1252(std::string_view bytes);

ShellLinkRead ReadShellLink(const ByteReader& input, const AnsiDecoder& ansi = DecodeWindows1252);

// The target a caller acts on, as the shell starts it: the item list's
// path, else the link info's, else the environment block's (unexpanded),
// else the relative path.
std::string ShellLinkTarget(const ShellLink& link);

}  // namespace karvo
