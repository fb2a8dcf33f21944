#include "detect/shell_link.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "core/utf8.h"

namespace karvo {
namespace {

constexpr uint32_t kHeaderSize = 0x4C;
// {00021401-0000-0000-C000-000000000046}, as stored.
constexpr std::array<uint8_t, 16> kLinkClass = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
// "My Computer" {20D04FE0-3AEA-1069-A2D8-08002B30309D}, as stored.
constexpr std::array<uint8_t, 16> kMyComputer = {0xE0, 0x4F, 0xD0, 0x20, 0xEA, 0x3A, 0x69, 0x10,
                                                 0xA2, 0xD8, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D};

// Link info.
constexpr uint32_t kLinkInfoMinHeader = 0x1C;
constexpr uint32_t kLinkInfoUnicodeHeader = 0x24;
constexpr uint32_t kVolumeIdAndLocalBasePath = 0x1;
constexpr uint32_t kCommonNetworkRelativeLink = 0x2;
constexpr uint32_t kNetworkLinkMinSize = 0x14;

// Extra data.
constexpr uint32_t kEnvironmentBlock = 0xA0000001;
constexpr uint32_t kEnvironmentBlockSize = 0x314;
constexpr size_t kEnvironmentAnsiBytes = 260;
constexpr size_t kEnvironmentUnicodeBytes = 520;

// Shell items.
constexpr uint8_t kRootItem = 0x1F;
constexpr uint8_t kItemClassMask = 0x70;
constexpr uint8_t kVolumeItem = 0x20;
constexpr uint8_t kFileEntryItem = 0x30;
constexpr uint8_t kFileEntryUnicodeName = 0x04;
constexpr size_t kFileEntryNameAt = 14;
constexpr uint32_t kFileEntryExtension = 0xBEEF0004;

// A part of the input read into memory, with checked reads inside it.
class Part {
 public:
  Part() = default;
  explicit Part(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t size() const { return bytes_.size(); }
  bool Fits(size_t at, size_t n) const { return at <= bytes_.size() && n <= bytes_.size() - at; }
  Part Sub(size_t at, size_t n) const { return Part(bytes_.subspan(at, n)); }
  const uint8_t* data() const { return bytes_.data(); }

  std::optional<uint16_t> U16(size_t at) const {
    if (!Fits(at, 2)) return std::nullopt;
    return static_cast<uint16_t>(bytes_[at] | (bytes_[at + 1] << 8));
  }
  std::optional<uint32_t> U32(size_t at) const {
    if (!Fits(at, 4)) return std::nullopt;
    return static_cast<uint32_t>(bytes_[at]) | (static_cast<uint32_t>(bytes_[at + 1]) << 8) |
           (static_cast<uint32_t>(bytes_[at + 2]) << 16) |
           (static_cast<uint32_t>(bytes_[at + 3]) << 24);
  }

  // The bytes from `at` to the first NUL; nothing when no NUL follows
  // inside the part. `end` (when set) is where the NUL was.
  std::optional<std::string_view> AnsiZ(size_t at, size_t* end = nullptr) const {
    if (at >= bytes_.size()) return std::nullopt;
    const void* nul = std::memchr(bytes_.data() + at, 0, bytes_.size() - at);
    if (!nul) return std::nullopt;
    const size_t stop = static_cast<size_t>(static_cast<const uint8_t*>(nul) - bytes_.data());
    if (end) *end = stop;
    return std::string_view(reinterpret_cast<const char*>(bytes_.data() + at), stop - at);
  }
  // The UTF-16 code units from `at` to the first 0x0000; nothing when none
  // follows inside the part.
  std::optional<std::u16string> Utf16Z(size_t at) const {
    std::u16string text;
    for (size_t i = at; Fits(i, 2); i += 2) {
      const char16_t unit = static_cast<char16_t>(bytes_[i] | (bytes_[i + 1] << 8));
      if (unit == 0) return text;
      text.push_back(unit);
    }
    return std::nullopt;
  }
  std::u16string Utf16(size_t at, size_t units) const {
    std::u16string text(units, u'\0');
    for (size_t i = 0; i < units; ++i)
      text[i] = static_cast<char16_t>(bytes_[at + 2 * i] | (bytes_[at + 2 * i + 1] << 8));
    return text;
  }

 private:
  std::span<const uint8_t> bytes_;
};

// Reads the input front to back; the first damage found ends the reading.
class LinkReader {
 public:
  LinkReader(const ByteReader& input, const AnsiDecoder& ansi) : input_(input), ansi_(ansi) {}

