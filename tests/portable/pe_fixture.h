// Test fixtures: small PE files with icon resources, written at test time.
//
//   Dib{...}.Encode()          an icon image (BITMAPINFOHEADER + colours + mask)
//   GroupIconBytes(entries)    an RT_GROUP_ICON directory
//   BuildPe(resources)         a PE32 (or PE32+) file with one .rsrc section
//   BuildIconPe(groups)        the same from group icons and their images
//
// BuildPe reports where its headers and resource tree lie, so tests can
// damage exactly one field.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace karvo::fixture {

using Bytes = std::vector<uint8_t>;

// Writes the low 16 bits of v little-endian at b[at] and b[at + 1], dropping any higher bits;
// there is no bounds check, so the caller must have sized b first.
inline void Put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Writes the low half first, then the high half, which gives the four bytes in little-endian
// order.
inline void Put32(Bytes& b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}
// The last byte is widened to uint32_t before its 24-bit shift, so a byte of 0x80 or more is not
// shifted into the sign bit of an int.
inline uint32_t Get32(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// An icon image. `pixel` gives a palette index for 1, 4 and 8 bits and
// 0xAARRGGBB otherwise (16 bits: 0x00RRGGBB reduced to 5-5-5); `transparent`
// gives the AND mask bit. Coordinates are top-down.
struct Dib {
  int width = 16;
  int height = 16;
  // Selects the packing in Encode: 1, 4, 8, 16 and 24 have their own cases, and every other value
  // is written as four bytes per pixel.
  int bits = 24;
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  std::function<uint32_t(int x, int y)> pixel = [](int, int) { return 0u; };
  std::function<bool(int x, int y)> transparent = [](int, int) { return false; };
  // Copied as it is into biCompression; Encode writes the same uncompressed rows whatever it
  // holds.
  uint32_t compression = 0;
  // When false the AND mask rows are left out, but the header's height still counts them.
  bool with_mask = true;

  // Output is a 40-byte header, 4-byte palette entries, then the colour rows bottom row first,
  // then the mask rows, each row padded to 32 bits. Example: width 16 at 24 bits gives a stride of
  // (384 + 31) / 32 * 4 = 48 bytes; at 1 bit it gives 4 bytes, as does the mask.
  Bytes Encode() const {
    const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    const size_t mask_stride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    Bytes b(40);
    Put32(b, 0, 40);
    Put32(b, 4, static_cast<uint32_t>(width));
    // Icon images state twice the height, because the colour rows and the mask rows are both
    // counted: 16 becomes 32.
    Put32(b, 8, static_cast<uint32_t>(height * 2));
    Put16(b, 12, 1);
    Put16(b, 14, static_cast<uint32_t>(bits));
    Put32(b, 16, compression);
    // biClrUsed is the palette size. The fields from offset 20 to 31 stay zero.
    Put32(b, 32, static_cast<uint32_t>(palette.size()));
    for (uint32_t c : palette) {
      b.push_back(static_cast<uint8_t>(c));
      b.push_back(static_cast<uint8_t>(c >> 8));
      b.push_back(static_cast<uint8_t>(c >> 16));
      b.push_back(0);
    }
    // Counting down stores the bottom row first, while pixel() is still asked for top-down
    // coordinates.
    for (int row = height - 1; row >= 0; --row) {
      Bytes line(stride);
      for (int x = 0; x < width; ++x) {
        const uint32_t v = pixel(x, row);
        const auto ux = static_cast<size_t>(x);
        switch (bits) {
          // Leftmost pixel goes in the high bit: x = 9 sets bit 6 of byte 1.
          case 1: line[ux / 8] |= static_cast<uint8_t>((v & 1) << (7 - ux % 8)); break;
          // An even x takes the high nibble and an odd x the low one.
          case 4: line[ux / 2] |= static_cast<uint8_t>((v & 0xF) << (ux % 2 == 0 ? 4 : 0)); break;
          case 8: line[ux] = static_cast<uint8_t>(v); break;
          case 16: {
            // Keeps the top five bits of each 8-bit channel and ignores the alpha byte: 0xF80000
            // gives r = 31, g = b = 0, so w = 0x7C00.
            const uint32_t r = (v >> 19) & 31, g = (v >> 11) & 31, bl = (v >> 3) & 31;
            const uint32_t w = (r << 10) | (g << 5) | bl;
            line[ux * 2] = static_cast<uint8_t>(w);
            line[ux * 2 + 1] = static_cast<uint8_t>(w >> 8);
            break;
          }
          // The low byte of 0x00RRGGBB is blue, so the bytes are stored as blue, green, red.
          case 24:
            line[ux * 3] = static_cast<uint8_t>(v);
            line[ux * 3 + 1] = static_cast<uint8_t>(v >> 8);
            line[ux * 3 + 2] = static_cast<uint8_t>(v >> 16);
            break;
          // For 32 bits all four bytes are stored, low byte first, so alpha comes last.
          default:
            for (int k = 0; k < 4; ++k) line[ux * 4 + k] = static_cast<uint8_t>(v >> (8 * k));
            break;
        }
      }
      b.insert(b.end(), line.begin(), line.end());
    }
    // Mask rows are also bottom-up, at one bit per pixel with the leftmost pixel in the high bit;
    // a set bit marks the pixel as transparent.
    if (with_mask) {
      for (int row = height - 1; row >= 0; --row) {
        Bytes line(mask_stride);
        for (int x = 0; x < width; ++x) {
          if (transparent(x, row)) line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
        b.insert(b.end(), line.begin(), line.end());
      }
    }
    return b;
  }
};

// A solid icon of one colour (24 bits, opaque).
inline Bytes SolidIcon(uint32_t rgb, int side = 16) {
  // A default Dib is 24 bits with every mask bit clear, so each pixel is opaque; side sets both
  // the width and the height.
  Dib d;
  d.width = d.height = side;
  d.pixel = [rgb](int, int) { return rgb; };
  return d.Encode();
}

// id is both the RT_ICON resource id and the id the group entry names. width, height and bits feed
// only the directory entry, so they can disagree with the image itself.
struct IconEntry {
  uint16_t id = 1;
  Bytes image;
  int width = 16;  // as the directory states it
  int height = 16;
  int bits = 24;
};

// Layout is a 6-byte header (reserved 0, type 1, count) followed by one 14-byte entry per image:
// width and height bytes, colour count and reserved left 0, planes 1, bit count, image byte size,
// id. Two entries give 34 bytes; a width of 256 wraps to 0 in its byte.
inline Bytes GroupIconBytes(const std::vector<IconEntry>& entries) {
  Bytes b(6 + 14 * entries.size());
  Put16(b, 2, 1);
  Put16(b, 4, static_cast<uint32_t>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t at = 6 + 14 * i;
    b[at] = static_cast<uint8_t>(entries[i].width);
    b[at + 1] = static_cast<uint8_t>(entries[i].height);
    Put16(b, at + 4, 1);
    Put16(b, at + 6, static_cast<uint32_t>(entries[i].bits));
    Put32(b, at + 8, static_cast<uint32_t>(entries[i].image.size()));
    Put16(b, at + 12, entries[i].id);
  }
  return b;
}

struct Resource {
  uint16_t type;
  uint16_t id;
  Bytes data;
};

// Holds the built bytes together with the file offsets of the structures, so a test can overwrite
// one field directly.
struct PeFile {
  Bytes bytes;
  size_t pe_header = 0;         // "PE\0\0"
  size_t optional_header = 0;
  // Offset of the resource table's RVA/size pair, which is entry 2 of the data directory.
  size_t resource_directory = 0;  // DataDirectory[2] (RVA, size)
  size_t section_table = 0;
  size_t rsrc_offset = 0;       // file offset of the resource tree's root
  uint32_t rsrc_rva = 0;
  size_t rsrc_end = 0;          // end of the section's raw data
  // File offsets, by (type, id), of the resource's data entry and data.
  std::map<std::pair<uint16_t, uint16_t>, size_t> data_entry;
  std::map<std::pair<uint16_t, uint16_t>, size_t> data;
  // std::map::at throws std::out_of_range for a type that has no root entry.
  size_t type_entry(uint16_t type) const { return type_entries.at(type); }
  // Absolute file offset of the 8-byte root entry, once BuildPe has finished.
  std::map<uint16_t, size_t> type_entries;  // root entry of a type
};

// Headers fill one block of this size, and the section's raw size is rounded up to it.
constexpr uint32_t kFileAlignment = 0x200;
constexpr uint32_t kRsrcRva = 0x1000;

// Rounds v up to a multiple of a, which must be nonzero: Align(0x1F1, 0x200) = 0x200 and
// Align(0x200, 0x200) = 0x200.
inline size_t Align(size_t v, size_t a) { return (v + a - 1) / a * a; }

// Works in three stages: compute the offset of every tree part, fill in the tree, then wrap it in
// DOS, COFF and optional headers with one section at file offset 0x200 and RVA 0x1000.
inline PeFile BuildPe(std::vector<Resource> resources, bool pe32plus = false) {
  // Sorting by type and then id makes every directory's entries ascending, and all the layout
  // loops below follow this order.
  std::sort(resources.begin(), resources.end(), [](const Resource& a, const Resource& b) {
    return a.type != b.type ? a.type < b.type : a.id < b.id;
  });
  // Pointers into resources stay valid because the vector is not changed after the sort; the map
  // orders the types ascending.
  std::map<uint16_t, std::vector<const Resource*>> by_type;
  for (const Resource& r : resources) by_type[r.type].push_back(&r);

  // Tree layout: root, type directories, language directories, data
  // entries, data.
  size_t size = 16 + 8 * by_type.size();
  // A directory is a 16-byte header plus 8 bytes per entry. For one group icon with one image: the
  // root takes 32 bytes, type 3's directory is at 32, type 14's at 56, the language directories at
  // 80 and 104, the data entries at 128 and 144, and the icon data at 160.
  std::map<uint16_t, size_t> type_dir;
  for (auto& [type, list] : by_type) {
    type_dir[type] = size;
    size += 16 + 8 * list.size();
  }
  // Each resource has a language directory with a single entry, which is 24 bytes.
  std::map<const Resource*, size_t> lang_dir, entry_at, data_at;
  for (const Resource& r : resources) {
    lang_dir[&r] = size;
    size += 16 + 8;
  }
  for (const Resource& r : resources) {
    entry_at[&r] = size;
    size += 16;
  }
  // Each data block starts on a 4-byte boundary.
  for (const Resource& r : resources) {
    data_at[&r] = size;
    size = Align(size + r.data.size(), 4);
  }
  // At least 16 bytes, so an empty resource list still yields a root header.
  Bytes tree(std::max<size_t>(size, 16));
  // Only the id-entry count at 14 is set; the named count at 12 stays 0.
  Put16(tree, 14, static_cast<uint32_t>(by_type.size()));
  size_t i = 0;
  PeFile pe;
  for (auto& [type, list] : by_type) {
    pe.type_entries[type] = 16 + 8 * i;  // relative for now
    Put32(tree, 16 + 8 * i, type);
    // The high bit marks the target as a subdirectory, and the low bits are its offset from the
    // tree start.
    Put32(tree, 16 + 8 * i + 4, 0x80000000u | static_cast<uint32_t>(type_dir[type]));
    Put16(tree, type_dir[type] + 14, static_cast<uint32_t>(list.size()));
    for (size_t j = 0; j < list.size(); ++j) {
      const size_t at = type_dir[type] + 16 + 8 * j;
      Put32(tree, at, list[j]->id);
      Put32(tree, at + 4, 0x80000000u | static_cast<uint32_t>(lang_dir[list[j]]));
    }
    ++i;
  }
  for (const Resource& r : resources) {
    // Each resource has one language, 0x409. The leaf's target lacks the high bit, so it points to
    // a data entry.
    Put16(tree, lang_dir[&r] + 14, 1);
    Put32(tree, lang_dir[&r] + 16, 0x409);
    Put32(tree, lang_dir[&r] + 20, static_cast<uint32_t>(entry_at[&r]));
    // A data entry holds an RVA rather than a tree offset: the section's RVA plus the data's
    // offset, followed by the size.
    Put32(tree, entry_at[&r], kRsrcRva + static_cast<uint32_t>(data_at[&r]));
    Put32(tree, entry_at[&r] + 4, static_cast<uint32_t>(r.data.size()));
    std::copy(r.data.begin(), r.data.end(),
              tree.begin() + static_cast<std::ptrdiff_t>(data_at[&r]));
  }

  const size_t headers = kFileAlignment;
  const size_t raw_size = Align(tree.size(), kFileAlignment);
  // The buffer is zero-filled, so every header field not written below reads as 0.
  pe.bytes.assign(headers + raw_size, 0);
  Bytes& b = pe.bytes;
  b[0] = 'M';
  b[1] = 'Z';
  // e_lfanew at 0x3C points to 0x40, right after the 64-byte DOS header.
  pe.pe_header = 0x40;
  Put32(b, 0x3C, static_cast<uint32_t>(pe.pe_header));
  b[pe.pe_header] = 'P';
  b[pe.pe_header + 1] = 'E';
  const size_t coff = pe.pe_header + 4;
  // With 16 data directories the optional header is 224 bytes for PE32 and 240 for PE32+.
  const uint32_t optional_size = pe32plus ? 240 : 224;
  Put16(b, coff, pe32plus ? 0x8664 : 0x14C);
  Put16(b, coff + 2, 1);
  Put16(b, coff + 16, optional_size);
  // Machine is x64 or i386; the characteristics flag an executable image for a 32-bit machine.
  Put16(b, coff + 18, 0x0102);
  pe.optional_header = coff + 20;
  const size_t opt = pe.optional_header;
  Put16(b, opt, pe32plus ? 0x20B : 0x10B);
  Put32(b, opt + 32, 0x1000);  // section alignment
  Put32(b, opt + 36, kFileAlignment);
  // SizeOfImage is the section's RVA plus the tree size rounded up to the 0x1000 section
  // alignment. SizeOfHeaders follows at opt + 60.
  Put32(b, opt + 56, static_cast<uint32_t>(kRsrcRva + Align(tree.size(), 0x1000)));
  Put32(b, opt + 60, static_cast<uint32_t>(headers));
  // NumberOfRvaAndSizes sits at 92 in PE32 and at 108 in PE32+, and the data directory follows it.
  const size_t rva_count_at = opt + (pe32plus ? 108 : 92);
  Put32(b, rva_count_at, 16);
  // Skips the count and two 8-byte pairs to reach entry 2.
  pe.resource_directory = rva_count_at + 4 + 2 * 8;
  Put32(b, pe.resource_directory, kRsrcRva);
  Put32(b, pe.resource_directory + 4, static_cast<uint32_t>(tree.size()));
  pe.section_table = opt + optional_size;
  const size_t s = pe.section_table;
  const char name[8] = {'.', 'r', 's', 'r', 'c', 0, 0, 0};
  std::copy(name, name + 8, b.begin() + static_cast<std::ptrdiff_t>(s));
  // VirtualSize, VirtualAddress, SizeOfRawData and PointerToRawData, in that order.
  Put32(b, s + 8, static_cast<uint32_t>(tree.size()));
  Put32(b, s + 12, kRsrcRva);
  Put32(b, s + 16, static_cast<uint32_t>(raw_size));
  Put32(b, s + 20, static_cast<uint32_t>(headers));
  Put32(b, s + 36, 0x40000040);  // initialised data, readable
  std::copy(tree.begin(), tree.end(), b.begin() + static_cast<std::ptrdiff_t>(headers));

  pe.rsrc_offset = headers;
  pe.rsrc_rva = kRsrcRva;
  pe.rsrc_end = headers + raw_size;
  // Converts the type entries' tree offsets to file offsets.
  for (auto& [type, at] : pe.type_entries) at += headers;
  for (const Resource& r : resources) {
    pe.data_entry[{r.type, r.id}] = headers + entry_at[&r];
    pe.data[{r.type, r.id}] = headers + data_at[&r];
  }
  return pe;
}

constexpr uint16_t kTypeIcon = 3;
constexpr uint16_t kTypeGroupIcon = 14;

struct GroupIcon {
  uint16_t id = 1;
  std::vector<IconEntry> entries;
};

// Each group yields its RT_GROUP_ICON resource plus one RT_ICON per entry, with the entry's id as
// the image's resource id.
inline PeFile BuildIconPe(const std::vector<GroupIcon>& groups, bool pe32plus = false) {
  std::vector<Resource> resources;
  for (const GroupIcon& g : groups) {
    resources.push_back({kTypeGroupIcon, g.id, GroupIconBytes(g.entries)});
    for (const IconEntry& e : g.entries) resources.push_back({kTypeIcon, e.id, e.image});
  }
  return BuildPe(std::move(resources), pe32plus);
}

// A PE with one group icon holding one 16 x 16 image.
inline PeFile SingleIconPe(const Bytes& image) {
  // Group id 1 naming image id 1; the directory states 16 x 16 at 24 bits, whatever the image
  // holds.
  return BuildIconPe({GroupIcon{1, {IconEntry{1, image}}}});
}

}  // namespace karvo::fixture
