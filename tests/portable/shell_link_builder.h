// Shell links made byte by byte for tests: a header with its flags, items
// of the item list ("My Computer", a drive, file entries with their
// versioned extension), link info (local ANSI and UTF-16, network), counted
// strings (UTF-16, ANSI), the environment block; and CommandLink, a
// whole link of a command with its arguments, as a shortcut worm writes it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/utf8.h"
#include "detect/shell_link.h"

namespace karvo::link_fixture {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
inline void Set32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutAnsiZ(Bytes& b, std::string_view text) {
  b.insert(b.end(), text.begin(), text.end());
  b.push_back(0);
}
inline void PutUtf16Z(Bytes& b, std::u16string_view text) {
  for (char16_t c : text) Put16(b, c);
  Put16(b, 0);
}
inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

inline Bytes Header(uint32_t flags, uint32_t show = kShowNormal, int32_t icon_index = 0) {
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

inline Bytes Item(uint8_t type, const Bytes& data) {
  Bytes item;
  Put16(item, static_cast<uint32_t>(3 + data.size()));
  item.push_back(type);
  Append(item, data);
  return item;
}
inline Bytes MyComputer() {
  Bytes d = {0x50, 0xE0, 0x4F, 0xD0, 0x20, 0xEA, 0x3A, 0x69, 0x10,
             0xA2, 0xD8, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D};
  return Item(0x1F, d);
}
inline Bytes ControlPanel() {
  Bytes d = {0x50, 0x20, 0x20, 0xEC, 0x21, 0xEA, 0x3A, 0x69, 0x10,
             0xA2, 0xDD, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D};
  return Item(0x1F, d);
}
inline Bytes Drive(std::string_view root) {
  Bytes d;
  PutAnsiZ(d, root);
  d.resize(22, 0);
  return Item(0x2F, d);
}
// A file-system item: the short name, and a 0xBEEF0004 extension of
// `version` with the long name (none when `version` is 0).
inline Bytes FileEntry(std::string_view short_name, std::u16string_view long_name, uint16_t version,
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
inline Bytes ItemList(const std::vector<Bytes>& items) {
  Bytes list;
  for (const Bytes& item : items) Append(list, item);
  Put16(list, 0);
  Bytes out;
  Put16(out, static_cast<uint32_t>(list.size()));
  Append(out, list);
  return out;
}

// Link info with a local path (ANSI, and UTF-16 when `wide_base` is given).
inline Bytes LocalLinkInfo(std::string_view base, std::string_view suffix,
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

inline Bytes NetworkLinkInfo(std::string_view share, std::string_view suffix) {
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

inline Bytes Utf16String(std::u16string_view text) {
  Bytes b;
  Put16(b, static_cast<uint32_t>(text.size()));
  for (char16_t c : text) Put16(b, c);
  return b;
}
inline Bytes AnsiString(std::string_view text) {
  Bytes b;
  Put16(b, static_cast<uint32_t>(text.size()));
  b.insert(b.end(), text.begin(), text.end());
  return b;
}
inline Bytes EnvironmentBlock(std::string_view ansi, std::u16string_view wide) {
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
inline Bytes Terminal() { return Bytes(4, 0); }

// A link to `target` (link info, local path) with UTF-16 `arguments` and
// `working_folder` (none when empty), as a worm's shortcut is.
inline Bytes CommandLink(std::string_view target, std::string_view arguments,
                         std::string_view working_folder = {}) {
  uint32_t flags = kLinkHasLinkInfo | kLinkIsUnicode | kLinkHasArguments;
  if (!working_folder.empty()) flags |= kLinkHasWorkingFolder;
  Bytes link = Header(flags, kShowMinNoActive);
  Append(link, LocalLinkInfo(target, ""));
  if (!working_folder.empty()) Append(link, Utf16String(Utf8ToUtf16(working_folder)));
  Append(link, Utf16String(Utf8ToUtf16(arguments)));
  Append(link, Terminal());
  return link;
}

}  // namespace karvo::link_fixture