  ShellLinkRead Read() {
    ShellLinkRead result;
    if (!ReadAll(result.link)) {
      result.problem = problem_;
      result.link = ShellLink();
      return result;
    }
    result.readable = true;
    return result;
  }

 private:
  bool Fail(const char* why) {
    problem_ = why;
    return false;
  }

  // `n` bytes at `at` of the input, or nothing when they are not all there.
  bool Load(uint64_t at, uint64_t n, std::vector<uint8_t>& out) {
    const uint64_t size = input_.Size();
    if (at > size || n > size - at) return false;
    out.resize(static_cast<size_t>(n));
    return input_.ReadAt(at, out.data(), out.size());
  }

  std::string Ansi(std::string_view bytes) const { return ansi_ ? ansi_(bytes) : std::string(bytes); }

  bool ReadAll(ShellLink& link) {
    std::vector<uint8_t> header;
    if (!Load(0, kHeaderSize, header)) return Fail("shorter than a link header");
    const Part h(header);
    if (h.U32(0) != kHeaderSize || std::memcmp(h.data() + 4, kLinkClass.data(), 16) != 0)
      return Fail("not a shell link header");
    link.flags = *h.U32(20);
    link.target_attributes = *h.U32(24);
    link.icon_index = static_cast<int32_t>(*h.U32(56));
    const uint32_t show = *h.U32(60);
    link.show_command = show == kShowMaximized || show == kShowMinNoActive ? show : kShowNormal;
    uint64_t at = kHeaderSize;

    if (link.flags & kLinkHasItemList) {
      const std::optional<uint16_t> size = input_.U16(at);
      std::vector<uint8_t> list;
      if (!size || !Load(at + 2, *size, list)) return Fail("item list runs past the end");
      if (!ReadItemList(Part(list), link.item_list_path)) return false;
      at += 2 + uint64_t{*size};
    }
    if ((link.flags & kLinkHasLinkInfo) && !(link.flags & kLinkForceNoLinkInfo)) {
      const std::optional<uint32_t> size = input_.U32(at);
      std::vector<uint8_t> info;
      if (!size || *size < kLinkInfoMinHeader || !Load(at, *size, info))
        return Fail("link info runs past the end");
      if (!ReadLinkInfo(Part(info), link.link_info_path)) return false;
      at += *size;
    } else if (link.flags & kLinkHasLinkInfo) {
      // Written but to be ignored: skipped by its size.
      const std::optional<uint32_t> size = input_.U32(at);
      if (!size || *size < 4 || *size > input_.Size() - at) return Fail("link info runs past the end");
      at += *size;
    }
    const bool unicode = (link.flags & kLinkIsUnicode) != 0;
    const std::pair<uint32_t, std::string*> strings[] = {
        {kLinkHasName, &link.name},
        {kLinkHasRelativePath, &link.relative_path},
        {kLinkHasWorkingFolder, &link.working_folder},
        {kLinkHasArguments, &link.arguments},
        {kLinkHasIconLocation, &link.icon_location},
    };
    for (const auto& [flag, out] : strings) {
      if (!(link.flags & flag)) continue;
      if (!ReadString(at, unicode, *out)) return false;
    }
    return ReadExtraData(at, link);
  }

  // A counted string: a 16-bit count of characters, then the characters.
  bool ReadString(uint64_t& at, bool unicode, std::string& out) {
    const std::optional<uint16_t> count = input_.U16(at);
    std::vector<uint8_t> bytes;
    const uint64_t n = uint64_t{count.value_or(0)} * (unicode ? 2 : 1);
    if (!count || !Load(at + 2, n, bytes)) return Fail("a string runs past the end");
    const Part text(bytes);
    size_t units = *count;
    if (unicode) {
      // Some writers count the terminating NUL; the text ends at the first.
      std::u16string wide = text.Utf16(0, units);
      wide.resize(std::min(wide.size(), wide.find(u'\0')));
      out = Utf16ToUtf8(wide);
    } else {
      std::string_view narrow(reinterpret_cast<const char*>(bytes.data()), units);
      out = Ansi(narrow.substr(0, narrow.find('\0')));
    }
    at += 2 + n;
    return true;
  }

  bool ReadItemList(const Part& list, std::string& path) {
    bool known = true;
    bool first = true;
    size_t at = 0;
    while (at < list.size()) {
      const std::optional<uint16_t> size = list.U16(at);
      if (!size) return Fail("item list ends inside an item");
      if (*size == 0) break;  // the terminal item
      if (*size < 2 || !list.Fits(at, *size)) return Fail("an item runs past its list");
      if (known) known = AppendItem(list.Sub(at, *size), first, path);
      first = false;
      at += *size;
    }
    if (!known) path.clear();
    return true;
  }

  // Adds the item to the path; false when it leads somewhere that is no
  // file-system path this reader spells.
  bool AppendItem(const Part& item, bool first, std::string& path) {
    if (item.size() < 3) return false;
    const uint8_t type = item.data()[2];
    if (type == kRootItem) {
      return first && item.Fits(4, 16) && std::memcmp(item.data() + 4, kMyComputer.data(), 16) == 0;
    }
    if ((type & kItemClassMask) == kVolumeItem) {
      const std::optional<std::string_view> drive = item.AnsiZ(3);
      if (!drive || drive->size() < 2 || (*drive)[1] != ':') return false;
      path = Ansi(*drive);
      if (path.back() != '\\') path += '\\';
      return true;
    }
    if ((type & kItemClassMask) == kFileEntryItem) {
      if (path.empty()) return false;
      std::string name = FileEntryName(item, type);
      if (name.empty()) return false;
      if (path.back() != '\\') path += '\\';
      path += name;
      return true;
    }
    return false;
  }

  // The long name from the item's extension block when it has one, else
  // its primary (short) name.
  std::string FileEntryName(const Part& item, uint8_t type) {
    size_t name_end = 0;
    std::string primary;
    if (type & kFileEntryUnicodeName) {
      const std::optional<std::u16string> wide = item.Utf16Z(kFileEntryNameAt);
      if (!wide) return std::string();
      primary = Utf16ToUtf8(*wide);
      name_end = kFileEntryNameAt + 2 * wide->size() + 2;
    } else {
      const std::optional<std::string_view> narrow = item.AnsiZ(kFileEntryNameAt, &name_end);
      if (!narrow) return std::string();
      primary = Ansi(*narrow);
      name_end += 1;
    }
    // The extension block begins on an even offset after the name and its
    // last two bytes give that offset again.
    const size_t block = name_end + (name_end & 1);
    const std::optional<uint16_t> block_size = item.U16(block);
    if (!block_size || *block_size < 8 || !item.Fits(block, *block_size) ||
        item.U16(block + *block_size - 2) != block) {
      return primary;
    }
    const std::optional<std::u16string> long_name = ExtensionLongName(item.Sub(block, *block_size));
    return long_name && !long_name->empty() ? Utf16ToUtf8(*long_name) : primary;
  }

  // The long name of a file entry's extension block: where it lies
  // depends on the block's version. A block without the signature (Wine's
  // shell writes its version and signature as zeros) has the layout of
  // version 3.
  static std::optional<std::u16string> ExtensionLongName(const Part& block) {
    uint16_t version = block.U16(2).value_or(0);
    if (block.U32(4) != kFileEntryExtension || version < 3) version = 3;
    size_t at = 18;
    if (version >= 7) at += 2 + 8 + 8;
    at += 2;  // the long string's size
    if (version >= 9) at += 4;
    if (version >= 8) at += 4;
    // The name ends before the block's last two bytes (its own offset).
    return block.Sub(0, block.size() - 2).Utf16Z(at);
  }

  bool ReadLinkInfo(const Part& info, std::string& path) {
    const uint32_t header_size = *info.U32(4);
    const std::optional<uint32_t> flags = info.U32(8);
    if (header_size < kLinkInfoMinHeader || header_size > info.size() || !flags)
      return Fail("link info header does not fit");
    const bool unicode = header_size >= kLinkInfoUnicodeHeader;
    std::string base;
    if (*flags & kVolumeIdAndLocalBasePath) {
      const uint32_t offset = *info.U32(16);
      const uint32_t wide_offset = unicode ? *info.U32(28) : 0;
      if (!InfoText(info, offset, wide_offset, base)) return Fail("local base path out of place");
    } else if (*flags & kCommonNetworkRelativeLink) {
      const uint32_t offset = *info.U32(20);
      const std::optional<uint32_t> size = info.U32(offset);
      if (!size || *size < kNetworkLinkMinSize || !info.Fits(offset, *size))
        return Fail("network link out of place");
      const Part net = info.Sub(offset, *size);
      const uint32_t name_offset = *net.U32(8);
      const uint32_t wide_offset = name_offset > kNetworkLinkMinSize ? net.U32(20).value_or(0) : 0;
      if (!InfoText(net, name_offset, wide_offset, base)) return Fail("network name out of place");
    }
    std::string suffix;
    const uint32_t suffix_offset = *info.U32(24);
    const uint32_t wide_suffix_offset = unicode ? *info.U32(32) : 0;
    if (suffix_offset != 0 || wide_suffix_offset != 0) {
      if (!InfoText(info, suffix_offset, wide_suffix_offset, suffix))
        return Fail("common path suffix out of place");
    }
    if (base.empty()) return true;
    path = base;
    if (!suffix.empty()) {
      if (path.back() != '\\' && !(*flags & kVolumeIdAndLocalBasePath)) path += '\\';
      path += suffix;
    }
    return true;
  }

  // A string of the link info: its UTF-16 form when given, else its ANSI
  // form; false when the one taken does not end inside its part.
  bool InfoText(const Part& part, uint32_t offset, uint32_t wide_offset, std::string& out) {
    if (wide_offset != 0) {
      const std::optional<std::u16string> wide = part.Utf16Z(wide_offset);
      if (!wide) return false;
      out = Utf16ToUtf8(*wide);
      return true;
    }
    const std::optional<std::string_view> narrow = part.AnsiZ(offset);
    if (!narrow) return false;
    out = Ansi(*narrow);
    return true;
  }

  bool ReadExtraData(uint64_t at, ShellLink& link) {
    const uint64_t size = input_.Size();
    while (size - at >= 4) {
      const uint32_t block_size = *input_.U32(at);
      if (block_size < 4) return true;  // the terminal block
      if (block_size < 8 || block_size > size - at) return Fail("an extra-data block runs past the end");
      const uint32_t signature = *input_.U32(at + 4);
      if (signature == kEnvironmentBlock && link.environment_target.empty()) {
        if (block_size < kEnvironmentBlockSize) return Fail("environment block too short");
        std::vector<uint8_t> bytes;
        if (!Load(at + 8, kEnvironmentAnsiBytes + kEnvironmentUnicodeBytes, bytes))
          return Fail("environment block cannot be read");
        const Part block(bytes);
        const Part wide = block.Sub(kEnvironmentAnsiBytes, kEnvironmentUnicodeBytes);
        const std::optional<std::u16string> unicode = wide.Utf16Z(0);
        if (unicode && !unicode->empty()) {
          link.environment_target = Utf16ToUtf8(*unicode);
        } else {
          const Part narrow = block.Sub(0, kEnvironmentAnsiBytes);
          const std::optional<std::string_view> text = narrow.AnsiZ(0);
          link.environment_target =
              Ansi(text ? *text
                        : std::string_view(reinterpret_cast<const char*>(narrow.data()),
                                           kEnvironmentAnsiBytes));
        }
      }
      at += block_size;
    }
    // Ended without a terminal block: what was read stands.
    return true;
  }

  const ByteReader& input_;
  const AnsiDecoder& ansi_;
  std::string problem_;
};

// Windows-1252's characters for 0x80 to 0x9F (0 where it has none: those
// bytes keep their Latin-1 meaning).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

std::string DecodeWindows1252(std::string_view bytes) {
  std::u16string wide;
  wide.reserve(bytes.size());
  for (char c : bytes) {
    const uint8_t b = static_cast<uint8_t>(c);
    char16_t unit = b;
    if (b >= 0x80 && b < 0xA0 && kCp1252High[b - 0x80] != 0) unit = kCp1252High[b - 0x80];
    wide.push_back(unit);
  }
  return Utf16ToUtf8(wide);
}

ShellLinkRead ReadShellLink(const ByteReader& input, const AnsiDecoder& ansi) {
  return LinkReader(input, ansi).Read();
}

std::string ShellLinkTarget(const ShellLink& link) {
  if (!link.item_list_path.empty()) return link.item_list_path;
  if (!link.link_info_path.empty()) return link.link_info_path;
  if (!link.environment_target.empty()) return link.environment_target;
  return link.relative_path;
}

}  // namespace karvo
